/*
 * Maps points through an affine matrix, taking them as row vectors, and tells whether that mapping
 * can be undone.
 */
#include "norvane/graphics/Types.h"

#include <cmath>
#include <initializer_list>

namespace norvane::graphics {

bool Matrix::IsInvertible() const {
  for (float value : {m11, m12, m21, m22, dx, dy}) {
    if (!std::isfinite(value)) return false;
  }
  const double determinant = double(m11) * m22 - double(m12) * m21;
  // A subnormal determinant fails as zero does.
  return std::isnormal(determinant);
}

Point Matrix::Map(Point point) const {
  return {point.x * m11 + point.y * m21 + dx, point.x * m12 + point.y * m22 + dy};
}

}  // namespace norvane::graphics
