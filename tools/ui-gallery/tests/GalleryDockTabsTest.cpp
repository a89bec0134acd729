#include "GalleryRendering.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

// The colours of the page's windows.
constexpr Rgb kWindowA{0x8E, 0x3B, 0x46};
constexpr Rgb kWindowB{0x3B, 0x8E, 0x5A};
constexpr Rgb kWindowC{0x3B, 0x5A, 0x8E};
constexpr Rgb kWindowD{0x8E, 0x7A, 0x3B};

// The gallery's docking page with the windows "C" and "D" popped out as the two tabs of a dialog at
// (300, 200); its title is pressed at (346, 223) and released over the middle of the first panel,
// which spans (0, 0) to (498, 700) with its content below a 24 px title.
const GalleryRendering::Page kStill{"/pages/dialog-extend-dock-tabs.html", "1000x700", ""};
const GalleryRendering::Page kDocked{"/pages/dialog-extend-dock-tabs.html", "1000x700",
                                     "down:346:223,move:200:300,move:249:350,up:249:350"};

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Before the drop the first panel shows "A" and the dialog "C", its first tab.
TEST(GalleryDockTabsTest, TheDialogShowsItsFirstTabOverThePanels)
{
    GalleryRendering().ExpectDrawnOffscreen(kStill, {{"the first panel's window", 20, 40, 280, 680, kWindowA},
                                                     {"the dialog's first window", 320, 250, 680, 480, kWindowC}});
}

// Dropped on the first panel's middle, the two tabs follow "A": the first of them, "C", is the
// panel's one selected tab and its window alone fills the panel's content; "D" shows nowhere.
TEST(GalleryDockTabsTest, DroppedOnAPanelsMiddleTheFirstTabShows)
{
    GalleryRendering().ExpectDrawnOffscreen(kDocked,
                                            {{"the first panel's content", 2, 40, 496, 698, kWindowC},
                                             {"the second panel where the dialog was", 520, 220, 690, 490, kWindowB}},
                                            [](const PngImage& png) {
                                                EXPECT_EQ(png.DifferingIn(0, 0, 1000, 700, kWindowD, 0),
                                                          1000 * 700)
                                                    << "no pixel of the second tab's window";
                                            });
    const std::vector<std::string> arguments{"--root", GALLERY_ROOT, kDocked.url, "--input", kDocked.input, "--gallery"};
    TempFolder folder;
    const ProgramOutcome run = RunProgram(TESSEL_PAGE_PROBE_PROGRAM, arguments, folder.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.output.find("tessel-ui-dialog-extend-frame"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "tessel-ui-multiwnd-extend-panel-title-item-select"), 1) << run.output;
}

// Run by the virtual X server's wrapper on a screen that holds the window: the window shows the same.
TEST(GalleryDockTabsTest, DroppedOnAPanelsMiddleTheFirstTabShowsInAnXWindow)
{
    const GalleryRendering rendering;
    rendering.ExpectScreenshotEqualsOffscreen(kDocked, 1000, 700);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const PngImage screenshot(rendering.Png("window.png"));
    ExpectAreas(screenshot, {{"the first panel's content", 2, 40, 496, 698, kWindowC},
                             {"the second panel where the dialog was", 520, 220, 690, 490, kWindowB}});
}

}  // namespace
}  // namespace norvane::tessel::test
