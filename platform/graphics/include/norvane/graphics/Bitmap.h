#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "norvane/graphics/Types.h"

namespace norvane::graphics {

// Decoded picture in premultiplied 32-bit pixels, ready to draw on any target. Only PNG files are
// decoded, and only after their header has shown that the picture fits the caller's pixel budget.
class Bitmap {
 public:
  // State defined inside the library.
  struct Impl;

  // The pixels a picture may have unless the caller allows fewer: 4096 x 4096.
  static constexpr std::uint64_t kPixelBudget = std::uint64_t(4096) * 4096;

  // The picture, or null with what is known of why there is none.
  struct Decoding {
    std::shared_ptr<const Bitmap> bitmap;
    // The size the header declares; 0 by 0 when no PNG header was read.
    PixelSize declared;
    // The declared size passes the budget, or a side passes the 32767 pixels a picture can have: the
    // picture was refused before any of its pixels was decoded.
    bool overBudget = false;
  };

  // Null (not over budget) when the bytes are no PNG picture or a damaged one.
  static Decoding Decode(std::span<const std::uint8_t> bytes, std::uint64_t pixelBudget = kPixelBudget);
  // Null when the file cannot be read or decoded within the default budget.
  static std::shared_ptr<const Bitmap> Load(const std::string& path);

  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int Width() const;
  int Height() const;

 private:
  explicit Bitmap(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend struct Access;
};

}  // namespace norvane::graphics
