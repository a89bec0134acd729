#pragma once

#include "platform/mfc/CWnd.h"

#include <string>

namespace mfc {

// Registers the class; TRUE also when it is registered already, which changes nothing.
BOOL AfxRegisterClass(const WNDCLASS* windowClass);
// A message box of the dialog provider (DialogProvider.h): the button the user chose (IDOK, IDCANCEL,
// IDYES, IDNO).
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

// The set-up an application makes before its first window: common controls, control containers, the
// shell manager, the visual manager and the registry key. Nothing of it exists here, so each is a no-op
// kept for the application's start-up to read as it does everywhere.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize = sizeof(INITCOMMONCONTROLSEX);
    DWORD dwICC = 0;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);
void AfxEnableControlContainer();
class CShellManager {};
class CMFCVisualManagerWindows {};
class CMFCVisualManager {
public:
    template <typename Manager>
    static void SetDefaultManager()
    {
    }
};

}  // namespace mfc
