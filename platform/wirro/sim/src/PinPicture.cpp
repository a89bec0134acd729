/*
 * Draws a short code as a small grey PNG and returns the bytes in a string. draw() paints two wavy
 * lines and then up to four characters with random offsets and shades; encodeGrey() reduces the
 * finished picture to four-bit greys and has libpng write them to memory. The random generator,
 * text factory and text format persist between draws, so a picture depends on the seed and on the
 * draws before it. An empty string reports failure.
 */
#include "wirro/sim/PinPicture.h"

#include <norvane/graphics/ImageTarget.h>
#include <norvane/graphics/PathGeometry.h>
#include <norvane/graphics/TextFactory.h>

#include <png.h>

#include <vector>

namespace wirro::sim {

namespace {

using namespace norvane::graphics;

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The output is already in memory. A null pointer here would make libpng use its own flush, which
// treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// Sixteen greys, packed two pixels a byte, keep the picture small: the digits carry no colour
// worth its bytes.
std::string encodeGrey(const ImageTarget& target) {
    // Rounds up so that an odd width keeps a byte for its last pixel: 5 pixels take 3 bytes.
    constexpr int rowBytes = (PinPicture::width + 1) / 2;
    std::vector<png_byte> pixels(static_cast<std::size_t>(rowBytes * PinPicture::height), 0);
    for (int y = 0; y < PinPicture::height; ++y) {
        for (int x = 0; x < PinPicture::width; ++x) {
            const PixelValue pixel = target.GetPixel(x, y);
            const int grey = (pixel.r * 30 + pixel.g * 59 + pixel.b * 11) / 100;
            // Scales 0..255 to 0..15, and the 127 rounds to the nearest level: 128 gives 2047 /
            // 255 = 8, where plain division would give 7.
            const int level = (grey * 15 + 127) / 255;
            // The left pixel of a pair goes in the high four bits, as PNG orders them. OR suffices
            // because the bytes start at zero and each pixel is visited once.
            pixels[static_cast<std::size_t>(y * rowBytes + x / 2)] |= static_cast<png_byte>(x % 2 ? level : level << 4);
        }
    }
    std::vector<png_bytep> rows;
    for (int y = 0; y < PinPicture::height; ++y) {
        rows.push_back(pixels.data() + y * rowBytes);
    }
    // Everything with a destructor exists before the setjmp that libpng's errors return to.
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // An error inside libpng jumps back here, so one branch frees both structs and drops the
    // partial output.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, PinPicture::width, PinPicture::height, 4, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps these pointers rather than copying the rows, so rows and pixels must stay alive
    // until the write is done.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

PinPicture::PinPicture(unsigned int seed) : m_random(seed) {}

PinPicture::~PinPicture() = default;

std::string PinPicture::draw(const std::string& code) {
    const std::unique_ptr<ImageTarget> target = ImageTarget::Create({width, height});
    if (!target) {
        return std::string();
    }
    // Built on the first draw and reused. m_format is set only here, together with the factory.
    if (!m_factory) {
        m_factory = std::make_unique<TextFactory>();
        m_format = m_factory->CreateTextFormat(L"DejaVu Sans Mono", nullptr, 700, FontStyle::normal, 22, "en-us");
        m_format->SetTextAlignment(TextAlignment::center);
        m_format->SetParagraphAlignment(ParagraphAlignment::center);
    }
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    std::uniform_real_distribution<float> shade(0.05f, 0.3f);
    target->BeginDraw();
    target->Clear(Color{1, 1, 1, 1});
    for (int stroke = 0; stroke < 2; ++stroke) {
        const std::shared_ptr<PathGeometry> path = PathGeometry::Create();
        path->BeginFigure({0, height / 2.0f + jitter(m_random) * 3});
        path->AddBezier({width / 3.0f, jitter(m_random) * 4 + height / 2.0f},
                        {2 * width / 3.0f, jitter(m_random) * 4 + height / 2.0f},
                        {float(width), height / 2.0f + jitter(m_random) * 3});
        path->EndFigure(false);
        path->Close();
        target->DrawGeometry(*path, *Brush::Solid(Color{0.75f, 0.75f, 0.8f, 1}), 1);
    }
    // Characters past the fourth are ignored and a shorter code leaves its last cells blank. Each
    // char is widened on its own, so a multi-byte character would come out as several wrong ones.
    for (std::size_t index = 0; index < code.size() && index < 4; ++index) {
        const float left = static_cast<float>(index) * cellWidth;
        const float offset = jitter(m_random);
        const float ink = shade(m_random);
        target->DrawText(std::wstring(1, static_cast<wchar_t>(code[index])), *m_format,
                         Rect{left, offset, left + cellWidth, height + offset}, *Brush::Solid(Color{ink, ink, ink + 0.2f, 1}));
    }
    target->EndDraw();
    return encodeGrey(*target);
}

}  // namespace wirro::sim
