#include "GalleryRendering.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kPage{0x20, 0x30, 0x40};
constexpr Rgb kBox{0x2A, 0x3B, 0x4D};
constexpr Rgb kBorder{0x4F, 0x64, 0x79};
constexpr Rgb kButton{0x3A, 0x5C, 0x80};
// The page under the modal cover's black of alpha 0.5.
constexpr Rgb kCovered{0x10, 0x18, 0x20};

// The gallery's dialog page: a dialog of 600 x 400 centred in 1000 x 700, its box from (200, 150) to
// (800, 550), with a band of 4 px of its own around its bordered element (204, 154)-(796, 546): a title
// bar of 32 px, the content and a row of two buttons at its right.
const GalleryRendering::Page kDialogPage{"/pages/dialog.html", "1000x700", ""};

// The gallery's message-box page: an alert of 360 x 142 centred in 1280 x 720 at (460, 289), its text
// at the top of the content, a split bar above the row with the close button in its middle.
const GalleryRendering::Page kMessageBoxPage{"/pages/message-box.html", "1280x720", ""};

TEST(GalleryFramesTest, TheDialogIsDrawnCentredWithItsTitleContentAndButtons)
{
    GalleryRendering().ExpectDrawnOffscreen(kDialogPage, {
                         {"the page above the box", 0, 60, 1000, 154, kPage},
                         {"the page below the box", 0, 546, 1000, 700, kPage},
                         {"the page left of the box, its band included", 0, 0, 204, 700, kPage},
                         {"the page right of the box, its band included", 796, 0, 1000, 700, kPage},
                         {"the left border", 204, 154, 205, 546, kBorder},
                         {"the top border", 204, 154, 796, 155, kBorder},
                         {"the right border", 795, 154, 796, 546, kBorder},
                         {"the bottom border", 204, 545, 796, 546, kBorder},
                         {"the title bar right of its label and left of the glyph", 300, 155, 760, 186, kBox},
                         {"the line under the title bar", 205, 186, 795, 187, kBorder},
                         {"the content below its line of text", 205, 225, 795, 500, kBox},
                         {"the button row left of the buttons", 205, 500, 640, 545, kBox},
                     },
                     [](const PngImage& png) {
                         EXPECT_EQ(png.At(210, 160), kBox);
                         EXPECT_EQ(png.At(790, 540), kBox);
                         EXPECT_EQ(png.At(195, 145), kPage);
                         // The two buttons at the right of the row, 12 px from the border.
                         EXPECT_EQ(png.At(650, 510), kButton);
                         EXPECT_EQ(png.At(780, 530), kButton);
                         EXPECT_GT(png.DifferingIn(646, 507, 783, 535, kButton, 0), 0) << "the button labels";
                     });
}

TEST(GalleryFramesTest, TheAlertIsDrawnCentredOverTheModalCover)
{
    GalleryRendering().ExpectDrawnOffscreen(kMessageBoxPage, {
                         {"the cover near the top-left corner", 0, 0, 100, 100, kCovered},
                         {"the cover above the box", 0, 0, 1280, 289, kCovered},
                         {"the cover below the box", 0, 431, 1280, 720, kCovered},
                         {"the cover left of the box", 0, 289, 460, 431, kCovered},
                         {"the cover right of the box", 820, 289, 1280, 431, kCovered},
                         {"the box's top border", 460, 289, 820, 290, kBorder},
                         {"the box's left border", 460, 289, 461, 431, kBorder},
                         {"the box's bottom border", 460, 430, 820, 431, kBorder},
                         {"the box's right border", 819, 289, 820, 431, kBorder},
                         {"the content below the text", 461, 330, 819, 384, kBox},
                         {"the content right of the text", 700, 290, 819, 384, kBox},
                         {"the split bar", 473, 385, 807, 386, kBorder},
                         {"the row left of the button", 461, 386, 600, 430, kBox},
                         {"the row right of the button", 680, 386, 819, 430, kBox},
                     },
                     [](const PngImage& png) {
                         EXPECT_GT(png.DifferingIn(461, 290, 819, 330, kBox, 0), 0) << "the text";
                         EXPECT_EQ(png.At(612, 398), kButton);
                     });
}

// Run by the virtual X server's wrapper on a screen that holds the window.
TEST(GalleryFramesTest, TheDialogsScreenshotEqualsTheOffscreenPngInAnXWindow)
{
    GalleryRendering().ExpectScreenshotEqualsOffscreen(kDialogPage, 1000, 700);
}

}  // namespace
}  // namespace norvane::tessel::test
