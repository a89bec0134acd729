#include "varselex/shell/HostDialog.h"

#include "platform/win32/Screen.h"

using namespace win32;

HostDialog::HostDialog(const mfc::DialogTemplate& dialogTemplate, std::wstring url, float scale)
    : CDialogEx(dialogTemplate), url_(std::move(url)), scale_(scale)
{
}

void HostDialog::ReadScale()
{
    HDC screen = GetDC(nullptr);
    scale_ = static_cast<float>(GetDeviceCaps(screen, LOGPIXELSX)) / 96.0f;
    ReleaseDC(nullptr, screen);
}

BOOL HostDialog::PreTranslateMessage(MSG* message)
{
    if (Host().IsDragging() && message->message == WM_MOUSEMOVE) {
        if (message->wParam == MK_LBUTTON) {
            // The window follows the pointer as if its caption were dragged.
            ReleaseCapture();
            SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), 0);
            SendMessage(WM_NCLBUTTONUP, static_cast<WPARAM>(HTCAPTION), 0);
            return TRUE;
        }
        Host().SetDragging(false);
    }
    if (message->message == WM_KEYDOWN &&
        (message->wParam == static_cast<WPARAM>(VK_ESCAPE) || message->wParam == static_cast<WPARAM>(VK_RETURN))) {
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(message);
}

LRESULT HostDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND && wParam == SC_CLOSE) {
        EndDialog(0);
        return 0;
    }
    if (message == WM_QUERYDRAGICON) {
        return icon_;
    }
    // The page takes the keys: the focus that the window manager or the X server gives the dialog goes on
    // to the host at once, so that keys typed before the page asks for it are not the dialog's.
    if (message == WM_SETFOCUS && Host().GetSafeHwnd() != nullptr) {
        Host().SetFocus();
        return 0;
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}
