/*
 * Checks how the head menu looks by counting coloured pixels. A test loads the main form with
 * drawing switched on, asks the page for the rectangles of its elements, draws a frame to a PNG
 * and reads that picture back. Near and Area then tell how much of a rectangle has an expected
 * colour. Load must run before a rectangle or a frame is asked for, and a rectangle fits a frame
 * as long as the layout stays the same between the two.
 */
#include "HeadMenuPage.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The colours of the head menu's sheet.
constexpr Rgb kBar{0x1E, 0x2A, 0x36};
constexpr Rgb kBox{0x0F, 0x17, 0x20};
constexpr Rgb kTyped{0xFF, 0xFF, 0xFF};
constexpr Rgb kDropDown{0x23, 0x31, 0x3F};
constexpr Rgb kSelect{0x3A, 0x6E, 0xA5};
constexpr Rgb kRowText{0xD8, 0xE0, 0xE8};
constexpr Rgb kListRow{0x2A, 0x3B, 0x4D};

// Pixels of the colour within the rectangle.
int Near(const PngImage& image, const Rect& box, Rgb colour, int tolerance)
{
    // The image counts the pixels that differ, so the matches are the whole area less that count:
    // 30 differing pixels in a 1000 x 4 strip leave 3970. Right and bottom are taken as exclusive
    // edges.
    const int left = static_cast<int>(box.left);
    const int top = static_cast<int>(box.top);
    const int right = static_cast<int>(box.right);
    const int bottom = static_cast<int>(box.bottom);
    return (right - left) * (bottom - top) - image.DifferingIn(left, top, right, bottom, colour, tolerance);
}
int Area(const Rect& box)
{
    // Width and height are cut to whole numbers after the subtraction, while Near cuts the edges
    // first. From 10.6 to 20.4 this gives 9 and Near uses 10, so the result suits thresholds such
    // as a half better than exact comparison.
    return static_cast<int>(box.right - box.left) * static_cast<int>(box.bottom - box.top);
}

// The head menu of the main form drawn into pixels at 1000 x 700; every frame looked at is kept as
// "<test>-<name>.png" in the temporary folder's "varselex-head-menu".
class HeadMenuPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backends.market->SetCodeTable(FixtureCodeTable());
        FillFixtureBonds();
    }
    void TearDown() override
    {
        // The page goes while the backends still exist. The bonds sit in a process-wide instance
        // and would otherwise reach the next test.
        page.reset();
        BondInformation::GetInstance()->Clear();
    }
    void Load()
    {
        // Frames need the harness to draw pixels. A failed assertion here leaves Load alone, and
        // the calling test runs on.
        page = std::make_unique<HeadMenuPage>(PageHarness::Settings{.pixels = true});
        ASSERT_TRUE(page->LoadMainForm());
    }

    std::unique_ptr<PngImage> Frame(const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varselex-head-menu";
        fs::create_directories(folder);
        const fs::path png =
            folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png");
        // Drawing comes before writing, so that the PNG shows the state after the latest input.
        page->harness().DrawFrame();
        EXPECT_TRUE(page->WritePng(png));
        auto image = std::make_unique<PngImage>(png);
        EXPECT_TRUE(image->IsRead());
        return image;
    }

    // The boxes of the part's elements, in order.
    std::vector<Rect> Boxes(const std::wstring& part)
    {
        std::vector<Rect> boxes;
        page->Inside(part, [&](Query found) {
            for (int n = 0; n < found.GetLength(); ++n) {
                boxes.push_back(found.Eq(n).OffsetRect());
            }
        });
        return boxes;
    }

    FakeBackends backends;
    std::unique_ptr<HeadMenuPage> page;
};

TEST_F(HeadMenuPixelTest, TheBarShowsTheTypedTextInItsSearchBox)
{
    Load();
    const Rect bar = page->Part(L".head-menu-frame");
    // Under the main form's row of window buttons.
    EXPECT_EQ(bar.top, 32);
    EXPECT_EQ(bar.right - bar.left, 1000);
    const Rect input = page->InputBox();
    const std::unique_ptr<PngImage> empty = Frame("empty");
    // The strip is the bar's full width by its top four rows: 1000 x 4 makes 4000 pixels, and
    // every one must have the bar's colour.
    EXPECT_EQ(Near(*empty, {bar.left, bar.top, bar.right, bar.top + 4}, kBar, 2), static_cast<int>(bar.right - bar.left) * 4);
    // An empty box shows its grey placeholder only.
    EXPECT_GT(Near(*empty, input, kBox, 2), Area(input) / 2);
    EXPECT_EQ(Near(*empty, input, kTyped, 60), 0);

    page->Search(L"60001");
    const std::unique_ptr<PngImage> typed = Frame("typed");
    // The wide tolerance of 60 also counts glyph pixels that are partly blended with the box
    // behind them.
    EXPECT_GT(Near(*typed, input, kTyped, 60), 20) << "the typed text";
    EXPECT_GT(Near(*typed, input, kBox, 2), Area(input) / 2);
}

TEST_F(HeadMenuPixelTest, TheDropDownShowsTenRowsUnderTheBoxWithTheSelectColourOnTheFirst)
{
    Load();
    page->Search(L"60");
    const Rect input = page->InputBox();
    const Rect dropDown = page->Part(L".quick-macro-dropdown");
    EXPECT_EQ(dropDown.left, input.left + 1);
    EXPECT_EQ(dropDown.top, input.top + 27);
    const std::unique_ptr<PngImage> first = Frame("first");
    // These rectangles serve both frames, since the Down key below moves the selection and leaves
    // the rows in place.
    std::vector<Rect> rows = Boxes(L".quick-macro-dropdown-multiple-options-account-item");
    const std::vector<Rect> codes = Boxes(L".quick-macro-frame-content-history-security-code");
    const std::vector<Rect> names = Boxes(L".quick-macro-frame-content-history-security-name");
    ASSERT_EQ(rows.size(), 10u);
    ASSERT_EQ(codes.size(), 10u);
    ASSERT_EQ(names.size(), 10u);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        // Rows are 26 px apart and begin 1 px below the drop-down's top: row 3 starts at 1 + 78 =
        // 79 px from it.
        EXPECT_EQ(rows[n].top, dropDown.top + 1 + 26 * static_cast<float>(n));
        EXPECT_GT(Near(*first, codes[n], kRowText, 60), 10) << "code text";
        EXPECT_GT(Near(*first, names[n], kRowText, 60), 10) << "name text";
        // More than half of the row must be background, which leaves room for the text drawn over
        // it.
        const Rgb background = n == 0 ? kSelect : kDropDown;
        EXPECT_GT(Near(*first, rows[n], background, 2), Area(rows[n]) / 2);
    }

    page->Down();
    const std::unique_ptr<PngImage> second = Frame("second");
    EXPECT_GT(Near(*second, rows[1], kSelect, 2), Area(rows[1]) / 2);
    // Not a single pixel of the select colour may stay behind on the row that lost the selection.
    EXPECT_EQ(Near(*second, rows[0], kSelect, 2), 0);
    EXPECT_GT(Near(*second, rows[0], kDropDown, 2), Area(rows[0]) / 2);
}

TEST_F(HeadMenuPixelTest, TheRestoredListShowsItsRowsWithText)
{
    // The stored list has to be there before Load, because the rows are restored while the page
    // loads. The comma after the second code adds no third row.
    dataservice::GetDataService()->SetLocalStorageItem(L"SUBSCRIBE_QUOTE_LIST", L"SH600000,SZ000001,");
    Load();
    const std::unique_ptr<PngImage> image = Frame("restored");
    const std::vector<Rect> rows = Boxes(L".top-right-list-row");
    const std::vector<Rect> markets = Boxes(L".top-right-list-market");
    const std::vector<Rect> codes = Boxes(L".top-right-list-code");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_LT(rows[0].right, rows[1].left);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        // The last restored row is the selected one, so index 1 has the select colour and index 0
        // the plain row colour.
        const Rgb background = n == 1 ? kSelect : kListRow;
        EXPECT_GT(Near(*image, rows[n], background, 2), Area(rows[n]) / 3);
        EXPECT_GT(Near(*image, markets[n], kRowText, 60), 5) << "market text";
        EXPECT_GT(Near(*image, codes[n], kRowText, 60), 10) << "code text";
    }
}

}  // namespace
}  // namespace norvane::tessel::test
