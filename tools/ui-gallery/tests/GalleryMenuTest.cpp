#include "GalleryRender.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kPage{0x20, 0x30, 0x40};
constexpr Rgb kMenu{0x2A, 0x3B, 0x4D};
constexpr Rgb kBorder{0x4F, 0x64, 0x79};
constexpr Rgb kHovered{0x3A, 0x5C, 0x80};

// The gallery's menu page after its button was clicked and the pointer went to the "Market" item, the
// third, whose sub-menu then shows. The button spans 20 to 120 across and 20 to 48 down, the menu
// below it from (20, 50), 160 wide with a 1 px border and items of 28 px: "Market" spans 21 to 179
// across and 107 to 135 down.
class GalleryMenuTest : public ::testing::Test {
protected:
    GalleryRender page{"/pages/menu.html", 600, 300, "click:#open,move:60:121"};
};

TEST_F(GalleryMenuTest, TheMenuAndTheHoveredItemsSubMenuAreDrawnOffscreen)
{
    page.ExpectOffscreenAreas("menu.png", {
        {"the menu's left border", 20, 50, 21, 164, kBorder},
        {"the menu behind the first item, right of its text", 120, 51, 179, 79, kMenu},
        {"the hovered item, right of its text and left of its arrow", 100, 107, 150, 135, kHovered},
        {"the menu's right border", 179, 50, 180, 164, kBorder},
        {"the gap before the sub-menu", 180, 107, 181, 165, kPage},
        {"the sub-menu's left border, at the item's right edge + 2", 181, 107, 182, 165, kBorder},
        {"the sub-menu, right of its texts", 280, 108, 320, 164, kMenu},
        {"the sub-menu's right border", 320, 107, 321, 165, kBorder},
        {"the page right of both", 322, 50, 600, 300, kPage},
        {"the page below the menu", 0, 166, 600, 300, kPage},
        {"the page between the button and the menu", 0, 48, 600, 50, kPage},
    });
}

// Run by the virtual X server's wrapper on a screen that holds the window.
TEST_F(GalleryMenuTest, TheScreenshotEqualsTheOffscreenPngInAnXWindow)
{
    page.ExpectTheScreenshotToEqualTheOffscreenPng();
}

}  // namespace
}  // namespace norvane::tessel::test
