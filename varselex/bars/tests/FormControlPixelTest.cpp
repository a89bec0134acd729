/*
 * Loads each control into a real page, drives it by attributes, clicks and typing, and judges it
 * by the colours of the pixels drawn. A test takes a part's box from the layout, turns it into
 * whole pixels, saves a frame as PNG and counts the pixels in that box that match a colour or
 * differ from another frame. Boxes are measured once and reused for later frames, which holds only
 * while the part keeps its place. Text is asserted by lower bounds on pixel counts, blank areas by
 * exact zeros.
 */
#include "FormControlPage.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The sheets' colours.
constexpr Rgb kPage{0x20, 0x30, 0x40};
// The ground behind text in the drop-down and in both inputs: a part showing neither text nor
// caret matches it over its whole area.
constexpr Rgb kFrame{0x1B, 0x28, 0x36};
constexpr Rgb kText{0xD8, 0xE0, 0xE8};
constexpr Rgb kHint{0x6C, 0x7E, 0x90};
// Only 10, 11 and 13 steps per channel from kPage, so the checks that must tell list from page
// pass a tolerance of 4 instead of the default 24.
constexpr Rgb kList{0x2A, 0x3B, 0x4D};

// A rectangle of whole pixels inside a box: its border and a margin left out.
struct Area {
    int left;
    int top;
    // Right and bottom are exclusive, as the loops in Changed show, so width is right - left.
    int right;
    int bottom;
};

// The casts drop fractions before the margin is applied: a box from 10.6 to 50.2 with margin 1
// gives 11 to 49.
Area Inside(const Rect& box, int margin)
{
    return {static_cast<int>(box.left) + margin, static_cast<int>(box.top) + margin, static_cast<int>(box.right) - margin,
            static_cast<int>(box.bottom) - margin};
}

int Differing(const PngImage& image, const Area& area, Rgb colour, int tolerance = 24)
{
    return image.DifferingIn(area.left, area.top, area.right, area.bottom, colour, tolerance);
}

// The complement of Differing: with the same tolerance the two add up to the pixel count of the
// area.
int Near(const PngImage& image, const Area& area, Rgb colour, int tolerance = 24)
{
    return (area.right - area.left) * (area.bottom - area.top) - Differing(image, area, colour, tolerance);
}

// The pixels of the area that differ between two frames.
int Changed(const PngImage& one, const PngImage& other, const Area& area)
{
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // Compared exactly, without a tolerance, so a one-step colour change counts.
            changed += one.At(x, y) == other.At(x, y) ? 0 : 1;
        }
    }
    return changed;
}

// The form controls drawn into pixels. Every frame looked at is kept for a look as
// "<test>-<name>.png" in the temporary folder's "varselex-form-controls".
class FormControlPixelTest : public ::testing::Test {
protected:
    // The last frame, written and read back.
    std::unique_ptr<PngImage> Frame(const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varselex-form-controls";
        fs::create_directories(folder);
        // The running test's name is part of the file name, so this works only inside a test, and
        // a name used twice in one test would overwrite its own file.
        const fs::path png =
            folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return one.
        EXPECT_TRUE(page.WritePng(png));
        auto image = std::make_unique<PngImage>(png);
        EXPECT_TRUE(image->IsRead());
        return image;
    }
    // The box of a part inside the first host, by Query::OffsetRect.
    Rect PartRect(const std::wstring& host, const std::wstring& part)
    {
        Rect rect;
        page.Inside(host, part, [&](Query found) {
            EXPECT_TRUE(found) << Utility::ConvertString(part);
            rect = found.OffsetRect();
        });
        return rect;
    }

    FormControlPage page{PageHarness::Settings{.pixels = true}};
};

TEST_F(FormControlPixelTest, ADropDownShowsItsChoiceAndItsListBelowTheFrame)
{
    ASSERT_TRUE(page.LoadBody("<drop-down hint=\"pick one\" param-width=\"160\" popup-width=\"160\"></drop-down>"));
    std::wstring items = L"{\"id\":\"0\",\"text\":\"ab\"}";
    for (int n = 1; n < 8; ++n) {
        items += L",{\"id\":\"" + std::to_wstring(n) + L"\",\"text\":\"item " + std::to_wstring(n) + L"\"}";
    }
    // The limit is a bare JSON number; of the eight items, ids 0 to 7, five rows show at once.
    page.Set(L"drop-down", L"drop-list", L"{\"pop-max-number\":5,\"list\":[" + items + L"]}");
    const Rect text = PartRect(L"drop-down", L".drop-down-input-text");
    const Area textArea = Inside(text, 0);
    // The hint is set but not drawn, since the list has items; this blank frame is what the chosen
    // text is measured against.
    EXPECT_EQ(Differing(*Frame("empty"), textArea, kFrame), 0);

    page.Set(L"drop-down", L"select-text", L"ab");
    const std::unique_ptr<PngImage> chosen = Frame("chosen");
    // The wider tolerance also counts glyph edge pixels that are partly blended with the ground.
    EXPECT_GT(Near(*chosen, textArea, kText, 40), 4);
    EXPECT_GT(Differing(*chosen, textArea, kFrame), 20);

    page.ClickBox(L".drop-down-input-frame");
    const Rect frame = PartRect(L"drop-down", L".drop-down-input-frame");
    const Rect list = PartRect(L"drop-down", L".drop-down-pop-frame");
    EXPECT_EQ(list.top, frame.bottom);
    // Five rows of 24 px plus a 1 px border at top and bottom: 5 * 24 + 2 = 122.
    EXPECT_EQ(list.bottom - list.top, 122);
    const std::unique_ptr<PngImage> open = Frame("open");
    // Five rows of 24 px show a text each, on the list's colour; the page lies below the list.
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const Area band{static_cast<int>(list.left) + 1, static_cast<int>(list.top) + 1 + 24 * row,
                        static_cast<int>(list.right) - 1, static_cast<int>(list.top) + 1 + 24 * (row + 1)};
        EXPECT_GT(Differing(*open, band, kList), 20);
        // Twelve of the row's 24 px times its width is half the band, so more than half must be
        // plain list colour, which keeps a band filled with something else from passing as text.
        EXPECT_GT(Near(*open, band, kList, 4), (band.right - band.left) * 12);
    }
    const Area below{static_cast<int>(list.left), static_cast<int>(list.bottom) + 1, static_cast<int>(list.right),
                     static_cast<int>(list.bottom) + 60};
    EXPECT_EQ(Differing(*open, below, kPage, 4), 0);

    // A choice closes it: the page shows where it was, and the frame the new text.
    page.Click(list.left + 20, list.top + 1 + 24 * 2 + 12);
    const std::unique_ptr<PngImage> closed = Frame("closed");
    const Area where{static_cast<int>(list.left), static_cast<int>(list.top) + 2, static_cast<int>(list.right),
                     static_cast<int>(list.bottom) + 10};
    EXPECT_EQ(Differing(*closed, where, kPage, 4), 0);
    EXPECT_EQ(page.PartText(L"drop-down", L".drop-down-input-text"), "item 2");
    EXPECT_GT(Changed(*chosen, *closed, textArea), 20);
    EXPECT_GT(Near(*closed, textArea, kText, 40), 4);
}

TEST_F(FormControlPixelTest, AnEmptyListShowsTheHintInItsColour)
{
    ASSERT_TRUE(page.LoadBody("<drop-down hint=\"pick one\" param-width=\"160\"></drop-down>"));
    page.Set(L"drop-down", L"drop-list", L"{\"list\":[]}");
    const Area textArea = Inside(PartRect(L"drop-down", L".drop-down-input-text"), 0);
    const std::unique_ptr<PngImage> hint = Frame("hint");
    EXPECT_GT(Near(*hint, textArea, kHint, 16), 4);
    // Hint and text colours lie about 90 to 110 steps apart per channel, so at tolerance 16 no
    // pixel can count as both.
    EXPECT_EQ(Near(*hint, textArea, kText, 16), 0);
}

TEST_F(FormControlPixelTest, ADropDownInputShowsItsValueAndAnEditItUndoesLeavesItsPixels)
{
    ASSERT_TRUE(page.LoadBody("<drop-down-input param-width=\"200\" param-height=\"24\"></drop-down-input>"
                              "<input class=\"elsewhere\" type=\"text\"/>",
                              ".elsewhere { width: 100px; height: 20px; }"));
    const Area box = Inside(PartRect(L"drop-down-input", L".input-inner"), 0);
    EXPECT_EQ(Differing(*Frame("empty"), box, kFrame), 0);
    page.Set(L"drop-down-input", L"value", L"1.5");
    const std::unique_ptr<PngImage> before = Frame("before");
    EXPECT_GT(Near(*before, box, kText, 40), 4);

    // Selecting everything makes the typed text replace the old value instead of adding to it. The
    // click on the other input then takes the focus away, which ends the edit and leaves no caret
    // in the compared frame.
    const auto retype = [this](const std::wstring& text) {
        page.ClickBox(L".input-inner");
        page.Inside(L"drop-down-input", L".input-inner", [](Query input) { input.Select(); });
        page.Type(text);
        page.ClickBox(L".elsewhere");
    };
    retype(L"1.234");
    // "1.234" is not kept: the box returns to "1.5", pixel for pixel.
    EXPECT_EQ(Changed(*before, *Frame("undone"), box), 0);
    // The comparison sees an edit that stays.
    retype(L"1.23");
    EXPECT_GT(Changed(*before, *Frame("kept"), box), 10);
}

TEST_F(FormControlPixelTest, TheOpenQuickMacroShowsItsCaretAndNoClearButton)
{
    ASSERT_TRUE(page.LoadBody("<quick-macro></quick-macro>", "quick-macro { display: none; }"));
    // The sheet starts the popup hidden, so it has to be shown and a frame drawn before its parts
    // have boxes to measure.
    page.OnShown(L"quick-macro", [](Query popup) { popup.Show(); });
    page.harness().DrawFrame();
    const Rect input = PartRect(L"quick-macro", L".quick-macro-frame-content-input");
    const Rect field = PartRect(L"quick-macro", L".quick-macro-frame-content-input-box");
    // Without the clear button the input takes the whole field.
    EXPECT_EQ(input.right, field.right - 1);
    const Area inputArea = Inside(input, 0);
    const std::unique_ptr<PngImage> open = Frame("open");
    // A caret 1 px wide, at least 10 px high.
    EXPECT_GE(Differing(*open, inputArea, kFrame), 10);
    // The last 30 px of the field within its 1 px border, where a clear button would show.
    const Area right{static_cast<int>(field.right) - 30, static_cast<int>(field.top) + 1, static_cast<int>(field.right) - 1,
                     static_cast<int>(field.bottom) - 1};
    EXPECT_EQ(Differing(*open, right, kFrame, 4), 0);
    // What shows is the caret: it blinks.
    page.Advance(std::chrono::milliseconds(500));
    page.harness().DrawFrame();
    // The same area that held the caret is now plain, so the earlier pixels were no fixed mark or
    // text.
    EXPECT_EQ(Differing(*Frame("blink"), inputArea, kFrame), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
