#pragma once

// What the tests that run in a virtual X server do there as other programs would: find windows, read
// their properties and ask them to close. Include after the test framework's headers: Xlib's macros
// would clash with their names.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

// Polls until the condition holds or the time is up; its last answer.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A window manager (openbox) of the test's own on the display of $DISPLAY, started and stopped by it.
class WindowManager {
public:
    explicit WindowManager(Display* display)
    {
        std::vector<std::string> words{"/usr/bin/openbox", "--sm-disable"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        // It runs once it frames a window that is mapped.
        const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(display, probe);
        XSync(display, False);
        running_ = pid_ != 0 && Eventually([display, probe] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            XQueryTree(display, probe, &root, &parent, &children, &count);
            if (children != nullptr) {
                XFree(children);
            }
            return parent != root;
        });
        XDestroyWindow(display, probe);
        XSync(display, False);
    }
    ~WindowManager()
    {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Running() const { return running_; }

private:
    pid_t pid_ = 0;
    bool running_ = false;
};

}  // namespace win32::test
