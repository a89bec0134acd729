/*
 * Shows the main form in a child host window that leaves a 2-pixel frame free around it. As the
 * host covers the rest, the frame is where this window gets the mouse itself, and WindowProc turns
 * hits there into resize cursors and system resize commands. OnInitDialog creates the host and
 * loads the page, and WM_SIZE then keeps the host inside the frame.
 */
#include "varselex/shell/CVarselEXDlg.h"

#include "platform/win32/Cursor.h"
#include "platform/win32/Screen.h"

using namespace win32;

namespace {

constexpr DWORD kShellFont = 0x48;
constexpr COLORREF kFrameColour = RGB(0x44, 0x4A, 0x54);
// How far inside an edge a point still is on it.
constexpr long kBorder = 2;

// The border a screen point is on, corners first; HTNOWHERE when it is on none.
LRESULT BorderHit(const RECT& window, POINT point)
{
    // For a window from 100 to 500, x up to 102 is on the left border and x from 498 on is on the
    // right one.
    const bool left = point.x <= window.left + kBorder;
    const bool top = point.y <= window.top + kBorder;
    const bool right = point.x >= window.right - kBorder;
    const bool bottom = point.y >= window.bottom - kBorder;
    // Corners are tested before edges, because a corner point also satisfies both of its edges and
    // would otherwise resize in one direction only.
    if (left && top) {
        return HTTOPLEFT;
    }
    if (right && top) {
        return HTTOPRIGHT;
    }
    if (left && bottom) {
        return HTBOTTOMLEFT;
    }
    if (right && bottom) {
        return HTBOTTOMRIGHT;
    }
    if (left) {
        return HTLEFT;
    }
    if (right) {
        return HTRIGHT;
    }
    if (top) {
        return HTTOP;
    }
    return bottom ? HTBOTTOM : HTNOWHERE;
}

// The resize cursor of a border; 0 for anything else.
int ResizeCursorOf(LRESULT hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return 0;
    }
}

}  // namespace

const mfc::DialogTemplate CVarselEXDlg::kTemplate{
    102, WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | kShellFont, WS_EX_APPWINDOW, 319, 203, 9};

CVarselEXDlg::CVarselEXDlg(std::wstring url) : HostDialog(kTemplate, std::move(url), 0.0f)
{
}

CVarselEXDlg::~CVarselEXDlg()
{
    // Destroys the window while host_ and this class's WindowProc still exist; members are
    // destroyed only after this body.
    DestroyWindow();
}

BOOL CVarselEXDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    AppendAboutItem();
    ShowIcon(false);
    SetWindowText(L"行情查看器客户端");
    ReadScale();
    MONITORINFO monitor;
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT host = monitor.rcWork;
    host.left += kBorder;
    host.top += kBorder;
    host.right -= kBorder;
    host.bottom -= kBorder;
    host_.Create(host, this, true);
    host_.LoadPage(GetUrl());
    host_.SetFocus();
    // The state is set to not maximized first, so that the toggle after it has a known starting
    // point.
    host_.SetMaximized(false);
    host_.ToggleMaximize();
    ModifyStyle(0, 0x200A5);
    // FALSE tells the dialog manager that the focus has been set already, here to the host, so it
    // does not move it to a control.
    return FALSE;
}

void CVarselEXDlg::OnCancel()
{
    CDialogEx::OnCancel();
}

LRESULT CVarselEXDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        Default();
        // Sizes can arrive before OnInitDialog has created the host. Later, a client area of 800
        // by 600 gives the host 796 by 596 at (2, 2).
        if (host_.GetSafeHwnd() != nullptr) {
            host_.MoveWindow(kBorder, kBorder, LOWORD(lParam) - 2 * kBorder, HIWORD(lParam) - 2 * kBorder);
        }
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(&client);
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const HBRUSH frame = CreateSolidBrush(kFrameColour);
        FillRect(dc, &client, frame);
        DeleteObject(frame);
        const RECT inside{client.left + kBorder, client.top + kBorder, client.right - kBorder, client.bottom - kBorder};
        const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &inside, black);
        DeleteObject(black);
        return TRUE;
    }
    // On a screen of 1920 by 1080 the smallest size is 192 by 648.
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize =
            POINT{static_cast<long>(GetSystemMetrics(SM_CXSCREEN) * 0.1), static_cast<long>(GetSystemMetrics(SM_CYSCREEN) * 0.6)};
        return Default();
    case WM_HELP:
        return 0;
    case WM_NCHITTEST: {
        RECT window;
        GetWindowRect(&window);
        const LRESULT hit = BorderHit(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return hit != HTNOWHERE ? hit : Default();
    }
    case WM_SETCURSOR:
        // The low word is the hit code that WM_NCHITTEST returned, so the cursor matches the
        // border found there.
        if (const int cursor = ResizeCursorOf(LOWORD(lParam)); cursor != 0) {
            SetCursor(LoadCursorW(nullptr, cursor));
            return TRUE;
        }
        return Default();
    case WM_NCLBUTTONDOWN:
        if (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT)) {
            // The system command expects the direction as 1 to 8 added to SC_SIZE. The hit codes
            // run from HTLEFT to HTBOTTOMRIGHT in the same order, so HTLEFT gives 1 and
            // HTBOTTOMRIGHT gives 8.
            SendMessage(WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
            return 0;
        }
        return Default();
    default:
        return HostDialog::WindowProc(message, wParam, lParam);
    }
}
