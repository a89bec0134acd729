#include "XTestWindow.h"

#include <functional>

#include "norvane/graphics/Brush.h"
#include "norvane/graphics/Geometry.h"
#include "norvane/graphics/TestHooks.h"
#include "norvane/graphics/WindowTarget.h"

namespace norvane::graphics::test {
namespace {

class WindowTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window_.Open(120, 80)) {
      ASSERT_TRUE(XTestWindow::NoDisplayNamed());
      GTEST_SKIP() << "no X display";
    }
  }

  void TearDown() override {
    target_.reset();
    testing::SetDeviceAvailable(true);
  }

  void MakeTarget(PixelSize size = {120, 80}) {
    target_ = WindowTarget::Create(window_.Host(), window_.Id(), size);
    ASSERT_NE(target_, nullptr);
  }

  void Frame(const std::function<void(RenderTarget&)>& draw) {
    ASSERT_TRUE(target_->BeginDraw());
    draw(*target_);
    ASSERT_EQ(target_->EndDraw(), EndDrawResult::ok);
  }

  Rgb Screenshot(int x, int y) { return window_.Screenshot(x, y); }
  bool ScreenShows(int x, int y, bool (*expected)(Rgb)) { return window_.ScreenShows(x, y, expected); }

  XTestWindow window_;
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
  window_.Remap();
  EXPECT_TRUE(ScreenShows(10, 10, IsRed));
  EXPECT_TRUE(ScreenShows(60, 40, IsGreen));
}

TEST_F(WindowTargetTest, GrowingKeepsTheOldPixels) {
  MakeTarget();
  Frame([&](RenderTarget& t) { t.FillGeometry(*Geometry::Rectangle({0, 0, 120, 80}), *red_); });
  window_.Resize(160, 100);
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
  window_.Destroy();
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
  EXPECT_EQ(WindowTarget::Create(window_.Host(), 0x3ffffff, {10, 10}), nullptr);
  EXPECT_EQ(WindowTarget::Create(nullptr, window_.Id(), {10, 10}), nullptr);
  testing::SetDeviceAvailable(false);
  EXPECT_EQ(WindowTarget::Create(window_.Host(), window_.Id(), {10, 10}), nullptr);
  testing::SetDeviceAvailable(true);
  MakeTarget();
}

}  // namespace
}  // namespace norvane::graphics::test
