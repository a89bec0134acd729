#pragma once

#include <cairo.h>

namespace norvane::graphics {

// Coverage of a width by height rectangle blurred with a Gaussian of standard deviation sigma, sampled at
// `scale` pixels per unit. The mask reaches three deviations past each edge; origin is its top left corner
// in units, relative to the rectangle's.
struct ShadowMask {
  cairo_surface_t* surface = nullptr;
  double origin = 0;
  double scale = 1;
};

// The caller owns the surface; null when it cannot be made.
ShadowMask MakeShadowMask(double width, double height, double sigma, double scale);

}  // namespace norvane::graphics
