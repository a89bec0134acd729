/*
 * Turns rectangles, rounded rectangles, ellipses and hand-built paths into figures made of
 * straight and cubic segments. The fixed shapes are complete when their factory returns. A
 * PathGeometry starts in the building state and takes BeginFigure, then segments, then EndFigure,
 * repeated as needed, and finally Close. A call out of order or a non-finite coordinate sets a
 * failed flag that nothing clears, so callers can add segments unchecked and ask once at the end
 * through Close or IsUsable.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Internal.h"
#include "norvane/graphics/PathGeometry.h"

namespace norvane::graphics {
namespace {

// Control-point distance of a cubic Bézier curve that follows a quarter of a unit circle.
constexpr double kQuarterCircle = 0.5522847498307936;

Point Lerp(Point from, Point to, double t) {
  return {float(from.x + (to.x - from.x) * t), float(from.y + (to.y - from.y) * t)};
}

// A quarter ellipse from `from` to `to` around the corner point `corner`.
Segment Corner(Point from, Point corner, Point to) {
  // From (1, 0) around (1, 1) to (0, 1), the control points are (1, 0.5523) and (0.5523, 1).
  return {true, Lerp(from, corner, kQuarterCircle), Lerp(to, corner, kQuarterCircle), to};
}

std::unique_ptr<Geometry::Impl> Closed(Figure figure) {
  auto impl = std::make_unique<Geometry::Impl>();
  figure.closed = true;
  impl->figures.push_back(std::move(figure));
  return impl;
}

// Signed angle from u to v, at most half a turn either way; the vectors need not have unit length.
// From (1, 0) to (0, 1) it is +90 degrees, which looks clockwise with y pointing down.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Appends the elliptic arc as cubic curves of at most a quarter turn each, from the endpoint form through
// the centre form of the arc.
void AppendArc(std::vector<Segment>& segments, Point from, const ArcSegment& arc) {
  const Point to = arc.point;
  // Equal endpoints do not determine an ellipse, so such an arc adds nothing.
  if (from.x == to.x && from.y == to.y) return;
  double rx = std::fabs(arc.radiusX);
  double ry = std::fabs(arc.radiusY);
  if (rx == 0 || ry == 0) {
    segments.push_back({false, {}, {}, to});
    return;
  }
  const double phi = arc.rotation * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  // Half the chord, turned into the ellipse's own axes. Seen from the chord's midpoint, the
  // endpoints become (x1, y1) and (-x1, -y1).
  const double hx = (from.x - to.x) / 2.0;
  const double hy = (from.y - to.y) / 2.0;
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Above 1, the radii are too small to span the chord and are enlarged until they just do. From
  // (0, 0) to (10, 0) with both radii 4, lambda is 25/16, so the radii grow by 1.25 to 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const bool clockwise = arc.sweep == SweepDirection::clockwise;
  const bool large = arc.size == ArcSize::large;
  const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After such an enlargement the numerator is zero up to rounding; the max keeps a slightly
  // negative value out of the square root.
  double coefficient = std::sqrt(std::max(0.0, numerator / denominator));
  // Two ellipses pass through both endpoints, and the sign picks the centre. From (0, 0) to (10,
  // 0) with radii 10, a small clockwise arc keeps +1.732, which puts the centre at (5, 8.66) and
  // sweeps 60 degrees over the top.
  if (large == clockwise) coefficient = -coefficient;
  const double cx1 = coefficient * rx * y1 / ry;
  const double cy1 = -coefficient * ry * x1 / rx;
  const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2.0;
  const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2.0;
  const double startAngle = VectorAngle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double sweep = VectorAngle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // VectorAngle gives the shorter way round; a full turn is taken off or added when that runs
  // against the wanted direction, so +90 degrees counter-clockwise becomes -270.
  if (!clockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
  if (clockwise && sweep < 0) sweep += 2 * std::numbers::pi;

  // The small tolerance keeps rounding from adding a piece when the sweep is a whole number of
  // quarters: 270 degrees gives 3, not 4. The minimum of 1 protects the division below.
  const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / pieces;
  // For a quarter turn this is 4/3 * tan(22.5 degrees) = 0.5523, the value of kQuarterCircle. It
  // is negative for a counter-clockwise step, so the handles point along the direction of travel.
  const double handle = 4.0 / 3.0 * std::tan(step / 4);
  auto pointAt = [&](double angle, double scale, double along) {
    // Point of the ellipse at angle, moved by `along` times its derivative.
    const double ex = rx * (std::cos(angle) - along * std::sin(angle) * scale);
    const double ey = ry * (std::sin(angle) + along * std::cos(angle) * scale);
    return Point{float(cosPhi * ex - sinPhi * ey + cx), float(sinPhi * ex + cosPhi * ey + cy)};
  };
  for (int i = 0; i < pieces; ++i) {
    const double a0 = startAngle + step * i;
    const double a1 = a0 + step;
    // The last piece ends on the exact endpoint, not a computed one, so rounding leaves no gap
    // before the next segment, which starts at arc.point.
    const Point end = i + 1 == pieces ? to : pointAt(a1, 0, 0);
    segments.push_back({true, pointAt(a0, handle, 1), pointAt(a1, handle, -1), end});
  }
}

}  // namespace

Geometry::Geometry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Geometry::~Geometry() = default;

bool Geometry::IsUsable() const { return !impl_->building && !impl_->failed; }

std::shared_ptr<const Geometry> Geometry::Rectangle(const Rect& rect) {
  Figure figure{{rect.left, rect.top},
                {{false, {}, {}, {rect.right, rect.top}},
                 {false, {}, {}, {rect.right, rect.bottom}},
                 {false, {}, {}, {rect.left, rect.bottom}}}};
  auto impl = Closed(std::move(figure));
  // The box is put in order here while the figure keeps the corners as given.
  impl->rectangle = Box{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                        std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
  // Infinite sides are accepted here, unlike in the other shapes; just NaN fails.
  impl->failed = HasNaN(rect);
  return Access::Make<Geometry>(std::move(impl));
}

std::shared_ptr<const Geometry> Geometry::RoundedRectangle(const Rect& rect, float radiusX, float radiusY) {
  const float l = std::min(rect.left, rect.right);
  const float r = std::max(rect.left, rect.right);
  const float t = std::min(rect.top, rect.bottom);
  const float b = std::max(rect.top, rect.bottom);
  // A radius reaches at most half the side: 8 on a side of 10 becomes 5, where the two corners
  // meet.
  const float rx = std::min(std::fabs(radiusX), (r - l) / 2);
  const float ry = std::min(std::fabs(radiusY), (b - t) / 2);
  const bool finiteRadii = std::isfinite(radiusX) && std::isfinite(radiusY);
  const bool finite = IsFinite(rect) && finiteRadii;
  // Without a positive radius on both axes there are no corners to round. A NaN side or a
  // non-finite radius does not leave here but goes on and is marked failed below.
  if (!(rx > 0 && ry > 0) && finiteRadii && !HasNaN(rect)) return Rectangle({l, t, r, b});
  Figure figure{{l + rx, t}, {}};
  auto& s = figure.segments;
  s.push_back({false, {}, {}, {r - rx, t}});
  s.push_back(Corner({r - rx, t}, {r, t}, {r, t + ry}));
  s.push_back({false, {}, {}, {r, b - ry}});
  s.push_back(Corner({r, b - ry}, {r, b}, {r - rx, b}));
  s.push_back({false, {}, {}, {l + rx, b}});
  s.push_back(Corner({l + rx, b}, {l, b}, {l, b - ry}));
  s.push_back({false, {}, {}, {l, t + ry}});
  s.push_back(Corner({l, t + ry}, {l, t}, {l + rx, t}));
  auto impl = Closed(std::move(figure));
  impl->failed = !finite;
  return Access::Make<Geometry>(std::move(impl));
}

std::shared_ptr<const Geometry> Geometry::Ellipse(Point center, float radiusX, float radiusY) {
  const float rx = std::fabs(radiusX);
  const float ry = std::fabs(radiusY);
  const float x = center.x;
  const float y = center.y;
  // Four quarters starting at the rightmost point; each must begin where the one before ended,
  // because segments store no start point.
  Figure figure{{x + rx, y}, {}};
  auto& s = figure.segments;
  s.push_back(Corner({x + rx, y}, {x + rx, y + ry}, {x, y + ry}));
  s.push_back(Corner({x, y + ry}, {x - rx, y + ry}, {x - rx, y}));
  s.push_back(Corner({x - rx, y}, {x - rx, y - ry}, {x, y - ry}));
  s.push_back(Corner({x, y - ry}, {x + rx, y - ry}, {x + rx, y}));
  auto impl = Closed(std::move(figure));
  impl->failed = !IsFinite(center) || !std::isfinite(radiusX) || !std::isfinite(radiusY);
  return Access::Make<Geometry>(std::move(impl));
}

PathGeometry::PathGeometry() : Geometry(std::make_unique<Impl>()) { impl_->building = true; }

std::shared_ptr<PathGeometry> PathGeometry::Create() { return std::shared_ptr<PathGeometry>(new PathGeometry()); }

void PathGeometry::BeginFigure(Point start) {
  Impl& path = *impl_;
  if (!path.building || path.figureOpen) {
    path.failed = true;
    return;
  }
  // The point is recorded even when it is not finite; the failed flag keeps the path from becoming
  // usable.
  path.failed = path.failed || !IsFinite(start);
  path.figures.push_back({start, {}});
  path.figureOpen = true;
  path.current = start;
}

void PathGeometry::AddLine(Point point) {
  Impl& path = *impl_;
  if (!path.figureOpen) {
    path.failed = true;
    return;
  }
  path.failed = path.failed || !IsFinite(point);
  path.figures.back().segments.push_back({false, {}, {}, point});
  path.current = point;
}

void PathGeometry::AddBezier(Point control1, Point control2, Point end) {
  Impl& path = *impl_;
  if (!path.figureOpen) {
    path.failed = true;
    return;
  }
  path.failed = path.failed || !IsFinite(control1) || !IsFinite(control2) || !IsFinite(end);
  path.figures.back().segments.push_back({true, control1, control2, end});
  path.current = end;
}

void PathGeometry::AddArc(const ArcSegment& arc) {
  Impl& path = *impl_;
  if (!path.figureOpen) {
    path.failed = true;
    return;
  }
  // An earlier failure stops here too, because path.current may then be non-finite and AppendArc
  // calculates from it.
  if (!IsFinite(arc.point) || !std::isfinite(arc.radiusX) || !std::isfinite(arc.radiusY) ||
      !std::isfinite(arc.rotation) || path.failed) {
    path.failed = true;
    return;
  }
  AppendArc(path.figures.back().segments, path.current, arc);
  path.current = arc.point;
}

void PathGeometry::EndFigure(bool closed) {
  Impl& path = *impl_;
  if (!path.figureOpen) {
    path.failed = true;
    return;
  }
  path.figures.back().closed = closed;
  path.figureOpen = false;
}

bool PathGeometry::Close() {
  Impl& path = *impl_;
  // A second Close also counts as misuse and makes a path that was usable fail.
  if (!path.building || path.figureOpen) path.failed = true;
  path.building = false;
  return IsUsable();
}

}  // namespace norvane::graphics
