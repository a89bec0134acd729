#include "ShadowMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace norvane::graphics {
namespace {

// Larger masks are sampled more coarsely; a blur that wide shows no detail.
constexpr double kLargestMaskSide = 4096;

// Blurred coverage of [0, length] at the pixel centres of one axis. The blur of a box is the difference
// of two error functions, so the mask needs no convolution.
std::vector<double> Profile(int pixels, double length, double sigma, double origin, double scale) {
  std::vector<double> profile(pixels);
  const double k = 1 / (sigma * std::sqrt(2.0));
  for (int i = 0; i < pixels; ++i) {
    const double u = (i + 0.5) / scale + origin;
    profile[i] = 0.5 * (std::erf(u * k) - std::erf((u - length) * k));
  }
  return profile;
}

}  // namespace

ShadowMask MakeShadowMask(double width, double height, double sigma, double scale) {
  ShadowMask mask;
  mask.origin = -3 * sigma;
  const double extentX = width + 6 * sigma;
  const double extentY = height + 6 * sigma;
  mask.scale = std::min(scale, kLargestMaskSide / std::max(extentX, extentY));
  const int pixelsX = std::max(1, int(std::ceil(extentX * mask.scale)));
  const int pixelsY = std::max(1, int(std::ceil(extentY * mask.scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pixelsX, pixelsY);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return mask;
  }
  const auto across = Profile(pixelsX, width, sigma, mask.origin, mask.scale);
  const auto down = Profile(pixelsY, height, sigma, mask.origin, mask.scale);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < pixelsY; ++y) {
    for (int x = 0; x < pixelsX; ++x) {
      data[std::size_t(y) * stride + x] = (unsigned char)std::lround(std::clamp(across[x] * down[y], 0.0, 1.0) * 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  mask.surface = surface;
  return mask;
}

}  // namespace norvane::graphics
