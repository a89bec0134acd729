#pragma once

#include "platform/win32/HostWindow.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

namespace win32 {

struct Cursor;
struct Brush;
using HCURSOR = const Cursor*;
using HBRUSH = const Brush*;

// A window's procedure: every message sent or dispatched to the window reaches it on the window's
// thread. What it does not handle goes to DefWindowProc.
using WindowProc = std::function<LRESULT(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;

// A window class: what windows made under its name share.
struct WNDCLASS {
    UINT style = 0;
    std::wstring className;
    // The cursor shown over the client area; null for the arrow.
    HCURSOR cursor = nullptr;
    // What DefWindowProc fills the background with; null for nothing.
    HBRUSH background = nullptr;
    // The icon resource number, kept for the program.
    int icon = 0;
};

// Registers a class; false, changing nothing, when a class of that name is registered already.
bool RegisterClass(const WNDCLASS& windowClass);
// The class of that name; false when there is none.
bool GetClassInfo(const std::wstring& className, WNDCLASS* windowClass);

// Makes a window of a registered class on the calling thread, whose message queue then serves it: an
// X11 window on the thread's connection to the display of $DISPLAY, or an offscreen one in headless
// mode (Headless.h, or when no display opens). A child (WS_CHILD with a parent) is a subwindow at
// (x, y) of the parent's client area; a top-level window is placed at (x, y) of the screen. WS_POPUP
// windows have no frame; windows with WS_CAPTION but no WS_THICKFRAME keep their size. The title is the
// window name, the class name also the window's X class. WM_GETMINMAXINFO and WM_CREATE are sent
// before it returns; a window made with WS_VISIBLE is shown. Null, making nothing, for an unknown class,
// a parent that is no window, or a WM_CREATE answered with -1.
HWND CreateWindowEx(DWORD exStyle, const std::wstring& className, const std::wstring& windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, WindowProc procedure);
// Destroys the window's children, then the window: WM_DESTROY and WM_NCDESTROY are sent to each, after
// which its handle names nothing. On the window's own thread only; false otherwise or for no window.
bool DestroyWindow(HWND window);
// What a window does with a message it leaves alone.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool IsWindow(HWND window);
HWND GetParent(HWND window);
// The top-level window that holds the window (itself when it is one).
HWND GetAncestorRoot(HWND window);
std::wstring GetClassName(HWND window);
// Calls visit with each live top-level window of this process, in creation order, until it returns
// false. False when it stopped early.
bool EnumWindows(const std::function<bool(HWND window)>& visit);
// The first top-level window of this process of that class whose title is windowName (any title when
// windowName is null); null when there is none.
HWND FindWindow(const wchar_t* className, const wchar_t* windowName);
// GWL_STYLE and GWL_EXSTYLE; 0 for no window. Setting gives the value before.
std::intptr_t GetWindowLongPtr(HWND window, int index);
std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value);
// The class fields GCL_STYLE and GCLP_HCURSOR of the window's class.
std::uintptr_t GetClassLongPtr(HWND window, int index);
std::uintptr_t SetClassLongPtr(HWND window, int index, std::uintptr_t value);
std::wstring GetWindowText(HWND window);
// Also sets the X title; from any thread.
bool SetWindowText(HWND window, const std::wstring& text);

// The window's outer rectangle in screen pixels: where the server shows it, of the size its last move or
// WM_SIZE gave; from any thread.
bool GetWindowRect(HWND window, RECT* rect);
bool ScreenToClient(HWND window, POINT* point);
bool ClientToScreen(HWND window, POINT* point);

// The window operations below may be called from any thread. On the window's thread they use its
// thread's connection and send WM_SIZE when the client size changes; from another thread they go
// through the HostWindow's own connection, and the window hears of what changed through its events.
// Moves a child within its parent's client area, a top-level window on the screen; a negative size
// counts as 0 (a window of no size stays 1 by 1 pixels on the X server).
bool MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// HWND_TOPMOST and HWND_NOTOPMOST keep a top-level window above the others or let it go; the flags
// SWP_NOMOVE and SWP_NOSIZE keep the position and the size.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// SW_SHOWMINIMIZED iconifies a top-level window, SW_SHOWMAXIMIZED covers the work area, SW_HIDE unmaps;
// the others show the window. True when it was visible before.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
// Draws what is pending on the X server now.
bool UpdateWindow(HWND window);

// The keyboard focus of the calling thread's windows: WM_KILLFOCUS goes to the window that had it and
// WM_SETFOCUS to the new one while its top-level window is active. Gives the window that had it.
HWND SetFocus(HWND window);
HWND GetFocus();
// Every pointer event goes to the window until ReleaseCapture: the pointer is grabbed.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace win32
