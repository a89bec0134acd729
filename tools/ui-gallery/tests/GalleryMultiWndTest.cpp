#include "GalleryRendering.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kResizer{0x3A, 0x5C, 0x80};
constexpr Rgb kTitleRow{0x2A, 0x3B, 0x4D};
constexpr Rgb kA{0x8E, 0x3B, 0x46};
constexpr Rgb kB{0x3B, 0x8E, 0x5A};
constexpr Rgb kC{0x3B, 0x5A, 0x8E};

// The gallery's docking layout at 1000 x 600: the left panel 500 px wide inside its 1 px border, the
// 4 px resizer from 500 to 504, the right panel after it; each panel's title row is 24 px high under
// the border, over the shown window. The rows lay their tabs out once their first size is known: the
// waits let that run before the PNG is taken.
const GalleryRendering::Page kLayoutPage{"/pages/multiwnd.html", "1000x600", "wait:0,wait:0"};

TEST(GalleryMultiWndTest, TheSplitItsTitleRowsAndTheShownWindowsAreDrawnOffscreen)
{
    GalleryRendering().ExpectDrawnOffscreen(
        kLayoutPage,
        {
            {"the resizer", 500, 0, 504, 600, kResizer},
            {"the left title row right of its tabs", 300, 1, 499, 25, kTitleRow},
            {"the right title row above its tab's label text", 700, 1, 999, 4, kTitleRow},
            {"the left panel's first window", 1, 25, 499, 599, kA},
            {"the right panel's window", 505, 25, 999, 599, kC},
        },
        [](const PngImage& png) {
            EXPECT_EQ(png.At(502, 300), kResizer);
            EXPECT_EQ(png.DifferingIn(0, 0, 1000, 600, kB, 0), 1000 * 600) << "the second tab's window stays hidden";
        });
}

// The probe's tree of the page, from the main frame on, equals the expected one.
TEST(GalleryMultiWndTest, TheProbePrintsTheLayoutsTree)
{
    const std::vector<std::string> arguments{"--root", GALLERY_ROOT, "/pages/multiwnd.html", "--input", kLayoutPage.input,
                                             "--gallery"};
    TempFolder folder;
    const ProgramOutcome run = RunProgram(TESSEL_PAGE_PROBE_PROGRAM, arguments, folder.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::size_t start = run.output.find("<div id=\"layout\" class=\"main-frame\"");
    const std::size_t end = run.output.find("</body>");
    ASSERT_NE(start, std::string::npos) << run.output;
    ASSERT_NE(end, std::string::npos) << run.output;
    std::ifstream file(std::string(GALLERY_ROOT) + "/tests/multiwnd.dump");
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(run.output.substr(start, end - start), expected.str());
}

// Run by the virtual X server's wrapper on a screen that holds the window.
TEST(GalleryMultiWndTest, TheScreenshotEqualsTheOffscreenPngInAnXWindow)
{
    GalleryRendering().ExpectScreenshotEqualsOffscreen(kLayoutPage, 1000, 600);
}

}  // namespace
}  // namespace norvane::tessel::test
