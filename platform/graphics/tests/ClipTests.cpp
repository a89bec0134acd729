/*
 * Checks how clips and layers limit what is drawn, by filling in black and probing for painted and
 * clear pixels. The fixture opens a frame on a 100 x 100 target, and each of its tests closes the
 * frame itself before probing. Clips and layers share one stack, so pops must mirror the pushes
 * across both kinds. The visible bounds are tested on a target of their own, since they are also
 * read before any frame begins.
 */
#include <cmath>
#include <numbers>

#include "Probe.h"
#include "norvane/graphics/PathGeometry.h"

namespace norvane::graphics::test {
namespace {

class Clipping : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = MakeTarget(100, 100);
    ASSERT_TRUE(target_->BeginDraw());
  }
  // Drawn under the current transform, so tests that set one for a clip reset it before calling
  // this.
  void FillAll() { target_->FillGeometry(*Geometry::Rectangle({0, 0, 100, 100}), *black_); }

  std::unique_ptr<ImageTarget> target_;
  std::shared_ptr<const Brush> black_ = SolidBrush(0, 0, 0);
};

TEST_F(Clipping, NestedClipsIntersectAndPopInReverseOrder) {
  target_->PushAxisAlignedClip({0, 0, 60, 60});
  // Both limits hold at once, leaving 40 to 60 on each axis: (30, 30) falls outside the layer and
  // (70, 70) outside the clip.
  target_->PushLayer(*Geometry::Rectangle({40, 40, 100, 100}));
  FillAll();
  target_->PopLayer();
  target_->PushAxisAlignedClip({0, 0, 10, 10});
  FillAll();
  target_->PopAxisAlignedClip();
  target_->PopAxisAlignedClip();
  // With the stack empty again this corner must take paint, which shows that both pops took
  // effect.
  target_->FillGeometry(*Geometry::Rectangle({90, 0, 100, 10}), *black_);
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::ok);
  EXPECT_TRUE(Painted(*target_, 50, 50));
  EXPECT_TRUE(Clear(*target_, 30, 30));
  EXPECT_TRUE(Clear(*target_, 70, 70));
  EXPECT_TRUE(Painted(*target_, 5, 5));
  EXPECT_TRUE(Painted(*target_, 95, 5));
}

TEST_F(Clipping, PopOutOfOrderIsReportedAndIgnored) {
  target_->PushAxisAlignedClip({0, 0, 50, 50});
  target_->PushLayer(*Geometry::Rectangle({0, 0, 30, 30}));
  // The layer is on top, so this pop is ignored and the fill stays within 30 x 30. Had it removed
  // the clip or the layer, the later pops would not match either.
  target_->PopAxisAlignedClip();
  FillAll();
  target_->PopLayer();
  target_->PopAxisAlignedClip();
  // The stack is empty here, which is misuse as well.
  target_->PopLayer();
  EXPECT_EQ(target_->EndDraw(), EndDrawResult::misuse);
  EXPECT_TRUE(Painted(*target_, 20, 20));
  EXPECT_TRUE(Clear(*target_, 40, 40));
}

TEST_F(Clipping, AxisAlignedClipTakesTheBoundingBoxOfTheTransformedRectangle) {
  const float c = std::cos(std::numbers::pi_v<float> / 4);
  // Turns by 45 degrees, then moves to (50, 20): corner (30, 0) lands at about (71.2, 41.2).
  target_->SetTransform({c, c, -c, c, 50, 20});
  target_->PushAxisAlignedClip({0, 0, 30, 30});
  target_->SetTransform({});
  FillAll();
  target_->PopAxisAlignedClip();
  target_->EndDraw();
  // The diamond spans x 50 ± 21 and y 20 to 62; its box's corners are outside the diamond itself.
  EXPECT_TRUE(Painted(*target_, 31, 23));
  EXPECT_TRUE(Painted(*target_, 68, 60));
  EXPECT_TRUE(Clear(*target_, 27, 40));
  EXPECT_TRUE(Clear(*target_, 50, 64));
}

TEST_F(Clipping, RoundedLayerLeavesItsCornersUntouched) {
  target_->PushLayer(*Geometry::RoundedRectangle({10, 10, 90, 90}, 20, 20));
  FillAll();
  target_->PopLayer();
  target_->EndDraw();
  // The corner arc is centred on (30, 30) with radius 20. This pixel is about 26 away, so it stays
  // clear, while (20, 20) is about 13 away and is painted.
  EXPECT_TRUE(Clear(*target_, 11, 11));
  EXPECT_TRUE(Clear(*target_, 88, 88));
  EXPECT_TRUE(Painted(*target_, 50, 11));
  EXPECT_TRUE(Painted(*target_, 11, 50));
  EXPECT_TRUE(Painted(*target_, 20, 20));
  EXPECT_TRUE(Clear(*target_, 50, 5));
}

TEST_F(Clipping, LayerUsesTheEvenOddRuleAndTheTransformAtPush) {
  auto ring = PathGeometry::Create();
  // Both squares run in the same direction, so a nonzero rule would fill the hole. Once moved by
  // 30, the ring spans 30 to 70 and its hole 40 to 60.
  for (float inset : {0.0f, 10.0f}) {
    ring->BeginFigure({inset, inset});
    ring->AddLine({40 - inset, inset});
    ring->AddLine({40 - inset, 40 - inset});
    ring->AddLine({inset, 40 - inset});
    ring->EndFigure(true);
  }
  ASSERT_TRUE(ring->Close());
  target_->SetTransform({1, 0, 0, 1, 30, 30});
  target_->PushLayer(*ring);
  target_->SetTransform({});
  FillAll();
  target_->PopLayer();
  target_->EndDraw();
  EXPECT_TRUE(Painted(*target_, 35, 50));
  EXPECT_TRUE(Clear(*target_, 50, 50));
  EXPECT_TRUE(Clear(*target_, 5, 5));
}

TEST_F(Clipping, ClearFillsTheClipWhateverTheTransform) {
  FillAll();
  target_->SetTransform({3, 0, 0, 3, 40, 40});
  target_->PushAxisAlignedClip({0, 0, 5, 5});
  target_->Clear({0, 0, 1, 0.5f});
  target_->PopAxisAlignedClip();
  target_->EndDraw();
  // The clip covers 40 to 55. Alpha 128 over opaque black shows that Clear replaces pixels instead
  // of blending, and (60, 60) keeps its black.
  EXPECT_EQ(target_->GetPixel(45, 45), (PixelValue{0, 0, 128, 128}));
  EXPECT_EQ(target_->GetPixel(60, 60), (PixelValue{0, 0, 0, 255}));
}

// What can still show, in the user space of the transform: the target inside the clips.
TEST(VisibleBounds, AreTheClipsOnTheTargetMappedBackThroughTheTransform) {
  auto target = MakeTarget(100, 80);
  // Outside a frame nothing can show, which is expressed as a right edge left of the left one.
  EXPECT_LT(target->GetVisibleBounds().right, target->GetVisibleBounds().left);
  ASSERT_TRUE(target->BeginDraw());
  const auto same = [](const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(target->GetVisibleBounds(), {0, 0, 100, 80}));
  target->PushAxisAlignedClip({10, 20, 500, 30});
  target->SetTransform({2, 0, 0, 2, -10, 0});
  // The clip is first cut to the target, giving x 10 to 100 and y 20 to 30. Undoing the transform
  // gives (10 + 10) / 2 = 10 and (100 + 10) / 2 = 55 across, 10 and 15 down.
  EXPECT_TRUE(same(target->GetVisibleBounds(), {10, 10, 55, 15}));
  // This matrix has no inverse to map the clip back with, so the bounds must be empty.
  target->SetTransform({0, 0, 0, 0, 0, 0});
  EXPECT_LT(target->GetVisibleBounds().right, target->GetVisibleBounds().left);
  target->SetTransform({});
  target->PopAxisAlignedClip();
  target->EndDraw();
}

}  // namespace
}  // namespace norvane::graphics::test
