#pragma once

#include "platform/win32/Window.h"

namespace win32 {

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CMONITORS = 80;
// The screen's size in pixels, the icon size (32), the small icon size (16), the number of monitors (1).
int GetSystemMetrics(int index);

// A device context: where the drawing functions draw (a window, or the screen for no window).
struct DeviceContext;
using HDC = DeviceContext*;
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// LOGPIXELSX and LOGPIXELSY: the X resource "Xft.dpi", else 96; headless mode's setting.
int GetDeviceCaps(HDC dc, int index);

// A solid brush: the colour FillRect fills with.
struct Brush {
    COLORREF color;
};
HBRUSH CreateSolidBrush(COLORREF color);
bool DeleteObject(HBRUSH brush);
inline constexpr int COLOR_WINDOW = 5;
// The system colour's brush, which is never deleted.
HBRUSH GetSysColorBrush(int index);
// Fills the rectangle of the context's window with the brush's colour: Xlib on the window's thread, a
// line of the headless journal in headless mode.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// The one monitor.
struct Monitor;
using HMONITOR = const Monitor*;
inline constexpr DWORD MONITOR_DEFAULTTONULL = 0;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO {
    DWORD cbSize = sizeof(MONITORINFO);
    RECT rcMonitor;
    // The monitor less the panels: the X root window's _NET_WORKAREA, the whole screen without it.
    RECT rcWork;
    DWORD dwFlags = 0;
};
// The monitor; null for no window with MONITOR_DEFAULTTONULL.
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

}  // namespace win32
