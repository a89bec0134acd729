/*
 * Combines boxes, tests points and rectangles for finite numbers, and limits colour channels to
 * what cairo takes.
 */
#include "PathData.h"

#include <algorithm>
#include <cmath>

namespace norvane::graphics {

Box Box::Intersect(const Box& other) const {
  return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
}

Box Box::Unite(const Box& other) const {
  // An empty box is skipped, or a default one would stretch the union to the origin.
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

bool IsFinite(Point point) { return std::isfinite(point.x) && std::isfinite(point.y); }

bool IsFinite(const Rect& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) && std::isfinite(rect.bottom);
}

bool HasNaN(const Rect& rect) {
  return std::isnan(rect.left) || std::isnan(rect.top) || std::isnan(rect.right) || std::isnan(rect.bottom);
}

double ColorChannel(float value) { return std::isfinite(value) ? std::clamp(double(value), 0.0, 1.0) : 0.0; }

}  // namespace norvane::graphics
