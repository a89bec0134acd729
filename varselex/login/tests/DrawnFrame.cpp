/*
 * Captures a harness page as a PNG file and answers pixel questions from the image read back, so
 * tests judge what was really drawn. The constructor does the writing and reading, and the
 * counting methods then work on that one still image, unaffected by later changes to the page.
 */
#include "varselex/login/tests/DrawnFrame.h"

#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {

namespace {

namespace fs = std::filesystem;

fs::path DrawingFolder()
{
    const fs::path folder = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    fs::create_directories(folder);
    return folder;
}

}  // namespace

DrawnFrame::DrawnFrame(PageHarness& harness, const std::string& name) : file_(DrawingFolder() / (name + ".png"))
{
    // Failures are recorded with EXPECT because gtest's ASSERT macros return and cannot be used in
    // a constructor; the test therefore runs on after one.
    EXPECT_TRUE(harness.WritePng(file_));
    image_.emplace(file_);
    EXPECT_TRUE(image_->IsRead());
}

int DrawnFrame::Differing(const Rect& box, Rgb colour) const
{
    return image_->DifferingIn(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                               static_cast<int>(box.bottom), colour);
}

// Counts by subtraction: a box from 10 to 30 across and 5 to 15 down holds 200 pixels, so 12
// differing ones leave 188. Give the box whole-pixel edges, so that the area and the count cover
// the same pixels.
int DrawnFrame::Matching(const Rect& box, Rgb colour) const
{
    const int area = static_cast<int>(box.right - box.left) * static_cast<int>(box.bottom - box.top);
    return area - Differing(box, colour);
}

bool NearRgb(Rgb c, Rgb expected)
{
    return Near(c, expected.r, expected.g, expected.b);
}

std::string RgbText(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

}  // namespace norvane::tessel::test
