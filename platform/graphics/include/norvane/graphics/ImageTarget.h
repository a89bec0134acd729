#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "norvane/graphics/RenderTarget.h"

namespace norvane::graphics {

// Premultiplied pixel as stored.
struct PixelValue {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  bool operator==(const PixelValue&) const = default;
};

// Render target in memory, initially transparent black.
class ImageTarget final : public RenderTarget {
 public:
  // Null when the device is unavailable or the size is negative or too large.
  static std::unique_ptr<ImageTarget> Create(PixelSize size);

  // Transparent black outside the surface.
  PixelValue GetPixel(int x, int y) const;
  bool WritePng(const std::string& path) const;

 private:
  explicit ImageTarget(PixelSize size);
  void Present(int x, int y, int width, int height) override;
};

}  // namespace norvane::graphics
