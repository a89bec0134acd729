#pragma once
// A PNG read back into grey pixels, for tests of the verification picture.

#include <optional>
#include <string>
#include <vector>

namespace wirro::testing {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    unsigned char at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The pixels of the rectangle darker than mid grey.
    int darkIn(int left, int top, int right, int bottom) const;

    // Nothing for bytes that are no PNG.
    static std::optional<GreyImage> fromPng(const std::string& bytes);
};

}  // namespace wirro::testing
