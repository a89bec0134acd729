/*
 * Builds the solid, linear and radial paint sources as cairo patterns, each owned by a Brush
 * through its Impl. Both gradient factories check their points first, create the pattern, then add
 * the stops, and return null when a point is not finite or no stop is usable. Past the end stops,
 * a gradient carries on in its outermost colours.
 */
#include <algorithm>
#include <cmath>

#include "Internal.h"

namespace norvane::graphics {
namespace {

// Adds the stops with a finite position, clamped to 0..1; false when none is left.
bool AddStops(cairo_pattern_t* pattern, std::span<const GradientStop> stops) {
  bool any = false;
  for (const GradientStop& stop : stops) {
    // The test comes before the clamp because std::clamp would let a NaN through to cairo.
    if (!std::isfinite(stop.position)) continue;
    cairo_pattern_add_color_stop_rgba(pattern, std::clamp(double(stop.position), 0.0, 1.0), ColorChannel(stop.color.r),
                                      ColorChannel(stop.color.g), ColorChannel(stop.color.b),
                                      ColorChannel(stop.color.a));
    any = true;
  }
  return any;
}

}  // namespace

Brush::Impl::~Impl() { cairo_pattern_destroy(pattern); }

Brush::Brush(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Brush::~Brush() = default;

std::shared_ptr<const Brush> Brush::Solid(const Color& color) {
  auto impl = std::make_unique<Impl>();
  impl->pattern = cairo_pattern_create_rgba(ColorChannel(color.r), ColorChannel(color.g), ColorChannel(color.b),
                                            ColorChannel(color.a));
  return Access::Make<Brush>(std::move(impl));
}

std::shared_ptr<const Brush> Brush::LinearGradient(Point start, Point end, std::span<const GradientStop> stops) {
  if (!IsFinite(start) || !IsFinite(end)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  // On this early return, impl goes out of scope and its destructor releases the pattern.
  if (!AddStops(impl->pattern, stops)) return nullptr;
  cairo_pattern_set_extend(impl->pattern, CAIRO_EXTEND_PAD);
  return Access::Make<Brush>(std::move(impl));
}

std::shared_ptr<const Brush> Brush::RadialGradient(Point center, Point originOffset, float radiusX, float radiusY,
                                                   std::span<const GradientStop> stops) {
  if (!IsFinite(center) || !IsFinite(originOffset)) return nullptr;
  // Subnormal radii are as unusable as zero ones: the pattern's matrix would overflow.
  if (!std::isnormal(radiusX) || !std::isnormal(radiusY) || radiusX < 0 || radiusY < 0) return nullptr;
  // The pattern works on the unit circle; its matrix squeezes the ellipse onto it.
  const double rx = radiusX;
  const double ry = radiusY;
  cairo_matrix_t toUnit;
  // Cairo applies a pattern's matrix from user space to pattern space. With center (100, 50) and
  // radii 20 and 10, the user point (120, 50) becomes (120/20 - 100/20, 50/10 - 50/10) = (1, 0),
  // on the unit circle.
  cairo_matrix_init(&toUnit, 1 / rx, 0, 0, 1 / ry, -center.x / rx, -center.y / ry);
  auto impl = std::make_unique<Impl>();
  // The inner circle is a point at originOffset, counted from the center, so it is scaled but not
  // shifted: an offset of (10, 0) with radiusX 20 lands at (0.5, 0).
  impl->pattern = cairo_pattern_create_radial(originOffset.x / rx, originOffset.y / ry, 0, 0, 0, 1);
  if (!AddStops(impl->pattern, stops)) return nullptr;
  cairo_pattern_set_matrix(impl->pattern, &toUnit);
  cairo_pattern_set_extend(impl->pattern, CAIRO_EXTEND_PAD);
  return Access::Make<Brush>(std::move(impl));
}

}  // namespace norvane::graphics
