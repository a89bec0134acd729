#include "GalleryRendering.h"

#include "tesselcore/testsupport/PageHarness.h"
#include "tools/ui-gallery/GalleryFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kPage{0x20, 0x30, 0x40};
constexpr Rgb kHint{0x34, 0x49, 0x5E};

// The gallery's hint page in the page harness's pixel mode, its timers on the virtual clock: its three
// Info hints of 250 x 80 at the top right of 1000 x 700, one second after the load, have slid in (ten
// ticks of 20 ms) and rest (3000 ms) before they fade: the newest at (740, 10), the others 90 px lower
// each. Each shows its icon, title and close glyph in its upper 40 px and the detail text below.
TEST(GalleryHintTest, ThreeHintsRestStackedAtTheTopRight)
{
    PageHarness page(PageHarness::Settings{1000, 700, true});
    std::filesystem::create_directories(page.ResourceFolder());
    std::filesystem::copy(std::filesystem::path(GALLERY_ROOT) / "pages", page.ResourceFolder() / "pages");
    page.RegisterObjectFactory(std::make_shared<tools::gallery::GalleryFactory>());
    ASSERT_TRUE(page.Load(L"/pages/hint.html"));
    page.Advance(std::chrono::milliseconds(1000));

    const TempFolder folder;
    ASSERT_TRUE(page.WritePng(folder.Path() / "hint.png"));
    const PngImage png(folder.Path() / "hint.png");
    ASSERT_TRUE(png.IsRead());
    for (const int top : {10, 100, 190}) {
        ExpectAreas(png, {
                             {"the hint left of its icon", 740, top, 748, top + 80, kHint},
                             {"the hint below its detail text", 740, top + 62, 990, top + 80, kHint},
                             {"the hint between its title and its close glyph", 860, top, 950, top + 40, kHint},
                         });
        EXPECT_GT(png.DifferingIn(776, top, 860, top + 40, kHint, 0), 0) << "the title of the hint at " << top;
    }
    ExpectAreas(png, {
                         {"the page in the gap below the newest", 740, 90, 990, 100, kPage},
                         {"the page in the gap below the second", 740, 180, 990, 190, kPage},
                         {"the page left of the hints", 0, 0, 740, 700, kPage},
                         {"the page right of the hints", 990, 0, 1000, 700, kPage},
                         {"the page below the hints", 0, 270, 1000, 700, kPage},
                     });
    EXPECT_EQ(png.At(800, 95), kPage);
    EXPECT_EQ(png.At(800, 185), kPage);
}

}  // namespace
}  // namespace norvane::tessel::test
