#pragma once

#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::graphics::samples {

// Small picture files for tests and fuzz seeds, among them files of a few bytes that declare sides far
// larger than any picture a page needs.

using Bytes = std::vector<std::uint8_t>;

// The PNG file of a surface, which it takes.
inline Bytes PngOf(cairo_surface_t* surface) {
  Bytes bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto& out = *static_cast<Bytes*>(closure);
        out.insert(out.end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A valid black PNG of one bit a pixel: a few kilobytes even for millions of pixels.
inline Bytes BlankPng(int width, int height) {
  return PngOf(cairo_image_surface_create(CAIRO_FORMAT_A1, width, height));
}

// A one-pixel PNG whose header declares the size instead: what follows the header is too short for it.
inline Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes bytes = BlankPng(1, 1);
  // The signature (8), then the header chunk: length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
  constexpr std::size_t kType = 12;
  for (int i = 0; i < 4; ++i) {
    bytes[kType + 4 + i] = std::uint8_t(width >> (24 - 8 * i));
    bytes[kType + 8 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(0, bytes.data() + kType, 17);
  for (int i = 0; i < 4; ++i) bytes[kType + 17 + i] = std::uint8_t(crc >> (24 - 8 * i));
  return bytes;
}

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes SvgDeclaring(int width, int height) {
  return Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
              std::to_string(height) + "\"/>");
}

inline void PutLittleEndian(Bytes& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// The 40-byte header of a Windows bitmap, as a BMP file and an icon entry hold it.
inline void PutBitmapInfo(Bytes& bytes, std::int32_t width, std::int32_t height, int bits, int compression) {
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, std::uint32_t(width), 4);
  PutLittleEndian(bytes, std::uint32_t(height), 4);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, bits, 2);
  PutLittleEndian(bytes, compression, 4);
  for (int i = 0; i < 5; ++i) PutLittleEndian(bytes, i == 3 ? 1 : 0, 4);
}

// An 8-bit run-length encoded BMP of one palette colour whose pixel data ends at once.
inline Bytes RleBmpDeclaring(std::int32_t width, std::int32_t height) {
  Bytes bytes{'B', 'M'};
  // The file's size, filled in below; the pixel data's offset.
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 14 + 40 + 4, 4);
  PutBitmapInfo(bytes, width, height, 8, 1);
  PutLittleEndian(bytes, 0x00FFFFFF, 4);
  // End of line, end of bitmap.
  for (std::uint8_t b : {0, 0, 0, 1}) bytes.push_back(b);
  const auto size = std::uint32_t(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[2 + i] = std::uint8_t(size >> (8 * i));
  return bytes;
}

inline Bytes GifDeclaring(std::uint16_t width, std::uint16_t height) {
  Bytes bytes = Text("GIF89a");
  PutLittleEndian(bytes, width, 2);
  PutLittleEndian(bytes, height, 2);
  for (std::uint8_t b : {0, 0, 0, 0x2C, 0, 0, 0, 0}) bytes.push_back(b);
  PutLittleEndian(bytes, width, 2);
  PutLittleEndian(bytes, height, 2);
  for (std::uint8_t b : {0, 2, 2, 0x4C, 0x01, 0, 0x3B}) bytes.push_back(b);
  return bytes;
}

// An icon of one entry, a bitmap whose own header declares the size (twice the height: image and mask).
inline Bytes IcoDeclaring(std::int32_t width, std::int32_t height) {
  Bytes bytes;
  PutLittleEndian(bytes, 0, 2);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 1, 2);
  for (std::uint8_t b : {0, 0, 0, 0}) bytes.push_back(b);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 32, 2);
  PutLittleEndian(bytes, 48, 4);
  PutLittleEndian(bytes, 22, 4);
  PutBitmapInfo(bytes, width, 2 * height, 32, 0);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 0, 4);
  return bytes;
}

}  // namespace norvane::graphics::samples
