#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "norvane/graphics/Brush.h"
#include "norvane/graphics/ImageTarget.h"

namespace norvane::graphics::test {

inline std::unique_ptr<ImageTarget> MakeTarget(int width, int height) {
  auto target = ImageTarget::Create({width, height});
  EXPECT_NE(target, nullptr);
  return target;
}

inline std::shared_ptr<const Brush> SolidBrush(float r, float g, float b, float a = 1) {
  return Brush::Solid({r, g, b, a});
}

inline bool Painted(const ImageTarget& target, int x, int y) { return target.GetPixel(x, y).a > 200; }

inline bool Clear(const ImageTarget& target, int x, int y) { return target.GetPixel(x, y).a < 30; }

// Bounding box of the pixels whose alpha passes the threshold; empty (right < left) when none does.
struct InkBox {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool Empty() const { return right < left; }
};

inline InkBox FindInk(const ImageTarget& target, int threshold = 100) {
  InkBox box{1 << 30, 1 << 30, -1, -1};
  const PixelSize size = target.GetPixelSize();
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      if (target.GetPixel(x, y).a < threshold) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  if (box.right < 0) return {};
  return box;
}

// Length of the run of painted pixels along row y starting at x.
inline int PaintedRun(const ImageTarget& target, int x, int y) {
  int length = 0;
  while (Painted(target, x + length, y)) ++length;
  return length;
}

}  // namespace norvane::graphics::test
