/*
 * Thin free functions over the window layer and the dialog provider; the start-up calls at the end
 * do no work.
 */
#include "platform/mfc/Afx.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/DialogProvider.h"

namespace mfc {

BOOL AfxRegisterClass(const WNDCLASS* windowClass)
{
    WNDCLASS registered;
    return win32::RegisterClass(*windowClass) || win32::GetClassInfo(windowClass->className, &registered) ? TRUE : FALSE;
}

int AfxMessageBox(const std::wstring& text, UINT type)
{
    // With no application, or none of its windows set as main, the box is shown without an owner.
    const CWnd* owner = AfxGetMainWnd();
    return GetDialogProvider().MessageBox(owner != nullptr ? owner->m_hWnd : nullptr, text, type);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    return TRUE;
}

void AfxEnableControlContainer()
{
}

}  // namespace mfc
