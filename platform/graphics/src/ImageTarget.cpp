/*
 * Provides a render target whose pixels stay in a cairo image, to be read one at a time or saved
 * as PNG; presenting does nothing. Creation yields null when the device is unavailable or the size
 * is invalid.
 */
#include "norvane/graphics/ImageTarget.h"

#include "DeviceState.h"
#include "Internal.h"

namespace norvane::graphics {

ImageTarget::ImageTarget(PixelSize size) : RenderTarget(size) {}

std::unique_ptr<ImageTarget> ImageTarget::Create(PixelSize size) {
  if (!DeviceAvailable() || !IsValidTargetSize(size)) return nullptr;
  return std::unique_ptr<ImageTarget>(new ImageTarget(size));
}

void ImageTarget::Present(int, int, int, int) {}

PixelValue ImageTarget::GetPixel(int x, int y) const {
  cairo_surface_t* surface = Access::Surface(*this);
  // Cairo requires a flush before the pixel memory is read directly, so that pending drawing
  // reaches it.
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface)) {
    return {};
  }
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + std::size_t(y) * cairo_image_surface_get_stride(surface);
  const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(row)[x];
  // The word 0xFF102030 gives {0x10, 0x20, 0x30, 0xFF}.
  return {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word), std::uint8_t(word >> 24)};
}

bool ImageTarget::WritePng(const std::string& path) const {
  cairo_surface_t* surface = Access::Surface(*this);
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace norvane::graphics
