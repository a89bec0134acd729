#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

// The gallery's page and the black theme's colours.
constexpr Rgb kPage{0x20, 0x30, 0x40};
// The modal frame's mask, half-transparent black, over the page.
constexpr Rgb kMask{0x10, 0x18, 0x20};
constexpr Rgb kTitle{0x33, 0x47, 0x5C};
constexpr Rgb kContent{0x18, 0x24, 0x2F};

// A box placed at (x, y) shows from (x + 6, y + 6): a 1 px border, then a title of 32 px whose right
// end holds the minimise, maximise and close buttons, 32 x 32 each; the content fills the rest.
struct Shown {
    int x;
    int y;
    int width;
    int height;

    int Left() const { return x + 6; }
    int Top() const { return y + 6; }
    int Right() const { return x + width - 6; }
    int TitleTop() const { return Top() + 1; }
    int TitleBottom() const { return TitleTop() + 32; }
    // The left edge of the button, 0 the minimise, 1 the maximise and 2 the close one.
    int ButtonLeft(int button) const { return Right() - 1 - 32 * (3 - button); }
};

// The gallery's pages drawn by tessel-render and probed by tessel-page-probe, at 1000 x 700.
class GalleryDialogTest : public ::testing::Test {
protected:
    PngImage Render(const std::string& page, const std::string& input, const std::string& png)
    {
        std::vector<std::string> arguments{"--root", GALLERY_ROOT, "--url", "/pages/" + page + ".html", "--size",
                                           "1000x700", "--gallery", "--png", (folder_.Path() / png).string()};
        if (!input.empty()) {
            arguments.insert(arguments.end(), {"--input", input});
        }
        const ProgramOutcome run = RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
        EXPECT_EQ(run.code, 0) << run.errors;
        return PngImage(folder_.Path() / png);
    }

    std::string Probe(const std::string& page, const std::string& input)
    {
        const std::vector<std::string> arguments{"--root", GALLERY_ROOT, "/pages/" + page + ".html",
                                                 "--input", input, "--gallery"};
        const ProgramOutcome run = RunProgram(TESSEL_PAGE_PROBE_PROGRAM, arguments, folder_.Path());
        EXPECT_EQ(run.code, 0) << run.errors;
        return run.output;
    }

    // Whether the glyph of the dialog's button leaves pixels of its own in the button.
    static bool HasGlyph(const PngImage& png, const Shown& dialog, int button)
    {
        const int left = dialog.ButtonLeft(button);
        return png.DifferingIn(left, dialog.TitleTop(), left + 32, dialog.TitleBottom(), kTitle, 40) > 0;
    }
    static void ExpectGlyphs(const PngImage& png, const Shown& dialog, const char* what)
    {
        for (int button = 0; button < 3; ++button) {
            EXPECT_TRUE(HasGlyph(png, dialog, button)) << what << " button " << button;
        }
    }

    // The pixels of the rectangle that differ between the two pictures.
    static int Changed(const PngImage& one, const PngImage& other, int left, int top, int right, int bottom)
    {
        int changed = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                changed += one.At(x, y) == other.At(x, y) ? 0 : 1;
            }
        }
        return changed;
    }

private:
    TempFolder folder_;
};

// The notice of 800 x 600 is centred at (100, 50) over the mask.
TEST_F(GalleryDialogTest, TheModalNoticeIsDrawnCentredOverTheMask)
{
    const PngImage png = Render("dialog-extend-modal", "", "modal.png");
    ASSERT_TRUE(png.IsRead());
    const Shown notice{100, 50, 800, 600};
    const int top = notice.TitleTop();
    const int bottom = notice.TitleBottom();
    EXPECT_EQ(png.DifferingIn(200, top + 2, notice.ButtonLeft(2), bottom - 2, kTitle, 2), 0)
        << "the title row right of the title, left of the close button: no minimise or maximise button";
    EXPECT_GT(png.DifferingIn(notice.Left() + 4, top, notice.Left() + 60, bottom, kTitle, 40), 0) << "the title's text";
    EXPECT_TRUE(HasGlyph(png, notice, 2)) << "the close glyph";
    EXPECT_EQ(png.DifferingIn(notice.Left() + 20, 300, notice.Right() - 20, 630, kContent, 2), 0)
        << "the content below its text";
    EXPECT_EQ(png.DifferingIn(40, 15, 60, 35, kMask, 2), 0) << "around (50, 25), outside the box";
}

// "A" at (20, 60) and "B" at (500, 60), 400 x 300 each; A's minimise button lies at (333, 83).
TEST_F(GalleryDialogTest, MinimisingAMakesItABarAtTheBottomAndRestoringBringsItBack)
{
    const Shown a{20, 60, 400, 300};
    const Shown b{500, 60, 400, 300};
    const PngImage placed = Render("dialog-extend", "", "placed.png");
    ASSERT_TRUE(placed.IsRead());
    ExpectGlyphs(placed, a, "A's");
    ExpectGlyphs(placed, b, "B's");
    EXPECT_EQ(placed.DifferingIn(a.Left() + 10, 150, a.Right() - 10, 340, kContent, 2), 0) << "A's content";

    const PngImage minimised = Render("dialog-extend", "click:333:83", "minimised.png");
    ASSERT_TRUE(minimised.IsRead());
    // The bar spans 0 to 200 and 650 to 690 with its 1 px border; "A" is written at its left.
    EXPECT_EQ(minimised.DifferingIn(30, 652, 100, 688, kTitle, 2), 0) << "the bar, right of its title";
    EXPECT_EQ(minimised.DifferingIn(0, 600, 200, 649, kPage, 2), 0) << "above the bar";
    EXPECT_EQ(minimised.DifferingIn(201, 650, 500, 700, kPage, 2), 0) << "right of the bar";
    EXPECT_EQ(minimised.DifferingIn(20, 60, 420, 360, kPage, 2), 0) << "A's former place";
    EXPECT_EQ(Changed(placed, minimised, 500, 60, 900, 360), 0) << "B";

    // The bar's minimise button, the first of its three at its right end.
    const PngImage restored = Render("dialog-extend", "click:333:83,click:119:667", "restored.png");
    ASSERT_TRUE(restored.IsRead());
    EXPECT_EQ(restored.DifferingIn(a.Left() + 10, 150, a.Right() - 10, 340, kContent, 2), 0) << "A's content";
    EXPECT_EQ(restored.DifferingIn(0, 600, 500, 700, kPage, 2), 0) << "where the bar was";
    EXPECT_EQ(Changed(placed, restored, 500, 60, 900, 360), 0) << "B";
}

TEST_F(GalleryDialogTest, TheProbeDumpsTheMinimisedListAndTheRestoreGlyph)
{
    const std::string dump = Probe("dialog-extend", "click:333:83");
    EXPECT_NE(dump.find("<div class=\"main-frame\" data-min-list=\"1|\""), std::string::npos) << dump;
    const std::regex restoreButton("data-is-min=\"1\">\n\t+\uE676\n");
    EXPECT_TRUE(std::regex_search(dump, restoreButton)) << dump;
    // B keeps its minimise glyph.
    const std::regex minimiseButton("data-is-min=\"0\">\n\t+\uE6AB\n");
    EXPECT_TRUE(std::regex_search(dump, minimiseButton)) << dump;
}

}  // namespace
}  // namespace norvane::tessel::test
