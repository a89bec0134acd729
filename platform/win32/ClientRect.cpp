/*
 * Finds a window's client size from the nearest source that knows it: the stored size of an
 * offscreen window, the layer's own record, or the X server. The server is asked over a second
 * connection to the host's display, which is opened at the first query, kept for later ones and
 * used under the window's query mutex.
 */
#include "platform/win32/HostWindow.h"

#include "platform/win32/detail/QuietConnections.h"
#include "platform/win32/detail/WindowState.h"

#include <X11/Xlib.h>

#include <mutex>

namespace win32 {

namespace {

Display* OpenQueryConnection(Display* host)
{
    Display* display = XOpenDisplay(DisplayString(host));
    if (display != nullptr) {
        detail::AddQuietConnection(display);
    }
    return display;
}

}  // namespace

void HostWindow::CloseQueryDisplay(_XDisplay* display)
{
    if (display == nullptr) {
        return;
    }
    // XCloseDisplay still syncs with the server and may deliver errors of earlier requests, so the
    // connection leaves the list only afterwards.
    XCloseDisplay(display);
    detail::RemoveQuietConnection(display);
}

void HostWindow::SetOffscreenSize(int width, int height)
{
    // Negative sizes and other kinds of window are ignored; zero is accepted.
    if (kind_ == Kind::Offscreen && width >= 0 && height >= 0) {
        width_ = width;
        height_ = height;
    }
}

bool HostWindow::UseOwnConnection(const std::function<void(_XDisplay* display)>& call)
{
    if (kind_ != Kind::X11Window || display_ == nullptr) {
        return false;
    }
    // Held while opening and during the call, so threads take turns on the connection. A failed
    // opening is not remembered, and the next call tries again.
    std::lock_guard lock(queryMutex_);
    if (queryDisplay_ == nullptr) {
        queryDisplay_ = OpenQueryConnection(display_);
        if (queryDisplay_ == nullptr) {
            return false;
        }
    }
    call(queryDisplay_);
    return true;
}

bool GetClientRect(HWND window, RECT* rect)
{
    *rect = RECT();
    if (window == nullptr) {
        return false;
    }
    switch (window->GetKind()) {
    case HostWindow::Kind::Offscreen:
        rect->right = window->GetWidth();
        rect->bottom = window->GetHeight();
        return true;
    // Succeeds with the empty rectangle set above.
    case HostWindow::Kind::TestHost:
        return true;
    case HostWindow::Kind::X11Window:
        break;
    }
    // A window of the layer has the size its last move or its last WM_SIZE gave, as soon as the move
    // returns: a window manager may apply the move on the server only later.
    if (const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window)) {
        std::lock_guard lock(detail::RegistryMutex());
        // The record holds a position too, but a client rectangle starts at 0: left 100 and right
        // 500 give 400.
        rect->right = record->rect.right - record->rect.left;
        rect->bottom = record->rect.bottom - record->rect.top;
        return true;
    }
    // Stays false if no connection opens or the server does not answer for the window; the
    // rectangle is then still empty.
    bool answered = false;
    window->UseOwnConnection([&](Display* display) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window->GetX11Window(), &attributes) != 0) {
            rect->right = attributes.width;
            rect->bottom = attributes.height;
            answered = true;
        }
    });
    return answered;
}

}  // namespace win32
