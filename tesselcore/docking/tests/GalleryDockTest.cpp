#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

// The black theme's indicator, preview and dialog border colours, and the colours of the page's
// windows.
constexpr Rgb kIndicator{0x3A, 0x5C, 0x80};
constexpr Rgb kPreviewBorder{0x3A, 0x7B, 0xD5};
constexpr Rgb kDialogBorder{0x4F, 0x64, 0x79};
constexpr Rgb kTitle{0x33, 0x47, 0x5C};
constexpr Rgb kWindowB{0x3B, 0x8E, 0x5A};

// The gallery's docking page at 1000 x 700: the layout's panels "A" and "B" side by side and the
// window "C" popped out into a dialog at (300, 200), its title pressed at (346, 223).
constexpr const char* kPress = "down:346:223";

class GalleryDockTest : public ::testing::Test {
protected:
    PngImage Render(const std::string& input, const std::string& png)
    {
        std::vector<std::string> arguments{"--root", GALLERY_ROOT, "--url", "/pages/dialog-extend-dock.html",
                                           "--size", "1000x700", "--gallery", "--png", (folder_.Path() / png).string()};
        if (!input.empty()) {
            arguments.insert(arguments.end(), {"--input", input});
        }
        const ProgramOutcome run = RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
        EXPECT_EQ(run.code, 0) << run.errors;
        return PngImage(folder_.Path() / png);
    }

    std::string Probe(const std::string& input)
    {
        const std::vector<std::string> arguments{"--root", GALLERY_ROOT, "/pages/dialog-extend-dock.html",
                                                 "--input", input, "--gallery"};
        const ProgramOutcome run = RunProgram(TESSEL_PAGE_PROBE_PROGRAM, arguments, folder_.Path());
        EXPECT_EQ(run.code, 0) << run.errors;
        return run.output;
    }

    // The rightmost pixel of the row between the columns that shows the colour exactly; -1 for none.
    static int RightmostOf(const PngImage& png, int y, int from, int to, const Rgb& colour)
    {
        int found = -1;
        for (int x = from; x < to; ++x) {
            if (png.At(x, y) == colour) {
                found = x;
            }
        }
        return found;
    }

private:
    TempFolder folder_;
};

// Pressed on the title and moved over the first panel: the four outer indicators fill their
// rectangles with the theme's look inside their 1 px borders, and the cross shows over the middle of
// the panel, at (234, 335). Without the press none of them shows.
TEST_F(GalleryDockTest, TheIndicatorsShowWhileTheTitleIsDraggedOverThePanel)
{
    const PngImage dragged = Render(std::string(kPress) + ",move:200:300,move:150:500", "dragged.png");
    const PngImage still = Render("move:200:300,move:150:500", "still.png");
    ASSERT_TRUE(dragged.IsRead() && still.IsRead());
    struct Area {
        const char* what;
        int left, top, right, bottom;
    };
    const std::vector<Area> inside = {
        {"external top", 465, 1, 535, 19},     {"external bottom", 465, 681, 535, 699},
        {"external left", 1, 315, 19, 385},    {"external right", 981, 315, 999, 385},
        {"middle", 235, 336, 263, 364},        {"left", 212, 336, 230, 364},
        {"right", 268, 336, 286, 364},         {"top", 235, 313, 263, 331},
        {"bottom", 235, 369, 263, 387},
    };
    for (const Area& area : inside) {
        EXPECT_EQ(dragged.DifferingIn(area.left, area.top, area.right, area.bottom, kIndicator, 0), 0) << area.what;
        EXPECT_GT(still.DifferingIn(area.left, area.top, area.right, area.bottom, kIndicator, 0), 0) << area.what;
    }
}

// The last move over the first panel's middle indicator: the preview frame's 2 px border is drawn
// around the panel, above the dialog that follows the pointer.
TEST_F(GalleryDockTest, OverTheMiddleIndicatorThePreviewFramesThePanel)
{
    const PngImage png = Render(std::string(kPress) + ",move:200:300,move:249:350", "preview.png");
    ASSERT_TRUE(png.IsRead());
    EXPECT_EQ(png.DifferingIn(1, 40, 3, 300, kPreviewBorder, 0), 0) << "the left edge";
    EXPECT_EQ(png.DifferingIn(495, 40, 497, 300, kPreviewBorder, 0), 0) << "the right edge, over the dialog";
    EXPECT_EQ(png.DifferingIn(30, 1, 200, 3, kPreviewBorder, 0), 0) << "the top edge";
    EXPECT_EQ(png.DifferingIn(30, 697, 200, 699, kPreviewBorder, 0), 0) << "the bottom edge";
}

// Released on the middle indicator, the window joins the first panel as its second tab: the dialog's
// box is gone from the picture and from the dump, which holds the tab in that panel.
TEST_F(GalleryDockTest, ReleasedThereTheWindowDocksAsATabOfThePanel)
{
    const std::string drop = std::string(kPress) + ",move:200:300,move:249:350,up:249:350";
    const PngImage before = Render("", "before.png");
    const PngImage docked = Render(drop, "docked.png");
    ASSERT_TRUE(before.IsRead() && docked.IsRead());
    EXPECT_EQ(before.At(346, 223), kTitle);
    EXPECT_NE(docked.At(346, 223), kTitle) << "the dialog's title";
    EXPECT_EQ(docked.DifferingIn(520, 220, 690, 490, kWindowB, 0), 0) << "the second window where the dialog was";
    // The second tab spans 98 to 196; its title "C" is written left of its close glyph.
    EXPECT_GT(docked.DifferingIn(100, 2, 150, 24, docked.At(195, 4), 40), 0) << "the second tab's title";

    const std::string dump = Probe(drop);
    EXPECT_EQ(dump.find("tessel-ui-dialog-extend-frame"), std::string::npos) << dump;
    const std::size_t first = dump.find("id=\"window-a\"");
    const std::size_t joined = dump.find("id=\"window-c\"");
    const std::size_t second = dump.find("id=\"window-b\"");
    ASSERT_NE(first, std::string::npos) << dump;
    ASSERT_NE(joined, std::string::npos) << dump;
    EXPECT_TRUE(first < joined && joined < second) << dump;
    // The first panel content after either window is the second panel's: both share the first one.
    EXPECT_EQ(dump.find("tessel-ui-multiwnd-extend-panel-content", first),
              dump.find("tessel-ui-multiwnd-extend-panel-content", joined))
        << dump;
}

// Hovered and pressed 3 px inside the right edge, halfway down, and released 100 px further right:
// the dialog's right edge goes to the pointer, so its border lies 97 px further right.
TEST_F(GalleryDockTest, TheRightEdgeFollowsThePointer)
{
    const std::string resize = "move:697:350,down:697:350,move:797:350,up:797:350";
    const PngImage before = Render("", "before.png");
    const PngImage resized = Render(resize, "resized.png");
    ASSERT_TRUE(before.IsRead() && resized.IsRead());
    const int border = RightmostOf(before, 350, 600, 999, kDialogBorder);
    ASSERT_GT(border, 600);
    EXPECT_EQ(RightmostOf(resized, 350, 600, 999, kDialogBorder), border + 97);
    EXPECT_NE(Probe(resize).find("data-cur-width=\"497.000000\""), std::string::npos);
}

}  // namespace
}  // namespace norvane::tessel::test
