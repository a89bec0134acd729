#pragma once

#include <memory>

#include "norvane/graphics/Geometry.h"

namespace norvane::graphics {

// Clockwise is the direction of growing angles on a screen whose y axis points down.
enum class SweepDirection { counterClockwise, clockwise };

enum class ArcSize { small, large };

// Elliptic arc from the current point to point; rotation turns the ellipse's x axis, in degrees.
struct ArcSegment {
  Point point;
  float radiusX = 0;
  float radiusY = 0;
  float rotation = 0;
  SweepDirection sweep = SweepDirection::clockwise;
  ArcSize size = ArcSize::small;
};

// A geometry built figure by figure. It is usable once Close has been called; until then, and after any
// call out of order (a segment outside a figure, a figure inside a figure, anything after Close), it draws
// nothing.
class PathGeometry final : public Geometry {
 public:
  static std::shared_ptr<PathGeometry> Create();

  void BeginFigure(Point start);
  void AddLine(Point point);
  void AddBezier(Point control1, Point control2, Point end);
  // An arc whose end is the current point adds nothing; one with a zero radius is a straight line.
  // Radii too small to join the two points grow just enough to do so.
  void AddArc(const ArcSegment& arc);
  void EndFigure(bool closed);
  // Ends the building; false when the path is not usable.
  bool Close();

 private:
  PathGeometry();
};

}  // namespace norvane::graphics
