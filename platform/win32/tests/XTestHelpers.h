#pragma once

// What the tests that run in a virtual X server do there as other programs would: find windows, read
// their properties and ask them to close. Include after the test framework's headers: Xlib's macros
// would clash with their names.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>

namespace win32::test {

// The first window below under (the root for 0), depth first, that matches; 0 when none does.
inline Window FindWindowWhere(Display* display, const std::function<bool(Window)>& matches, Window under = 0)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under != 0 ? under : DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        found = matches(children[i]) ? children[i] : FindWindowWhere(display, matches, children[i]);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// A property's bytes; items of 32 bits come as longs. Empty when the window has none of that type.
inline std::string PropertyBytes(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        value.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : format / 8));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

// The window's _NET_WM_NAME.
inline std::string Title(Display* display, Window window)
{
    return PropertyBytes(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// The X class of the window; empty without one.
inline std::string ClassOf(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) {
        return std::string();
    }
    const std::string name = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
inline void RequestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace win32::test
