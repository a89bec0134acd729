/*
 * Answers questions about the screen and fills rectangles, from an X server or from the headless
 * settings. Size, work area and resolution come from Facts(), which asks anew at each call through
 * UseFactsConnection and turns to the headless settings when no connection can be had. Device
 * contexts and created brushes are heap objects that the caller gives back, while the monitor and
 * the window brush are constants handed out by address.
 */
#include "platform/win32/Screen.h"

#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <X11/Xlib.h>

namespace win32 {

struct DeviceContext {
    HWND window;
};

struct Monitor {};

namespace detail {

namespace {

std::mutex factsMutex;
Display* factsDisplay = nullptr;
bool factsTried = false;

}  // namespace

// Answers false when call was not run. A thread whose queue has opened a connection uses that one
// without a lock. Other threads share a single connection, and factsMutex is held while call runs,
// so call must not come back here on such a thread: the mutex is not recursive.
bool UseFactsConnection(const std::function<void(_XDisplay* display)>& call)
{
    if (IsHeadless()) {
        return false;
    }
    if (X11Connection* own = CurrentQueue()->OpenedConnection()) {
        call(own->Display());
        return true;
    }
    std::lock_guard lock(factsMutex);
    // The attempt is remembered even when it fails, so a missing X server is not tried again at
    // each question.
    if (!factsTried) {
        factsTried = true;
        factsDisplay = XOpenDisplay(nullptr);
    }
    if (factsDisplay == nullptr) {
        return false;
    }
    call(factsDisplay);
    return true;
}

}  // namespace detail

namespace {

struct ScreenFacts {
    RECT screen;
    RECT work;
    int dpi = 96;
};

ScreenFacts Facts()
{
    ScreenFacts facts;
    const bool asked = detail::UseFactsConnection([&](Display* display) {
        const int screen = DefaultScreen(display);
        facts.screen = RECT{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        if (!detail::x11::WorkArea(display, &facts.work)) {
            facts.work = facts.screen;
        }
        const int dpi = detail::x11::ResourceDpi(display);
        facts.dpi = dpi > 0 ? dpi : 96;
    });
    if (!asked) {
        const HeadlessScreen headless = detail::HeadlessSettings();
        facts.screen = RECT{0, 0, headless.width, headless.height};
        const RECT& work = headless.workArea;
        // A work area without positive width and height, such as 0,0,0,0, gives way to the whole
        // screen.
        facts.work = work.right > work.left && work.bottom > work.top ? work : facts.screen;
        facts.dpi = headless.dpi;
    }
    return facts;
}

constexpr Monitor kMonitor;
constexpr Brush kWindowBrush{RGB(255, 255, 255)};

}  // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        // The screen's rectangle starts at 0,0, so its right edge is the width and its bottom edge
        // the height.
        return static_cast<int>(Facts().screen.right);
    case SM_CYSCREEN:
        return static_cast<int>(Facts().screen.bottom);
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

HDC GetDC(HWND window)
{
    return new DeviceContext{window};
}

int ReleaseDC(HWND, HDC dc)
{
    delete dc;
    return 1;
}

int GetDeviceCaps(HDC, int index)
{
    return index == LOGPIXELSX || index == LOGPIXELSY ? Facts().dpi : 0;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return new Brush{color};
}

bool DeleteObject(HBRUSH brush)
{
    // kWindowBrush is a constant that was never allocated, so it must not reach delete.
    if (brush == nullptr || brush == &kWindowBrush) {
        return false;
    }
    delete brush;
    return true;
}

HBRUSH GetSysColorBrush(int index)
{
    return index == COLOR_WINDOW ? &kWindowBrush : nullptr;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (dc == nullptr || rect == nullptr || brush == nullptr) {
        return 0;
    }
    const std::shared_ptr<detail::WindowRecord> record = detail::FindOwnRecord(dc->window);
    if (record == nullptr) {
        return 0;
    }
    // A window without an X id has nothing to draw on, so the fill is written to the journal, the
    // rectangle as left,top,right,bottom.
    if (record->xid == 0) {
        detail::Journal("FillRect " + detail::ClassText(*record) + " " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                        std::to_string(rect->right) + "," + std::to_string(rect->bottom) + " " +
                        detail::ColourText(brush->color));
        return 1;
    }
    if (detail::X11Connection* x11 = record->queue->Connection()) {
        x11->Fill(record->xid, *rect, brush->color);
    }
    return 1;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    if (window == nullptr || !IsWindow(window)) {
        // Without a valid window, any flag other than MONITOR_DEFAULTTONULL still gives the one
        // monitor.
        return flags == MONITOR_DEFAULTTONULL ? nullptr : &kMonitor;
    }
    return &kMonitor;
}

bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info)
{
    if (monitor == nullptr) {
        return false;
    }
    // Asked once, so that both rectangles come from the same answer.
    const ScreenFacts facts = Facts();
    info->rcMonitor = facts.screen;
    info->rcWork = facts.work;
    info->dwFlags = 1;
    return true;
}

}  // namespace win32
