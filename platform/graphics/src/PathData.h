#pragma once

#include <vector>

#include "norvane/graphics/Types.h"

namespace norvane::graphics {

// One piece of a figure: a line to end, or a cubic Bézier curve through c1 and c2 to end.
struct Segment {
  bool cubic = false;
  Point c1;
  Point c2;
  Point end;
};

struct Figure {
  Point start;
  std::vector<Segment> segments;
  bool closed = false;
};

// Axis-aligned box in target pixels; empty when x0 >= x1 or y0 >= y1.
struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  bool IsEmpty() const { return !(x0 < x1 && y0 < y1); }
  Box Intersect(const Box& other) const;
  Box Unite(const Box& other) const;
};

bool IsFinite(Point point);
bool IsFinite(const Rect& rect);
bool HasNaN(const Rect& rect);

// A colour channel for cairo: clamped to 0..1, and 0 when it is not finite.
double ColorChannel(float value);

}  // namespace norvane::graphics
