#include <cmath>
#include <limits>
#include <numbers>

#include "Probe.h"

namespace norvane::graphics::test {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Boxes wider than the 2^23 pixels cairo's fixed-point coordinates hold, each starting left of the
// target: a page's widths that wrapped round before, and an infinite one.
class WideBoxes : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    target_ = MakeTarget(200, 100);
    ASSERT_TRUE(target_->BeginDraw());
  }
  // From x = -100 across the given width, between the two heights.
  Rect Wide(float top, float bottom) const { return {-100, top, -100 + GetParam(), bottom}; }
  // Every pixel of the row between the two columns passes the alpha threshold.
  bool RowPainted(int y, int from = 0, int to = 200) const {
    for (int x = from; x < to; ++x) {
      if (!Painted(*target_, x, y)) return false;
    }
    return true;
  }

  std::unique_ptr<ImageTarget> target_;
  std::shared_ptr<const Brush> red_ = SolidBrush(1, 0, 0);
};

TEST_P(WideBoxes, FillCoversTheTarget) {
  target_->FillGeometry(*Geometry::Rectangle(Wide(0, 50)), *red_);
  // The same box, scaled and moved by the transform.
  target_->SetTransform({2, 0, 0, 1, -50, 50});
  target_->FillGeometry(*Geometry::Rectangle(Wide(0, 50)), *red_);
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::ok);
  for (int y : {0, 25, 49, 50, 75, 99}) EXPECT_TRUE(RowPainted(y)) << "row " << y;
}

TEST_P(WideBoxes, ChildrenOfAClipDraw) {
  target_->PushAxisAlignedClip(Wide(10, 40));
  target_->FillGeometry(*Geometry::Rectangle({20, 0, 60, 100}), *red_);
  target_->PopAxisAlignedClip();
  target_->PushLayer(*Geometry::Rectangle(Wide(60, 90)));
  target_->FillGeometry(*Geometry::Rectangle({120, 0, 160, 100}), *red_);
  target_->PopLayer();
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(Painted(*target_, 40, 10) && Painted(*target_, 40, 39));
  EXPECT_TRUE(Clear(*target_, 40, 9) && Clear(*target_, 40, 40) && Clear(*target_, 140, 40));
  EXPECT_TRUE(Painted(*target_, 140, 60) && Painted(*target_, 140, 89));
  EXPECT_TRUE(Clear(*target_, 140, 59) && Clear(*target_, 140, 90) && Clear(*target_, 40, 70));
}

TEST_P(WideBoxes, BorderShowsItsLongSidesOnly) {
  target_->DrawGeometry(*Geometry::Rectangle(Wide(20, 80)), *red_, 4);
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(RowPainted(19) && RowPainted(20) && RowPainted(80));
  // Its short sides lie far off the target.
  for (int x : {0, 100, 199}) EXPECT_TRUE(Clear(*target_, x, 50)) << x;
}

TEST_P(WideBoxes, ShadowIsFullInsideAndBlurredAtItsEdges) {
  target_->DrawShadow(Wide(30, 70), 4, {0, 0, 0, 1});
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::ok);
  for (int x : {0, 100, 199}) {
    EXPECT_GT(target_->GetPixel(x, 50).a, 250) << x;
    EXPECT_NEAR(target_->GetPixel(x, 30).a, 128, 18) << x;
    EXPECT_LT(target_->GetPixel(x, 18).a, 3) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, WideBoxes, ::testing::Values(8'400'000.0f, 16'000'000.0f, 1e9f, kInfinity),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return std::isinf(info.param) ? std::string("infinite")
                                                         : std::to_string(static_cast<long long>(info.param));
                         });

// A rotated target sees an infinite rectangle's part near it drawn as any rectangle.
TEST(WideBox, FillsUnderARotationToo) {
  auto target = MakeTarget(100, 100);
  ASSERT_TRUE(target->BeginDraw());
  const float c = std::cos(std::numbers::pi_v<float> / 4);
  target->SetTransform({c, c, -c, c, 50, 50});
  target->FillGeometry(*Geometry::Rectangle({-kInfinity, -5, kInfinity, 5}), *SolidBrush(1, 0, 0));
  EXPECT_EQ(target->EndDraw(), EndDrawResult::ok);
  for (int i : {2, 50, 97}) EXPECT_TRUE(Painted(*target, i, i)) << i;
  EXPECT_TRUE(Clear(*target, 80, 20));
  EXPECT_TRUE(Clear(*target, 20, 80));
}

}  // namespace
}  // namespace norvane::graphics::test
