#pragma once

#include <vector>

namespace norvane::graphics {

enum class CapStyle { flat, square, round };

enum class LineJoin { miter, bevel, round };

// How a stroke is drawn besides its width. A miter longer than miterLimit half widths is cut off at that
// distance from the corner. Dashes and their offset are multiples of the stroke width; an empty list, one
// with a negative entry, or one whose entries times the width are all zero strokes solid.
struct StrokeStyle {
  CapStyle cap = CapStyle::flat;
  LineJoin join = LineJoin::miter;
  float miterLimit = 10;
  std::vector<float> dashes;
  float dashOffset = 0;

  bool operator==(const StrokeStyle&) const = default;
};

}  // namespace norvane::graphics
