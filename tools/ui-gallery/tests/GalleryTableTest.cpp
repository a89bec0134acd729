#include "GalleryRendering.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kPage{0x20, 0x30, 0x40};
constexpr Rgb kHeader{0x2A, 0x3B, 0x4D};
constexpr Rgb kEven{0x23, 0x34, 0x47};
constexpr Rgb kOdd{0x1C, 0x2B, 0x3A};
constexpr Rgb kSelected{0x3A, 0x5C, 0x80};

// The gallery's table page: the 400 x 200 table at (20, 20), scrolled to 400 with row 11 selected, so
// that the header spans 20 to 55 down, row 10 55 to 95 and row 11 95 to 135. Its columns end at 380
// across, before the vertical scrollbar at 412; the texts stay left in their cells. The page scrolls
// once its first frame is drawn: the input's wait lets that run before the PNG is taken.
const GalleryRendering::Page kTablePage{"/pages/table.html", "440x260", "wait:0"};

TEST(GalleryTableTest, TheHeaderRow10AndTheSelectedRow11AreDrawnOffscreen)
{
    GalleryRendering().ExpectDrawnOffscreen(kTablePage, {
        {"the header, right of the columns", 381, 20, 412, 55, kHeader},
        {"the header's frozen cell, right of its text", 98, 20, 110, 55, kHeader},
        {"row 10, right of the columns", 381, 55, 412, 95, kEven},
        {"row 10's frozen cell, right of its text", 98, 55, 110, 95, kEven},
        {"row 11, selected, right of the columns", 381, 95, 412, 135, kSelected},
        {"row 11's frozen cell, selected, right of its text", 98, 95, 110, 135, kSelected},
        {"row 12", 381, 135, 412, 175, kEven},
        {"row 13", 381, 175, 412, 215, kOdd},
        {"the page left of the table", 0, 0, 20, 260, kPage},
        {"the page right of the table", 420, 0, 440, 260, kPage},
    });
}

// Run by the virtual X server's wrapper on a screen that holds the window.
TEST(GalleryTableTest, TheScreenshotEqualsTheOffscreenPngInAnXWindow)
{
    GalleryRendering().ExpectScreenshotEqualsOffscreen(kTablePage, 440, 260);
}

}  // namespace
}  // namespace norvane::tessel::test
