#include "varselex/shell/HostDialog.h"

#include "platform/win32/Menu.h"
#include "platform/win32/Screen.h"

using namespace win32;

namespace {

// The About item's command, which nothing answers.
constexpr std::uintptr_t kAboutCommand = 16;
constexpr const wchar_t* kAboutText = L"关于 VarselEX(&A)...";

}  // namespace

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

void HostDialog::AppendAboutItem()
{
    if (const HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
        AppendMenu(menu, MF_SEPARATOR);
        AppendMenu(menu, MF_STRING, kAboutCommand, kAboutText);
    }
}

void HostDialog::ShowIcon(bool alsoLarge)
{
    if (alsoLarge) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    }
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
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
        return reinterpret_cast<LRESULT>(icon_);
    }
    // The page takes the keys: the focus that the window manager or the X server gives the dialog goes on
    // to the host at once, so that keys typed before the page asks for it are not the dialog's.
    if (message == WM_SETFOCUS && Host().GetSafeHwnd() != nullptr) {
        Host().SetFocus();
        return 0;
    }
    return CDialogEx::WindowProc(message, wParam, lParam);
}
