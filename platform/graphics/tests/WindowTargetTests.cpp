#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "norvane/graphics/Brush.h"
#include "norvane/graphics/Geometry.h"
#include "norvane/graphics/TestHooks.h"
#include "norvane/graphics/WindowTarget.h"

// Xlib's macros (None, Bool, Status) would clash with the test framework's names if included first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace norvane::graphics::test {
namespace {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

bool IsRed(Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; }
bool IsGreen(Rgb c) { return c.r < 50 && c.g > 200 && c.b < 50; }
bool IsBlue(Rgb c) { return c.r < 50 && c.g < 50 && c.b > 200; }
bool IsBlack(Rgb c) { return c.r < 50 && c.g < 50 && c.b < 50; }

// A host window whose own connection is served by an event loop on another thread, as the program's host
// does; the test drives the window and takes screenshots over a third connection.
class WindowTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = XOpenDisplay(nullptr);
    if (host_ == nullptr) GTEST_SKIP() << "no X display";
    control_ = XOpenDisplay(nullptr);
    ASSERT_NE(control_, nullptr);
    const int screen = DefaultScreen(host_);
    XColor blue{};
    blue.blue = 0xFFFF;
    XAllocColor(host_, DefaultColormap(host_, screen), &blue);
    window_ = XCreateSimpleWindow(host_, RootWindow(host_, screen), 0, 0, 120, 80, 0, 0, blue.pixel);
    XSelectInput(host_, window_, ExposureMask | StructureNotifyMask);
    XMapWindow(host_, window_);
    for (XEvent event; XNextEvent(host_, &event), event.type != MapNotify;) {
    }
    XSync(host_, False);
    loop_ = std::thread([this] { RunHostLoop(); });
  }

  void TearDown() override {
    target_.reset();
    if (loop_.joinable()) {
      stop_ = true;
      loop_.join();
    }
    if (control_ != nullptr) XCloseDisplay(control_);
    if (host_ != nullptr) XCloseDisplay(host_);
    testing::SetDeviceAvailable(true);
  }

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

  void MakeTarget(PixelSize size = {120, 80}) {
    target_ = WindowTarget::Create(host_, window_, size);
    ASSERT_NE(target_, nullptr);
  }

  void Frame(const std::function<void(RenderTarget&)>& draw) {
    ASSERT_TRUE(target_->BeginDraw());
    draw(*target_);
    ASSERT_EQ(target_->EndDraw(), EndDrawResult::ok);
  }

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

  Display* host_ = nullptr;
  Display* control_ = nullptr;
  Window window_ = 0;
  std::thread loop_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<WindowTarget> target_;
  std::shared_ptr<const Brush> red_ = Brush::Solid({1, 0, 0, 1});
  std::shared_ptr<const Brush> green_ = Brush::Solid({0, 1, 0, 1});
};

TEST_F(WindowTargetTest, ShowsFramesWhosePixelsSurviveBetweenThem) {
  MakeTarget();
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({0, 0, 120, 80}), *red_); });
  EXPECT_TRUE(ScreenShows(10, 10, IsRed));
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({50, 30, 70, 50}), *green_); });
  EXPECT_TRUE(ScreenShows(60, 40, IsGreen));
  EXPECT_TRUE(IsRed(Screenshot(10, 10)));
  EXPECT_TRUE(IsRed(Screenshot(110, 70)));
}

TEST_F(WindowTargetTest, MappingAgainShowsTheLastFrameWithoutANewOne) {
  MakeTarget();
  Frame([&](RenderTarget& t) {
    t.FillGeometry(*Geometry::Rectangle({0, 0, 120, 80}), *red_);
    t.FillGeometry(*Geometry::Rectangle({50, 30, 70, 50}), *green_);
  });
  ASSERT_TRUE(ScreenShows(60, 40, IsGreen));
  Remap();
  EXPECT_TRUE(ScreenShows(10, 10, IsRed));
  EXPECT_TRUE(ScreenShows(60, 40, IsGreen));
}

TEST_F(WindowTargetTest, GrowingKeepsTheOldPixels) {
  MakeTarget();
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({0, 0, 120, 80}), *red_); });
  XResizeWindow(control_, window_, 160, 100);
  XSync(control_, False);
  ASSERT_TRUE(target_->Resize({160, 100}));
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({150, 90, 160, 100}), *green_); });
  EXPECT_TRUE(ScreenShows(155, 95, IsGreen));
  EXPECT_TRUE(ScreenShows(10, 10, IsRed));
  EXPECT_TRUE(ScreenShows(140, 10, IsBlack));
  EXPECT_FALSE(IsBlue(Screenshot(140, 10)));
}

TEST_F(WindowTargetTest, DestroyedWindowLosesTheTarget) {
  MakeTarget();
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({0, 0, 120, 80}), *red_); });
  XDestroyWindow(control_, window_);
  XSync(control_, False);
  bool lost = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!lost && std::chrono::steady_clock::now() < deadline) {
    target_->BeginDraw();
    lost = target_->EndDraw() == EndDrawResult::targetLost;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(lost);
  EXPECT_FALSE(target_->BeginDraw());
}

TEST_F(WindowTargetTest, NoTargetForAMissingWindowOrDevice) {
  EXPECT_EQ(WindowTarget::Create(host_, 0x3ffffff, {10, 10}), nullptr);
  EXPECT_EQ(WindowTarget::Create(nullptr, window_, {10, 10}), nullptr);
  testing::SetDeviceAvailable(false);
  EXPECT_EQ(WindowTarget::Create(host_, window_, {10, 10}), nullptr);
  testing::SetDeviceAvailable(true);
  MakeTarget();
}

}  // namespace
}  // namespace norvane::graphics::test
