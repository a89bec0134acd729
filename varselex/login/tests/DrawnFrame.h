#pragma once

#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <filesystem>
#include <optional>
#include <string>

namespace norvane::tessel::test {

// A page's last frame, written under the name into "login-drawn" beside the test programs, so that it
// can be looked at afterwards, and read back.
class DrawnFrame {
public:
    DrawnFrame(PageHarness& harness, const std::string& name);

    Rgb At(float x, float y) const { return image_->At(static_cast<int>(x), static_cast<int>(y)); }
    // The pixels of a box that are not the colour.
    int Differing(const Rect& box, Rgb colour) const;
    // The pixels of a box that are near the colour.
    int Matching(const Rect& box, Rgb colour) const;

private:
    std::filesystem::path file_;
    std::optional<PngImage> image_;
};

bool NearRgb(Rgb c, Rgb expected);
std::string RgbText(Rgb c);

}  // namespace norvane::tessel::test
