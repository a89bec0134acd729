/*
 * Shows the login page in a centred dialog: initialisation sizes the window, creates the page host
 * over its client area and loads the URL, and later size messages keep the host filling that area.
 */
#include "varselex/shell/VarselEXLogin.h"

#include "platform/mfc/Afx.h"
#include "platform/win32/Screen.h"
#include "tesselcore/runtime/Exception.h"

using namespace win32;

namespace {

constexpr DWORD kShellFont = 0x48;

}  // namespace

const mfc::DialogTemplate VarselEXLogin::kTemplate{129, WS_POPUP | WS_SYSMENU | kShellFont, 0, 310, 177, 8};

VarselEXLogin::VarselEXLogin(std::wstring url) : HostDialog(kTemplate, std::move(url), 1.0f)
{
}

VarselEXLogin::~VarselEXLogin()
{
    // Runs while host_ still exists, since messages during destruction can still reach this
    // class's WindowProc.
    DestroyWindow();
}

BOOL VarselEXLogin::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AppendAboutItem();
    ShowIcon(true);
    SetWindowText(L"登录窗口");
    try {
        ReadScale();
        const int width = static_cast<int>(GetScale() * 682);
        const int height = static_cast<int>(GetScale() * 452);
        // At scale 1.5 on a 1920 by 1080 screen, 1023 by 678 lands at 449, 201.
        const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
        const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
        MoveWindow(x, y, width, height, FALSE);
    } catch (const norvane::tessel::Exception& failure) {
        mfc::AfxMessageBox(failure.GetMessageAsCString(), MB_OK);
    }
    SetClassLongPtr(m_hWnd, GCL_STYLE, GetClassLongPtr(m_hWnd, GCL_STYLE) & ~static_cast<std::uintptr_t>(0x808));
    RECT client;
    GetClientRect(&client);
    host_.Create(client, this, true);
    host_.LoadPage(GetUrl());
    return FALSE;
}

LRESULT VarselEXLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Default();
        // The MoveWindow call during initialisation can send WM_SIZE before the host window is
        // created.
        if (host_.GetSafeHwnd() != nullptr) {
            host_.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    default:
        return HostDialog::WindowProc(message, wParam, lParam);
    }
}
