// Seeds of graphics-picture: small PNGs of each kind, a PNG just past the budget, PNG headers declaring
// huge sides, and small SVG, BMP, GIF and icon files, fitting or declaring 20000 x 20000 pixels.

#include "PictureSamples.h"
#include "SeedWriter.h"

#include <cairo.h>

#include <string>

namespace {

using namespace norvane::graphics::samples;

std::string Of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A PNG of straight alpha, 8 bits a channel.
std::string ColourPng(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.9, 0.2, 0.1, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Of(PngOf(surface));
}

}  // namespace

int main(int argc, char** argv)
{
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"blank-4x4.png", Of(BlankPng(4, 4))},
        {"blank-300x100.png", Of(BlankPng(300, 100))},
        {"colour-16x8.png", ColourPng(16, 8)},
        {"blank-4097-square.png", Of(BlankPng(4097, 4097))},
        {"declares-20000-square.png", Of(PngDeclaring(20000, 20000))},
        {"declares-32767-square.png", Of(PngDeclaring(32767, 32767))},
        {"declares-40000x1.png", Of(PngDeclaring(40000, 1))},
        {"declares-0x0.png", Of(PngDeclaring(0, 0))},
        {"small.svg", Of(SvgDeclaring(4, 4))},
        {"declares-20000-square.svg", Of(SvgDeclaring(20000, 20000))},
        {"small-rle.bmp", Of(RleBmpDeclaring(4, 4))},
        {"declares-20000-square-rle.bmp", Of(RleBmpDeclaring(20000, 20000))},
        {"small.gif", Of(GifDeclaring(4, 4))},
        {"declares-20000-square.gif", Of(GifDeclaring(20000, 20000))},
        {"small.ico", Of(IcoDeclaring(4, 4))},
        {"declares-20000-square.ico", Of(IcoDeclaring(20000, 20000))},
    });
}
