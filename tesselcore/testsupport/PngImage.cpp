/*
 * Reads a PNG through cairo and compares its pixels with colours or with another image. At does
 * the decoding, and the counting functions are loops over it. Check IsRead before anything else,
 * since a file that fails to load leaves no surface.
 */
#include "tesselcore/testsupport/PngImage.h"

#include <cstdint>
#include <cstdlib>

namespace norvane::tessel::test {

bool Near(Rgb c, int r, int g, int b, int tolerance)
{
    // The bound is inclusive and applies to each channel alone: at tolerance 24, 100 matches 124
    // but not 125.
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

PngImage::PngImage(const std::filesystem::path& file) : surface_(cairo_image_surface_create_from_png(file.c_str()))
{
    // On failure cairo returns an error surface, not null; it is dropped here so that null alone
    // means unread.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
}

PngImage::~PngImage()
{
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

int PngImage::Width() const
{
    return cairo_image_surface_get_width(surface_);
}

int PngImage::Height() const
{
    return cairo_image_surface_get_height(surface_);
}

Rgb PngImage::At(int x, int y) const
{
    // Rows are stride bytes apart, which may exceed four times the width.
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    // In a format without alpha the top byte carries no meaning, so the pixel counts as opaque.
    const int alpha = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32 ? pixel >> 24 : 255;
    // Premultiplied channels over white.
    const auto over = [alpha](int channel) { return channel + 255 - alpha; };
    // Half-transparent red, stored as 128, 0, 0 at alpha 128, becomes 255, 127, 127.
    return {over(pixel >> 16 & 0xff), over(pixel >> 8 & 0xff), over(pixel & 0xff)};
}

int PngImage::InkIn(int left, int top, int right, int bottom) const
{
    int ink = 0;
    // The right and bottom edges are excluded.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb c = At(x, y);
            // The sum is tested, not each channel: pure blue (255) is ink, while 128, 128, 128
            // (384) is not.
            ink += c.r + c.g + c.b < 3 * 128 ? 1 : 0;
        }
    }
    return ink;
}

int PngImage::DifferingIn(int left, int top, int right, int bottom, Rgb colour, int tolerance) const
{
    int differing = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            differing += Near(At(x, y), colour.r, colour.g, colour.b, tolerance) ? 0 : 1;
        }
    }
    return differing;
}

int DifferingPixels(const PngImage& one, const PngImage& other, int tolerance)
{
    if (one.Width() != other.Width() || one.Height() != other.Height()) {
        return one.Width() * one.Height();
    }
    int differing = 0;
    for (int y = 0; y < one.Height(); ++y) {
        for (int x = 0; x < one.Width(); ++x) {
            const Rgb c = other.At(x, y);
            differing += Near(one.At(x, y), c.r, c.g, c.b, tolerance) ? 0 : 1;
        }
    }
    return differing;
}

}  // namespace norvane::tessel::test
