#pragma once

#include <memory>
#include <span>

#include "norvane/graphics/Types.h"

namespace norvane::graphics {

struct GradientStop {
  float position = 0;
  Color color;
};

// Paint for fills, strokes and text: a solid colour or a gradient, in the user space of the transform
// in force when it is used. Gradients interpolate in gamma-encoded colour and clamp past their ends.
class Brush {
 public:
  // State defined inside the library.
  struct Impl;

  static std::shared_ptr<const Brush> Solid(const Color& color);
  // From start to end. Null without stops or with a non-finite point.
  static std::shared_ptr<const Brush> LinearGradient(Point start, Point end, std::span<const GradientStop> stops);
  // Position 0 at center + originOffset, 1 on the ellipse around center with the two radii. Null without stops,
  // with a radius that is not positive, or with a non-finite value.
  static std::shared_ptr<const Brush> RadialGradient(Point center, Point originOffset, float radiusX, float radiusY,
                                                     std::span<const GradientStop> stops);

  ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

 private:
  explicit Brush(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
