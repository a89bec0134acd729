#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Internal.h"

namespace norvane::graphics {
namespace {

// The largest side a cairo image can have.
constexpr int kLargestSide = 32767;

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What the loader's size-prepared signal saw.
struct SizeCheck {
  std::uint64_t budget = 0;
  PixelSize declared;
  bool known = false;
  bool refused = false;
};

// The bytes handed to the loader at a time until the header has been read.
constexpr std::size_t kProbePiece = 1024;

void CheckSize(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto& check = *static_cast<SizeCheck*>(data);
  check.declared = {width, height};
  check.known = true;
  if (width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
      std::uint64_t(width) * std::uint64_t(height) <= check.budget) {
    return;
  }
  check.refused = true;
  // A size of 0 makes the loader stop before it makes the pixel buffer.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The PNG loader alone ever sees the bytes, so that no other format's loader can be reached; the size
// is checked as soon as the header is read, before any pixel is.
GdkPixbuf* DecodePixbuf(std::span<const std::uint8_t> bytes, SizeCheck& check) {
  if (bytes.size() < sizeof kPngSignature ||
      !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
    return nullptr;
  }
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(CheckSize), &check);
  GError* error = nullptr;
  // Small pieces until the size is known: a loader given the rest at once would inflate all of it, even
  // after the refusal, which stops only its decoding.
  bool decoded = true;
  for (std::size_t offset = 0; decoded && offset < bytes.size();) {
    const std::size_t piece = check.known ? bytes.size() - offset : std::min(kProbePiece, bytes.size() - offset);
    decoded = gdk_pixbuf_loader_write(loader, bytes.data() + offset, piece, &error) && !check.refused;
    offset += piece;
  }
  if (error != nullptr) g_clear_error(&error);
  // A loader must be closed even after a failed write.
  decoded = gdk_pixbuf_loader_close(loader, decoded ? &error : nullptr) && decoded && !check.refused;
  if (error != nullptr) g_clear_error(&error);
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

std::uint8_t Premultiply(std::uint8_t channel, std::uint8_t alpha) {
  return std::uint8_t((unsigned(channel) * alpha + 127) / 255);
}

// Straight-alpha RGB(A) bytes into cairo's native-endian premultiplied ARGB words.
cairo_surface_t* ToSurface(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < (alpha ? 4 : 3) || width <= 0 || height <= 0 ||
      width > kLargestSide || height > kLargestSide) {
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const std::uint8_t* source = gdk_pixbuf_read_pixels(pixbuf);
  const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
  std::uint8_t* target = cairo_image_surface_get_data(surface);
  const int targetStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source + std::size_t(y) * sourceStride;
    auto* out = reinterpret_cast<std::uint32_t*>(target + std::size_t(y) * targetStride);
    for (int x = 0; x < width; ++x, in += channels) {
      const std::uint8_t a = alpha ? in[3] : 255;
      out[x] = std::uint32_t(a) << 24 | std::uint32_t(Premultiply(in[0], a)) << 16 |
               std::uint32_t(Premultiply(in[1], a)) << 8 | Premultiply(in[2], a);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

Bitmap::Impl::~Impl() { cairo_surface_destroy(surface); }

Bitmap::Bitmap(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Bitmap::~Bitmap() = default;

Bitmap::Decoding Bitmap::Decode(std::span<const std::uint8_t> bytes, std::uint64_t pixelBudget) {
  SizeCheck check;
  check.budget = pixelBudget;
  GdkPixbuf* pixbuf = DecodePixbuf(bytes, check);
  Decoding decoding{nullptr, check.declared, check.refused};
  if (pixbuf == nullptr) return decoding;
  cairo_surface_t* surface = ToSurface(pixbuf);
  g_object_unref(pixbuf);
  if (surface == nullptr) return decoding;
  auto impl = std::make_unique<Impl>();
  impl->surface = surface;
  decoding.bitmap = Access::Make<Bitmap>(std::move(impl));
  return decoding;
}

std::shared_ptr<const Bitmap> Bitmap::Load(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file.tellg();
  if (!file || size <= 0) return nullptr;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  file.seekg(0);
  // Stream reads turn read errors into a failed state rather than an exception.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
  return Decode(bytes).bitmap;
}

int Bitmap::Width() const { return cairo_image_surface_get_width(impl_->surface); }

int Bitmap::Height() const { return cairo_image_surface_get_height(impl_->surface); }

}  // namespace norvane::graphics
