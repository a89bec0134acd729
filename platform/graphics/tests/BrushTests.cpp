/*
 * Checks gradient and solid brushes by filling a 100 x 100 target and comparing pixels with the
 * colour worked out for that spot. Filled does the drawing, optionally under a transform, and most
 * gradients here use the same red-to-blue stops. Brushes that cannot be drawn must come back as
 * null from their factories.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "Probe.h"

namespace norvane::graphics::test {
namespace {

const std::vector<GradientStop> kRedToBlue{{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};

std::unique_ptr<ImageTarget> Filled(const Brush& brush, Matrix transform = {}) {
  auto target = MakeTarget(100, 100);
  EXPECT_TRUE(target->BeginDraw());
  target->SetTransform(transform);
  // Far larger than the target, so that it still covers it under the transforms used here and the
  // brush alone decides each pixel.
  target->FillGeometry(*Geometry::Rectangle({-1000, -1000, 1000, 1000}), brush);
  target->EndDraw();
  return target;
}

TEST(LinearGradient, RunsFromStartToEndAndClampsPastThem) {
  auto brush = Brush::LinearGradient({20, 0}, {80, 0}, kRedToBlue);
  ASSERT_NE(brush, nullptr);
  auto target = Filled(*brush);
  EXPECT_EQ(target->GetPixel(5, 50), (PixelValue{255, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(95, 50), (PixelValue{0, 0, 255, 255}));
  // x = 50 is halfway from 20 to 80. The colour changes by 255 / 60, about 4 a pixel, so the
  // tolerance allows little more than one pixel's shift.
  const PixelValue middle = target->GetPixel(50, 50);
  EXPECT_NEAR(middle.r, 128, 6);
  EXPECT_NEAR(middle.b, 128, 6);
}

TEST(LinearGradient, LivesInUserSpace) {
  auto brush = Brush::LinearGradient({0, 0}, {20, 0}, kRedToBlue);
  auto target = Filled(*brush, {4, 0, 0, 1, 10, 0});
  // Under x·4 + 10 the gradient runs from 10 to 90 on the target.
  EXPECT_EQ(target->GetPixel(5, 50), (PixelValue{255, 0, 0, 255}));
  // Target x = 50 maps back to (50 - 10) / 4 = 10, the middle of the gradient.
  EXPECT_NEAR(target->GetPixel(50, 50).r, 128, 6);
  EXPECT_EQ(target->GetPixel(95, 50), (PixelValue{0, 0, 255, 255}));
}

TEST(LinearGradient, SortsAndClampsStops) {
  // The stops come in reverse and out of range; they must act as red at 0 and blue at 1.
  // Unclamped, red would already be down to about 170 at the left edge.
  const std::vector<GradientStop> stops{{2, {0, 0, 1, 1}}, {-1, {1, 0, 0, 1}}};
  auto target = Filled(*Brush::LinearGradient({0, 0}, {100, 0}, stops));
  EXPECT_GT(target->GetPixel(2, 50).r, 240);
  EXPECT_GT(target->GetPixel(97, 50).b, 240);
}

TEST(RadialGradient, RunsFromTheOriginToTheEllipse) {
  auto brush = Brush::RadialGradient({50, 50}, {0, 0}, 40, 20, kRedToBlue);
  ASSERT_NE(brush, nullptr);
  auto target = Filled(*brush);
  EXPECT_GT(target->GetPixel(50, 50).r, 245);
  // Halfway out on both axes: 20 of the radius 40 across, 10 of the radius 20 down.
  EXPECT_NEAR(target->GetPixel(70, 50).r, 128, 10);
  EXPECT_NEAR(target->GetPixel(50, 60).r, 128, 10);
  EXPECT_EQ(target->GetPixel(95, 50), (PixelValue{0, 0, 255, 255}));
  EXPECT_EQ(target->GetPixel(50, 75), (PixelValue{0, 0, 255, 255}));
}

TEST(RadialGradient, StartsAtTheOffsetOrigin) {
  auto brush = Brush::RadialGradient({50, 50}, {-20, 0}, 40, 40, kRedToBlue);
  auto target = Filled(*brush);
  EXPECT_GT(target->GetPixel(30, 50).r, 245);
  // The gradient starts at x = 30 and ends at 90, so the centre is a third of the way along, with
  // red near 170. Without the offset it would be pure red.
  EXPECT_LT(target->GetPixel(50, 50).r, 220);
}

TEST(Gradients, UnusableOnesAreNotMade) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Brush::LinearGradient({0, 0}, {10, 0}, {}), nullptr);
  EXPECT_EQ(Brush::LinearGradient({kNaN, 0}, {10, 0}, kRedToBlue), nullptr);
  EXPECT_EQ(Brush::LinearGradient({0, 0}, {10, 0}, std::vector<GradientStop>{{kNaN, {1, 0, 0, 1}}}), nullptr);
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {0, 0}, 0, 10, kRedToBlue), nullptr);
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {0, 0}, 10, 0, kRedToBlue), nullptr);
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {0, 0}, -5, 10, kRedToBlue), nullptr);
  // 1e-39 is above zero but subnormal as a float, and is refused like a zero radius.
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {0, 0}, 1e-39f, 10, kRedToBlue), nullptr);
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {kNaN, 0}, 10, 10, kRedToBlue), nullptr);
  EXPECT_EQ(Brush::RadialGradient({0, 0}, {0, 0}, 10, 10, {}), nullptr);
  // A single stop is enough.
  EXPECT_NE(Brush::LinearGradient({0, 0}, {10, 0}, std::vector<GradientStop>{{0.5f, {1, 0, 0, 1}}}), nullptr);
}

TEST(SolidBrush, DrawsItsColourPremultiplied) {
  auto target = Filled(*Brush::Solid({1, 0.5f, 0, 0.5f}));
  // Green is 0.5 * 0.5 * 255 = 63.75, rounded to 64.
  EXPECT_EQ(target->GetPixel(10, 10), (PixelValue{128, 64, 0, 128}));
}

}  // namespace
}  // namespace norvane::graphics::test
