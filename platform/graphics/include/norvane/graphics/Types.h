#pragma once

namespace norvane::graphics {

// Straight-alpha colour, each channel from 0 to 1.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
};

struct Point {
  float x = 0;
  float y = 0;
};

// Rectangle given by its edges, in the user space of the transform in force.
struct Rect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
};

struct PixelSize {
  int width = 0;
  int height = 0;

  bool operator==(const PixelSize&) const = default;
};

// Affine map of user space to the target: (x, y) goes to (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy).
struct Matrix {
  float m11 = 1;
  float m12 = 0;
  float m21 = 0;
  float m22 = 1;
  float dx = 0;
  float dy = 0;

  // A transform draws only when it is finite and invertible; any other one skips drawing.
  bool IsInvertible() const;
  Point Map(Point point) const;

  bool operator==(const Matrix&) const = default;
};

}  // namespace norvane::graphics
