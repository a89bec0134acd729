#pragma once

#include <cairo.h>

#include <filesystem>

namespace norvane::tessel::test {

// A colour of 8-bit channels.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;

    bool operator==(const Rgb&) const = default;
};

// Whether each channel of c is within tolerance of r, g and b.
bool Near(Rgb c, int r, int g, int b, int tolerance = 24);

// A PNG file read back, its pixels composed over white.
class PngImage {
public:
    explicit PngImage(const std::filesystem::path& file);
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    bool IsRead() const { return surface_ != nullptr; }
    int Width() const;
    int Height() const;
    Rgb At(int x, int y) const;
    // The pixels of the rectangle darker than mid grey.
    int InkIn(int left, int top, int right, int bottom) const;
    // The pixels of the rectangle that differ from the colour by more than tolerance.
    int DifferingIn(int left, int top, int right, int bottom, Rgb colour, int tolerance = 24) const;

private:
    cairo_surface_t* surface_;
};

// The pixels where two images of one size differ by more than tolerance; every pixel when the sizes differ.
int DifferingPixels(const PngImage& one, const PngImage& other, int tolerance = 0);

}  // namespace norvane::tessel::test
