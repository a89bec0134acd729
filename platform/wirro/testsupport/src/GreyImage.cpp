/*
 * Decodes PNG bytes with libpng into one grey byte per pixel and counts the dark ones in a
 * rectangle.
 */
#include "wirro/testing/GreyImage.h"

#include <png.h>

namespace wirro::testing {

// The right and bottom edges are exclusive and clipped to the image; left and top must not be
// negative. A value of 127 counts as dark, 128 does not.
int GreyImage::darkIn(int left, int top, int right, int bottom) const {
    int dark = 0;
    for (int y = top; y < bottom && y < height; ++y) {
        for (int x = left; x < right && x < width; ++x) {
            dark += at(x, y) < 128 ? 1 : 0;
        }
    }
    return dark;
}

std::optional<GreyImage> GreyImage::fromPng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    // Set between the two read steps, this makes libpng convert any colour type to single bytes,
    // as the index in at() needs.
    image.format = PNG_FORMAT_GRAY;
    GreyImage grey;
    grey.width = static_cast<int>(image.width);
    grey.height = static_cast<int>(image.height);
    grey.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return grey;
}

}  // namespace wirro::testing
