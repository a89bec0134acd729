/*
 * Draws hint boxes into pixels and compares the frames with the sheets' colours and with a frame
 * of the empty page. One test follows three boxes along the virtual clock: still outside at 0, in
 * place at 200 ms, half faded at 5300 and gone at 5500. Frame writes the drawn page to a PNG and
 * reads it back, and Near counts the pixels of an area that match a colour. The empty frame taken
 * first is the reference for the start and the end, so it must be drawn before the first Show.
 */
#include "HintPage.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The sheets' colours: the test page, the theme's box, its text and the type colours.
constexpr Rgb kPage{0x4A, 0x5A, 0x6A};
constexpr Rgb kBox{0x22, 0x30, 0x3E};
constexpr Rgb kText{0xD8, 0xE0, 0xE8};
constexpr Rgb kInfo{0x3A, 0x7B, 0xD5};
constexpr Rgb kWarning{0xE0, 0xA0, 0x30};
constexpr Rgb kSuccess{0x3F, 0xB3, 0x6B};

// A rectangle of whole pixels.
struct Area {
    int left;
    int top;
    int right;
    int bottom;

    // Right and bottom are exclusive: 0, 0, 1000, 700 holds 700000 pixels.
    int Size() const { return (right - left) * (bottom - top); }
};

// The inset moves all four sides inward. With 1, the box 625, 572, 995, 660 becomes 626, 573, 994,
// 659, which leaves out a border one pixel wide. Fractions are cut off, not rounded.
Area AreaOf(const Rect& box, int inset = 0)
{
    return {static_cast<int>(box.left) + inset, static_cast<int>(box.top) + inset, static_cast<int>(box.right) - inset,
            static_cast<int>(box.bottom) - inset};
}

// The image counts the pixels that differ, so the matching ones are the rest of the area.
int Near(const PngImage& image, const Area& area, Rgb colour, int tolerance)
{
    return area.Size() - image.DifferingIn(area.left, area.top, area.right, area.bottom, colour, tolerance);
}

// Hint boxes drawn into pixels; every frame looked at is kept as "<test>-<name>.png" in the temporary
// folder's "varselex-real-time-hint".
class RealTimeHintPixelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.LoadBody()); }

    std::unique_ptr<PngImage> Frame(const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varselex-real-time-hint";
        fs::create_directories(folder);
        // The name must differ between the frames of one test, or the later one overwrites the
        // earlier.
        const fs::path png =
            folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png");
        page.harness().DrawFrame();
        EXPECT_TRUE(page.WritePng(png));
        auto image = std::make_unique<PngImage>(png);
        EXPECT_TRUE(image->IsRead());
        return image;
    }

    HintPage page{PageHarness::Settings{.pixels = true}};
};

TEST_F(RealTimeHintPixelTest, ABoxSlidesIntoTheCornerInItsTypesColourAndLeavesThePageAsItWas)
{
    const std::unique_ptr<PngImage> empty = Frame("empty");
    const Area whole{0, 0, 1000, 700};
    ASSERT_EQ(Near(*empty, whole, kPage, 0), whole.Size());

    struct Case {
        int type;
        const wchar_t* title;
        Rgb colour;
    };
    const Case cases[] = {{1, L"Info", kInfo}, {2, L"Warning", kWarning}, {4, L"Success", kSuccess}};
    for (const Case& c : cases) {
        page.Show(c.title, c.type, L"the content of the hint");
    }
    // No time has passed on the virtual clock, so the boxes still start at 1005, right of the 1000
    // pixels drawn.
    EXPECT_EQ(DifferingPixels(*empty, *Frame("shown")), 0) << "beyond the right edge";

    page.Advance(milliseconds(200));
    const std::unique_ptr<PngImage> placed = Frame("placed");
    for (int n = 0; n < 3; ++n) {
        // The newest box lies lowest, so the cases are read backwards: n = 0 is Success with its
        // top at 572, n = 2 is Info at 572 - 186 = 386.
        const Case& c = cases[2 - n];
        SCOPED_TRACE(Utility::ConvertString(c.title));
        const Rect box = page.Placed(c.title);
        EXPECT_EQ(box, Rect(625, 572 - 93 * n, 995, 660 - 93 * n));
        // The theme's background within the border, the type's colour on the border and in the icon.
        EXPECT_GT(Near(*placed, AreaOf(box, 1), kBox, 2), AreaOf(box, 1).Size() * 3 / 4);
        // One pixel column of the left border, without the six pixels at each end: 88 - 12 = 76
        // pixels, which must all match.
        const Area leftBorder{625, static_cast<int>(box.top) + 6, 626, static_cast<int>(box.bottom) - 6};
        EXPECT_EQ(Near(*placed, leftBorder, c.colour, 8), leftBorder.Size());
        EXPECT_GT(Near(*placed, AreaOf(page.Placed(c.title, L".real-time-hint-top-icon")), c.colour, 24), 20);
        // Text pixels in the title and in the content.
        EXPECT_GT(Near(*placed, AreaOf(page.Placed(c.title, L".real-time-hint-top-title")), kText, 40), 10);
        EXPECT_GT(Near(*placed, AreaOf(page.Placed(c.title, L".real-time-hint-content")), kText, 40), 20);
            }
    const Area leftOfBoxes{0, 0, 625, 700};
    EXPECT_EQ(Near(*placed, leftOfBoxes, kPage, 0), leftOfBoxes.Size());

    // The clock is now at 5300: the wait ended at 5200 and five of the ten fading ticks have run.
    page.Advance(milliseconds(5100));
    const std::unique_ptr<PngImage> fading = Frame("fading");
    // The inset of 4 keeps the border out, so the count falls only through what changes inside the
    // box.
    const Area inside = AreaOf(page.Placed(L"Success"), 4);
    EXPECT_LT(Near(*fading, inside, kBox, 2), Near(*placed, inside, kBox, 2)) << "the background fades";

    // At 5500 the fade, over at 5400, has removed all three boxes.
    page.Advance(milliseconds(200));
    EXPECT_EQ(page.Count(), 0);
    EXPECT_EQ(DifferingPixels(*empty, *Frame("gone")), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
