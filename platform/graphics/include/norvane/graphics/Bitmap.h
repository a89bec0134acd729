#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace norvane::graphics {

// Decoded picture in premultiplied 32-bit pixels, ready to draw on any target; the first frame of an
// animated file.
class Bitmap {
 public:
  // State defined inside the library.
  struct Impl;

  // Null when the bytes are no picture that can be decoded.
  static std::shared_ptr<const Bitmap> Decode(std::span<const std::uint8_t> bytes);
  // Null when the file cannot be read or decoded.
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
