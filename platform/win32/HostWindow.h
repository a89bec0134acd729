#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct _XDisplay;

namespace win32 {

struct RECT;

// One window of the host program that framework windows draw into and post messages to: an X11
// window, an offscreen surface of a fixed pixel size, or a host that exists only in a test. The host
// owns it and keeps it until every framework window made for it is closed; a message posted to it
// after it is gone is dropped.
class HostWindow {
public:
    enum class Kind { X11Window, Offscreen, TestHost };

    // window is an Xlib window id on the server of display.
    static std::unique_ptr<HostWindow> CreateX11Window(_XDisplay* display, unsigned long window);
    // Throws std::invalid_argument for a negative size.
    static std::unique_ptr<HostWindow> CreateOffscreen(int width, int height);
    // Nothing to draw into; it only receives what is posted to it.
    static std::unique_ptr<HostWindow> CreateTestHost();

    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    // Unregisters the window's message sink.
    ~HostWindow();

    Kind GetKind() const { return kind_; }
    // The X11 display and window id; null and 0 for the other kinds.
    _XDisplay* GetDisplay() const { return display_; }
    unsigned long GetX11Window() const { return window_; }
    // The offscreen surface's size in pixels; 0 for the other kinds.
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // A headless window's surface follows the window's client size; ignored for the other kinds and
    // for a negative size.
    void SetOffscreenSize(int width, int height);

    // Runs call with the window's own connection to its X server, for calls from threads other than
    // the host's, whose connection belongs to the host's thread; the connection is used under a mutex.
    // False when the window is no X11 window or the connection cannot be opened.
    bool UseOwnConnection(const std::function<void(_XDisplay* display)>& call);

private:
    HostWindow(Kind kind, _XDisplay* display, unsigned long window, int width, int height);
    static void CloseQueryDisplay(_XDisplay* display);

    Kind kind_;
    _XDisplay* display_;
    unsigned long window_;
    std::atomic<int> width_;
    std::atomic<int> height_;
    // A connection of its own to the X11 window's server for queries and calls from any thread, opened
    // by the first of them: the host's connection belongs to the host's thread.
    std::mutex queryMutex_;
    _XDisplay* queryDisplay_ = nullptr;
};

// The handle by which framework windows and the message functions name a host window; null names none.
using HWND = HostWindow*;

// A rectangle of whole pixels given by its edges.
struct RECT {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// The client area of a host window, from (0, 0) to its size in pixels: a window of the layer's the size
// its last move or WM_SIZE gave, another X11 window's as its server reports it now, an offscreen
// surface's fixed size, nothing for a test host. From any thread.
// False, leaving an empty rectangle, for a null handle or an X11 window that cannot be asked.
bool GetClientRect(HWND window, RECT* rect);

}  // namespace win32
