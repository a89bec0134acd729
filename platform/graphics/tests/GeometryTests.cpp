/*
 * Checks how geometries turn into pixels: fill rule, transforms, arcs, curves, basic shapes and
 * misuse of the path builder. The fixture opens a frame on a 100 by 100 target before each of its
 * tests; a test builds a shape, draws it with Fill or Stroke and calls Drawn to end the frame and
 * get the target for probing. Paths are built in a fixed order, BeginFigure, segments, EndFigure
 * and finally Close, and the last test breaks that order in several ways.
 */
#include <cmath>
#include <numbers>

#include "Probe.h"
#include "norvane/graphics/PathGeometry.h"

namespace norvane::graphics::test {
namespace {

class GeometryDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = MakeTarget(100, 100);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws without a
    // frame.
    ASSERT_TRUE(target_->BeginDraw());
  }
  void Fill(const Geometry& geometry) { target_->FillGeometry(geometry, *black_); }
  void Stroke(const Geometry& geometry, float width = 2) { target_->DrawGeometry(geometry, *black_, width); }
  // Ends the frame, so it comes after the last drawing call. The reference points into target_ and
  // dies when target_ is replaced.
  const ImageTarget& Drawn() {
    target_->EndDraw();
    return *target_;
  }

  std::unique_ptr<ImageTarget> target_;
  // Opaque, because the probes look at alpha and not at colour.
  std::shared_ptr<const Brush> black_ = SolidBrush(0, 0, 0);
};

TEST_F(GeometryDrawing, FillsByTheEvenOddRuleAndClosesOpenFigures) {
  auto path = PathGeometry::Create();
  path->BeginFigure({10, 10});
  path->AddLine({90, 10});
  path->AddLine({90, 90});
  path->AddLine({10, 90});
  // Left open, so the left edge is missing; filling closes it all the same, which the probe at
  // (20, 50) beside that edge shows.
  path->EndFigure(false);
  // The inner square winds the same way; only the even-odd rule leaves it empty.
  path->BeginFigure({30, 30});
  path->AddLine({70, 30});
  path->AddLine({70, 70});
  path->AddLine({30, 70});
  path->EndFigure(true);
  ASSERT_TRUE(path->Close());
  Fill(*path);
  const auto& target = Drawn();
  EXPECT_TRUE(Painted(target, 20, 50));
  EXPECT_TRUE(Painted(target, 50, 80));
  EXPECT_TRUE(Clear(target, 50, 50));
  EXPECT_TRUE(Clear(target, 95, 95));
}

TEST_F(GeometryDrawing, ReplaysUnderTheTransformInForceWhenDrawn) {
  auto square = Geometry::Rectangle({0, 0, 10, 10});
  // One geometry is drawn under two matrices. The first moves it to x 50 to 60, so its own place
  // at (5, 5) stays clear.
  target_->SetTransform({1, 0, 0, 1, 50, 0});
  Fill(*square);
  // Scales by 2 and 3 and moves down 50: the square covers x 0 to 20 and y 50 to 80. (18, 78) is
  // just inside, (22, 78) and (18, 82) just outside.
  target_->SetTransform({2, 0, 0, 3, 0, 50});
  Fill(*square);
  const auto& target = Drawn();
  EXPECT_TRUE(Painted(target, 55, 5));
  EXPECT_TRUE(Clear(target, 5, 5));
  EXPECT_TRUE(Painted(target, 18, 78));
  EXPECT_TRUE(Clear(target, 22, 78));
  EXPECT_TRUE(Clear(target, 18, 82));
}

TEST_F(GeometryDrawing, ArcWhoseEndsCoincideAddsNothing) {
  auto path = PathGeometry::Create();
  path->BeginFigure({50, 20});
  // Asking for the large arc must not yield a full circle when the end equals the current point.
  path->AddArc({{50, 20}, 30, 30, 0, SweepDirection::clockwise, ArcSize::large});
  path->AddLine({50, 80});
  path->EndFigure(false);
  ASSERT_TRUE(path->Close());
  Stroke(*path);
  const auto& target = Drawn();
  EXPECT_TRUE(Painted(target, 50, 50));
  EXPECT_EQ(FindInk(target).left, 49);
  EXPECT_EQ(FindInk(target).right, 50);
}

TEST_F(GeometryDrawing, ArcsFollowSweepAndSize) {
  const float r = 30;
  const Point center{50, 50};
  // Runs from (80, 50) to (50, 20). Two circles of radius 30 pass through both points; sweep and
  // size together choose the circle and the way round it.
  auto quarter = [&](SweepDirection sweep, ArcSize size) {
    auto path = PathGeometry::Create();
    path->BeginFigure({center.x + r, center.y});
    path->AddArc({{center.x, center.y - r}, r, r, 0, sweep, size});
    path->EndFigure(false);
    path->Close();
    return path;
  };
  // Offset of the circle's point at 45 degrees: 30·0.7071 = 21.2, rounded to 21, so the upper
  // right probe is (71, 29).
  const int d = int(std::lround(r * std::numbers::sqrt2 / 2));
  {
    // Counter-clockwise on screen from the point at angle 0 to the point above the centre: the upper right.
    Stroke(*quarter(SweepDirection::counterClockwise, ArcSize::small));
    const auto& target = Drawn();
    EXPECT_TRUE(Painted(target, 50 + d, 50 - d));
    EXPECT_TRUE(Clear(target, 50 + d, 50 + d));
    EXPECT_TRUE(Clear(target, 50 - d, 50 - d));
  }
  // Drawn has ended the first frame, and the first arc's ink would spoil the checks below, so the
  // second arc gets a new target.
  target_ = MakeTarget(100, 100);
  ASSERT_TRUE(target_->BeginDraw());
  {
    // Clockwise the long way round the same centre: through the bottom and the left.
    Stroke(*quarter(SweepDirection::clockwise, ArcSize::large));
    const auto& target = Drawn();
    EXPECT_TRUE(Painted(target, 50, 80));
    EXPECT_TRUE(Painted(target, 20, 50));
    EXPECT_TRUE(Clear(target, 50 + d, 50 - d));
  }
}

TEST_F(GeometryDrawing, ArcRadiiGrowToReachTheEndAndZeroRadiusIsALine) {
  auto path = PathGeometry::Create();
  path->BeginFigure({10, 50});
  // The chord is 40 long and needs a radius of at least 20, so the given 5 is scaled up to that.
  path->AddArc({{50, 50}, 5, 5, 0, SweepDirection::clockwise, ArcSize::small});
  // One zero radius is enough to make the segment a straight line from (50, 50) to (90, 50).
  path->AddArc({{90, 50}, 0, 10});
  path->EndFigure(false);
  ASSERT_TRUE(path->Close());
  Stroke(*path);
  const auto& target = Drawn();
  // A half circle of radius 20 over the chord, bulging up on a clockwise sweep.
  EXPECT_TRUE(Painted(target, 30, 30));
  EXPECT_TRUE(Clear(target, 30, 70));
  EXPECT_TRUE(Painted(target, 70, 50));
  EXPECT_TRUE(Clear(target, 70, 45));
}

TEST_F(GeometryDrawing, BezierPassesThroughItsMidpoint) {
  auto path = PathGeometry::Create();
  path->BeginFigure({10, 80});
  path->AddBezier({10, 20}, {90, 20}, {90, 80});
  path->EndFigure(false);
  ASSERT_TRUE(path->Close());
  Stroke(*path);
  const auto& target = Drawn();
  // At t = 1/2: (10 + 3·10 + 3·90 + 90) / 8 = 50 and (80 + 3·20 + 3·20 + 80) / 8 = 35.
  EXPECT_TRUE(Painted(target, 50, 35));
  // Lies between the curve and its open end: stroking must not fill the inside.
  EXPECT_TRUE(Clear(target, 50, 45));
}

TEST_F(GeometryDrawing, BasicShapes) {
  // Spans 5 to 45 by 15 to 35. (6, 16) is within that box but outside the ellipse.
  Fill(*Geometry::Ellipse({25, 25}, 20, 10));
  // (70, 51) sits on the straight part of the top edge, while (51, 51) is cut off: it is about 19
  // from the corner's centre (65, 65), more than the radius 15.
  Fill(*Geometry::RoundedRectangle({50, 50, 90, 90}, 15, 15));
  const auto& target = Drawn();
  EXPECT_TRUE(Painted(target, 25, 25));
  EXPECT_TRUE(Painted(target, 43, 25));
  EXPECT_TRUE(Clear(target, 25, 38));
  EXPECT_TRUE(Clear(target, 6, 16));
  EXPECT_TRUE(Painted(target, 70, 51));
  EXPECT_TRUE(Painted(target, 70, 70));
  EXPECT_TRUE(Clear(target, 51, 51));
  EXPECT_TRUE(Clear(target, 89, 89));
}

TEST(PathGeometryBuilding, MisuseMakesThePathUnusable) {
  auto unfinished = PathGeometry::Create();
  unfinished->BeginFigure({0, 0});
  unfinished->AddLine({10, 10});
  // The figure is still open, so the path is not usable and Close fails.
  EXPECT_FALSE(unfinished->IsUsable());
  EXPECT_FALSE(unfinished->Close());

  auto strayLine = PathGeometry::Create();
  strayLine->AddLine({10, 10});
  EXPECT_FALSE(strayLine->Close());

  auto nested = PathGeometry::Create();
  nested->BeginFigure({0, 0});
  // A second BeginFigure without an EndFigure between them spoils the path; the later EndFigure
  // does not mend it.
  nested->BeginFigure({5, 5});
  nested->EndFigure(true);
  EXPECT_FALSE(nested->Close());

  auto good = PathGeometry::Create();
  good->BeginFigure({0, 0});
  good->AddLine({10, 0});
  good->AddLine({10, 10});
  good->EndFigure(true);
  EXPECT_TRUE(good->Close());
  // Close succeeds once only. After the repeated call the path counts as unusable, although the
  // first one had succeeded.
  EXPECT_FALSE(good->Close());
  EXPECT_FALSE(good->IsUsable());

  auto target = MakeTarget(20, 20);
  ASSERT_TRUE(target->BeginDraw());
  // Drawing an unusable path is allowed and leaves no ink at all, checked with threshold 1.
  target->FillGeometry(*unfinished, *SolidBrush(0, 0, 0));
  target->FillGeometry(*strayLine, *SolidBrush(0, 0, 0));
  target->EndDraw();
  EXPECT_TRUE(FindInk(*target, 1).Empty());
}

}  // namespace
}  // namespace norvane::graphics::test
