#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// Xlib's macros (None, Bool, Status) would clash with the test framework's names if included first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace norvane::graphics::test {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

inline bool IsRed(Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; }
inline bool IsGreen(Rgb c) { return c.r < 50 && c.g > 200 && c.b < 50; }
inline bool IsBlue(Rgb c) { return c.r < 50 && c.g < 50 && c.b > 200; }
inline bool IsBlack(Rgb c) { return c.r < 50 && c.g < 50 && c.b < 50; }

// A blue host window whose own connection is served by an event loop on another thread, as the program's
// host does; the test drives the window and takes screenshots over a second connection.
class XTestWindow {
 public:
  // False when no X display can be opened.
  bool Open(int width, int height) {
    host_ = XOpenDisplay(nullptr);
    control_ = XOpenDisplay(nullptr);
    if (host_ == nullptr || control_ == nullptr) return false;
    const int screen = DefaultScreen(host_);
    XColor blue{};
    blue.blue = 0xFFFF;
    XAllocColor(host_, DefaultColormap(host_, screen), &blue);
    window_ = XCreateSimpleWindow(host_, RootWindow(host_, screen), 0, 0, width, height, 0, 0, blue.pixel);
    XSelectInput(host_, window_, ExposureMask | StructureNotifyMask);
    XMapWindow(host_, window_);
    for (XEvent event; XNextEvent(host_, &event), event.type != MapNotify;) {
    }
    XSync(host_, False);
    loop_ = std::thread([this] { RunHostLoop(); });
    return true;
  }

  ~XTestWindow() {
    if (loop_.joinable()) {
      stop_ = true;
      loop_.join();
    }
    if (control_ != nullptr) XCloseDisplay(control_);
    if (host_ != nullptr) XCloseDisplay(host_);
  }

  // Only a run without a display may skip; a display that is named but cannot be opened is a failure.
  static ::testing::AssertionResult NoDisplayNamed() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the X display " << display << " cannot be opened";
  }

  Display* Host() const { return host_; }
  Window Id() const { return window_; }

  // The pixel of the window at (x, y) as the screen shows it.
  Rgb Screenshot(int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child;
    XTranslateCoordinates(control_, window_, DefaultRootWindow(control_), x, y, &rootX, &rootY, &child);
    XImage* image = XGetImage(control_, DefaultRootWindow(control_), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    auto channel = [pixel](unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return int(((pixel >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
    };
    const Rgb rgb{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
    XDestroyImage(image);
    return rgb;
  }

  // Other clients' requests reach the server in their own time: poll the screen for a while.
  bool ScreenShows(int x, int y, bool (*expected)(Rgb)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      if (expected(Screenshot(x, y))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void Remap() {
    XUnmapWindow(control_, window_);
    XSync(control_, False);
    XMapWindow(control_, window_);
    XSync(control_, False);
  }

  void Resize(int width, int height) {
    XResizeWindow(control_, window_, width, height);
    XSync(control_, False);
  }

  void Destroy() {
    XDestroyWindow(control_, window_);
    XSync(control_, False);
  }

 private:
  // Drains the host's events without ever drawing: the window's content must come from the target.
  void RunHostLoop() {
    pollfd watched{ConnectionNumber(host_), POLLIN, 0};
    while (!stop_) {
      while (XPending(host_) > 0) {
        XEvent event;
        XNextEvent(host_, &event);
      }
      poll(&watched, 1, 20);
    }
  }

  Display* host_ = nullptr;
  Display* control_ = nullptr;
  Window window_ = 0;
  std::thread loop_;
  std::atomic<bool> stop_{false};
};

}  // namespace norvane::graphics::test
