#pragma once

#include <memory>

#include "norvane/graphics/Types.h"

namespace norvane::graphics {

// A shape recorded in user space; every fill, stroke or clip replays it under the transform in force then.
// Filling uses the even-odd rule and closes open figures.
class Geometry {
 public:
  // State defined inside the library.
  struct Impl;

  static std::shared_ptr<const Geometry> Rectangle(const Rect& rect);
  // Radii larger than half the width or height are reduced to it.
  static std::shared_ptr<const Geometry> RoundedRectangle(const Rect& rect, float radiusX, float radiusY);
  static std::shared_ptr<const Geometry> Ellipse(Point center, float radiusX, float radiusY);

  virtual ~Geometry();
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  // False while a path is still being built, after a misuse of its builder, and when a value was not finite
  // (a rectangle's sides may lie infinitely far; not a NaN): such a geometry draws nothing and clips
  // everything away.
  bool IsUsable() const;

 protected:
  explicit Geometry(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
