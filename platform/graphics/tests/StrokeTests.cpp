/*
 * Checks how stroke styles shape a line: dashes, caps, joins, the miter limit and the defaults.
 * Polyline builds a closed path object from points, Stroked draws it on a fresh target, and the
 * tests measure runs of painted pixels, the ink's bounding box or single pixels along a corner's
 * bisector. Lengths in a style are relative to the stroke: dashes and their offset count in whole
 * widths, the miter limit in half widths.
 */
#include <cmath>

#include "Probe.h"
#include "norvane/graphics/PathGeometry.h"

namespace norvane::graphics::test {
namespace {

// Needs at least one point, since the first is read without a check. The flag decides whether the
// figure joins back to its start; the path itself is closed for building either way.
std::shared_ptr<PathGeometry> Polyline(std::initializer_list<Point> points, bool closed = false) {
  auto path = PathGeometry::Create();
  auto point = points.begin();
  path->BeginFigure(*point);
  for (++point; point != points.end(); ++point) path->AddLine(*point);
  path->EndFigure(closed);
  path->Close();
  return path;
}

std::unique_ptr<ImageTarget> Stroked(const Geometry& geometry, float width, const StrokeStyle& style, int size = 100) {
  auto target = MakeTarget(size, size);
  EXPECT_TRUE(target->BeginDraw());
  target->DrawGeometry(geometry, *SolidBrush(0, 0, 0), width, style);
  target->EndDraw();
  return target;
}

TEST(StrokeDashes, AreMultiplesOfTheStrokeWidth) {
  auto line = Polyline({{0, 10}, {100, 10}});
  StrokeStyle style;
  // A single entry serves for dash and gap alike: 4·2 = 8 painted, 8 blank, and the next dash
  // starts at 16.
  style.dashes = {4};
  auto target = Stroked(*line, 2, style);
  EXPECT_EQ(PaintedRun(*target, 0, 10), 8);
  EXPECT_TRUE(Clear(*target, 12, 10));
  EXPECT_EQ(PaintedRun(*target, 16, 10), 8);

  style.dashes = {1, 2};
  // The offset is scaled as well: 0.5·4 = 2, so 2 units remain of the first dash. The gap then
  // runs to 10 and the next dash from 10 to 14.
  style.dashOffset = 0.5;
  target = Stroked(*line, 4, style);
  // Dash 4, gap 8, the pattern entered 2 units in.
  EXPECT_EQ(PaintedRun(*target, 0, 10), 2);
  EXPECT_TRUE(Clear(*target, 6, 10));
  EXPECT_EQ(PaintedRun(*target, 10, 10), 4);
  EXPECT_TRUE(Clear(*target, 15, 10));
}

TEST(StrokeDashes, UnusableListsStrokeSolid) {
  auto line = Polyline({{0, 10}, {100, 10}});
  // Empty, negative and all-zero lists are ignored and do not suppress the stroke: the run covers
  // the whole row of 100 pixels.
  for (const std::vector<float>& dashes : {std::vector<float>{}, {-1, 2}, {0, 0}, {0}}) {
    StrokeStyle style;
    style.dashes = dashes;
    auto target = Stroked(*line, 2, style);
    EXPECT_EQ(PaintedRun(*target, 0, 10), 100) << dashes.size();
  }
}

TEST(StrokeCaps, ExtendPastTheEndsAsTheirShapeSays) {
  auto line = Polyline({{20, 50}, {80, 50}});
  StrokeStyle style;
  auto flat = Stroked(*line, 10, style);
  // A flat cap ends exactly at 20 and 80, so the last painted column is 79. The other two caps
  // reach half the width, 5 units, further to 15.
  EXPECT_EQ(FindInk(*flat).left, 20);
  EXPECT_EQ(FindInk(*flat).right, 79);
  style.cap = CapStyle::square;
  auto square = Stroked(*line, 10, style);
  EXPECT_EQ(FindInk(*square).left, 15);
  // This pixel is the corner of the square cap, which a round cap leaves blank; it is what tells
  // the two apart.
  EXPECT_TRUE(Painted(*square, 15, 45));
  style.cap = CapStyle::round;
  auto round = Stroked(*line, 10, style);
  EXPECT_EQ(FindInk(*round).left, 15);
  EXPECT_TRUE(Clear(*round, 15, 45));
}

// Three points in drawing order. The two legs meet at the vertex, whose join is under test.
struct Corner {
  Point from;
  Point vertex;
  Point to;
};

// Whether the pixel at the given distance from the vertex, along the corner's outside bisector, is painted.
bool PaintedAlong(const ImageTarget& target, const Corner& c, float distance) {
  auto unit = [](float x, float y) {
    const float length = std::hypot(x, y);
    return Point{x / length, y / length};
  };
  // Both unit vectors point away from the vertex, so their sum points into the angle and
  // subtracting it leads outwards. The legs must not lie in one line, as the sum would then be
  // zero and have no direction.
  const Point in = unit(c.from.x - c.vertex.x, c.from.y - c.vertex.y);
  const Point out = unit(c.to.x - c.vertex.x, c.to.y - c.vertex.y);
  const Point inside = unit(in.x + out.x, in.y + out.y);
  return Painted(target, int(std::floor(c.vertex.x - inside.x * distance)),
                 int(std::floor(c.vertex.y - inside.y * distance)));
}

// Legs 50 long and 15 apart at their ends: 1 / sin(half the angle) is about 3.48, so a stroke 10 wide
// mitres 17.4 units past the vertex. The bisector runs along the pixel centres of row 50.
const Corner kSharp{{10, 35.5}, {60, 50.5}, {10, 65.5}};

TEST(StrokeMiter, SharpCornerIsCutAtTheLimitInHalfWidths) {
  auto path = Polyline({kSharp.from, kSharp.vertex, kSharp.to});
  StrokeStyle style;
  style.miterLimit = 2;
  auto cut = Stroked(*path, 10, style);
  // Half width 5 times the limit 2: cut 10 units past the vertex, where cairo alone would bevel.
  EXPECT_TRUE(PaintedAlong(*cut, kSharp, 8));
  EXPECT_TRUE(Clear(*cut, 72, 50));

  style.miterLimit = 10;
  // The limit 10 is above the 3.48 needed, so the whole miter stands: it ends at 60 + 17.4 = 77.4.
  // The probe at 12 lies beyond the earlier cut at 10, and column 79 is past the tip.
  auto full = Stroked(*path, 10, style);
  EXPECT_TRUE(PaintedAlong(*full, kSharp, 12));
  EXPECT_TRUE(Clear(*full, 79, 50));

  style.join = LineJoin::bevel;
  auto bevel = Stroked(*path, 10, style);
  // The bevel's edge is only about 1.4 units past the vertex, so the probe is the vertex itself
  // and column 63 is already blank.
  EXPECT_TRUE(PaintedAlong(*bevel, kSharp, 0));
  EXPECT_TRUE(Clear(*bevel, 63, 50));

  style.join = LineJoin::round;
  auto round = Stroked(*path, 10, style);
  // A round join is a disc of radius 5 about the vertex, reaching to 65: 4 units out is inside,
  // column 66 outside.
  EXPECT_TRUE(PaintedAlong(*round, kSharp, 4));
  EXPECT_TRUE(Clear(*round, 66, 50));
}

TEST(StrokeMiter, RightAngleKeepsItsWholeMiterWithinTheLimit) {
  const Corner corner{{20, 80}, {20, 20}, {80, 20}};
  auto path = Polyline({corner.from, corner.vertex, corner.to});
  StrokeStyle style;
  style.miterLimit = 1.5;
  auto target = Stroked(*path, 10, style);
  // The miter's tip is at (15, 15), so this pixel is fully covered only if nothing was cut off.
  EXPECT_EQ(target->GetPixel(15, 15).a, 255);
  // √2 half widths are needed; a limit of 1.2 cuts the corner 6 units out along the bisector.
  style.miterLimit = 1.2f;
  target = Stroked(*path, 10, style);
  EXPECT_TRUE(PaintedAlong(*target, corner, 5));
  // The tip is 7.07 units from the vertex and the cut is at 6, which removes all but a small part
  // of this pixel.
  EXPECT_LT(target->GetPixel(15, 15).a, 64);
}

TEST(StrokeMiter, CornerInADashGapGetsNoMiter) {
  auto path = Polyline({kSharp.from, kSharp.vertex, kSharp.to});
  // A leg is about 52.2 long. The first pattern's dash ends 2 units before the vertex and its gap
  // of 10·6 = 60 swallows the corner and the second leg, so no join may appear.
  const float leg = std::hypot(50.0f, 15.0f);
  StrokeStyle style;
  style.miterLimit = 3;
  // Width 6: cut 9 units out; the probe 5 units out lies past the bevel, on the cut miter only.
  style.dashes = {(leg - 2) / 6, 10};
  auto target = Stroked(*path, 6, style);
  EXPECT_FALSE(PaintedAlong(*target, kSharp, 5));
  // Now the dash runs 5 units past the vertex, so the corner is really stroked and gets its cut
  // miter.
  style.dashes = {(leg + 5) / 6, 1};
  target = Stroked(*path, 6, style);
  EXPECT_TRUE(PaintedAlong(*target, kSharp, 5));
}

TEST(StrokeMiter, ClosedFigureJoinsAtItsStart) {
  const Corner corner{{90, 35.5}, {40, 50.5}, {90, 65.5}};
  // Starts at the vertex, so the corner is made only by the closing segment meeting the first one.
  // An open figure would have two line ends there.
  auto path = Polyline({corner.vertex, corner.to, corner.from}, true);
  StrokeStyle style;
  style.miterLimit = 2;
  auto target = Stroked(*path, 10, style);
  EXPECT_TRUE(PaintedAlong(*target, corner, 8));
  // The corner points left and is cut at 40 − 10 = 30; an uncut miter would reach about 22.6 and
  // cover this pixel.
  EXPECT_TRUE(Clear(*target, 27, 50));
}

TEST(StrokeStyleDefaults, DrawOneUnitBlackSolidLines) {
  auto target = MakeTarget(20, 20);
  ASSERT_TRUE(target->BeginDraw());
  // Centred on 10.5 with width 1, the line covers exactly row 10. That is why full alpha there and
  // blank rows on either side can be demanded without tolerance.
  target->DrawGeometry(*Polyline({{0, 10.5f}, {20, 10.5f}}), *SolidBrush(0, 0, 0), 1);
  target->EndDraw();
  EXPECT_EQ(target->GetPixel(5, 10), (PixelValue{0, 0, 0, 255}));
  EXPECT_EQ(target->GetPixel(5, 9), PixelValue{});
  EXPECT_EQ(target->GetPixel(5, 11), PixelValue{});
  EXPECT_EQ(PaintedRun(*target, 0, 10), 20);
}

}  // namespace
}  // namespace norvane::graphics::test
