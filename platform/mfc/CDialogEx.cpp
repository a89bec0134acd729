/*
 * Runs a dialog as a window with a nested message loop on the calling thread. DoModal creates the
 * window hidden, lets OnInitDialog fill it, then pumps messages until ending_ is set. By default
 * Enter, Esc and WM_CLOSE go through OnOK or OnCancel to EndDialog, which only records the result;
 * DoModal destroys the window after the loop.
 */
#include "platform/mfc/CDialogEx.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Screen.h"

#include <cmath>

namespace mfc {

const wchar_t* const CDialogEx::kClassName = L"#32770";

CDialogEx::CDialogEx(const DialogTemplate& dialogTemplate, CWnd* parent) : template_(dialogTemplate), parent_(parent)
{
}

CDialogEx::~CDialogEx()
{
    DestroyWindow();
}

SIZE CDialogEx::TemplateSize(const DialogTemplate& dialogTemplate, int dpi)
{
    // Base units are rounded before scaling. With 8 points they are 6 and 13, so 200 by 100 units
    // give 300 by 163 pixels at 96 dpi and 450 by 244 at 144.
    const double baseX = std::lround(dialogTemplate.fontPoints * 3.0 / 4.0);
    const double baseY = std::lround(dialogTemplate.fontPoints * 13.0 / 8.0);
    const double scale = dpi / 96.0;
    return SIZE{std::lround(dialogTemplate.widthUnits * baseX / 4.0 * scale),
                std::lround(dialogTemplate.heightUnits * baseY / 8.0 * scale)};
}

int CDialogEx::DoModal()
{
    WNDCLASS dialogClass;
    dialogClass.className = kClassName;
    dialogClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
    win32::RegisterClass(dialogClass);
    HDC screen = GetDC(nullptr);
    const SIZE size = TemplateSize(template_, GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    const long left = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    const long top = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
    // Reset on each run, so one object can be run again.
    ending_ = false;
    result_ = -1;
    if (!CreateEx(template_.exStyle, kClassName, std::wstring(), template_.style & ~WS_VISIBLE,
                  RECT{left, top, left + size.cx, top + size.cy}, parent_, template_.id)) {
        return -1;
    }
    OnInitDialog();
    // OnInitDialog may already have called EndDialog; the window then stays hidden.
    if (!ending_) {
        ShowWindow(SW_SHOW);
    }
    const PreDispatchHook outer =
        SetPreDispatchHook([](MSG& message) { return WalkPreTranslateTree(nullptr, &message) != FALSE; });
    const bool quit = !RunMessageLoop([this] { return !ending_; });
    // The hook of the loop around this one goes back, or that loop would lose its own.
    SetPreDispatchHook(outer);
    DestroyWindow();
    // A result set before WM_QUIT ended the loop still counts.
    return quit && !ending_ ? -1 : result_;
}

void CDialogEx::EndDialog(int result)
{
    result_ = result;
    ending_ = true;
}

BOOL CDialogEx::OnInitDialog()
{
    return TRUE;
}

void CDialogEx::OnOK()
{
    EndDialog(IDOK);
}

void CDialogEx::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialogEx::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_KEYDOWN && message->wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        OnCancel();
        return TRUE;
    }
    if (message->message == WM_KEYDOWN && message->wParam == static_cast<WPARAM>(VK_RETURN)) {
        OnOK();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialogEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CLOSE stops here, so an OnCancel that does not call EndDialog keeps the dialog open.
    if (message == WM_CLOSE) {
        OnCancel();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace mfc
