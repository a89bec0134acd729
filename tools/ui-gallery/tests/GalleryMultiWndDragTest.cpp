#include "GalleryRendering.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace norvane::tessel::test {
namespace {

constexpr Rgb kIndicator{0x3A, 0x5C, 0x80};

// The docking layout of the gallery, its first tab pressed at the left of its label and dragged in
// steps to (990, 300), over the right external indicator, without a release; and the same page without
// the drag. The rows lay their tabs out first.
const GalleryRendering::Page kDragged{"/pages/multiwnd-drag.html", "1000x600",
                                      "wait:0,wait:0,down:5:13,move:80:40,move:300:200,move:600:300,move:990:300"};
const GalleryRendering::Page kStill{"/pages/multiwnd-drag.html", "1000x600", "wait:0,wait:0"};

// The preview of the right half covers (500, 0, 1000, 600); the indicator's body above the ghost that
// follows the pointer shows the indicator's colour.
TEST(GalleryMultiWndDragTest, ThePreviewCoversTheRightHalfAndTheRightIndicatorShows)
{
    const GalleryRendering rendering;
    ASSERT_EQ(rendering.Render(kDragged, "dragged.png", false).code, 0);
    ASSERT_EQ(rendering.Render(kStill, "still.png", false).code, 0);
    const PngImage dragged(rendering.Png("dragged.png"));
    const PngImage still(rendering.Png("still.png"));
    ASSERT_TRUE(dragged.IsRead() && still.IsRead());
    EXPECT_NE(dragged.At(750, 450), still.At(750, 450)) << "inside the preview";
    EXPECT_NE(dragged.At(510, 100), still.At(510, 100)) << "inside the preview, near its left edge";
    EXPECT_EQ(dragged.At(250, 450), still.At(250, 450)) << "the left half";
    EXPECT_EQ(dragged.At(450, 100), still.At(450, 100)) << "the left half";
    ExpectAreas(dragged, {{"the right external indicator above the ghost", 982, 266, 998, 286, kIndicator}});
    EXPECT_NE(still.At(990, 275), kIndicator) << "no indicator without the drag";
}

// The probe's tree from the preview frame on: the frame, the nine indicators in their order and the
// ghost with its three buttons.
TEST(GalleryMultiWndDragTest, TheProbePrintsTheIndicatorsAndTheGhost)
{
    const std::vector<std::string> arguments{"--root", GALLERY_ROOT, "/pages/multiwnd-drag.html", "--input",
                                             kDragged.input, "--gallery"};
    TempFolder folder;
    const ProgramOutcome run = RunProgram(TESSEL_PAGE_PROBE_PROGRAM, arguments, folder.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::size_t start = run.output.find("<div class=\"tessel-ui-multiwnd-extend-drag-indicator-frame\">");
    const std::size_t end = run.output.find("</body>");
    ASSERT_NE(start, std::string::npos) << run.output;
    ASSERT_NE(end, std::string::npos) << run.output;
    std::ifstream file(std::string(GALLERY_ROOT) + "/tests/multiwnd-drag.dump");
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(run.output.substr(start, end - start), expected.str());
}

// Run by the virtual X server's wrapper on a screen that holds the window.
TEST(GalleryMultiWndDragTest, TheScreenshotEqualsTheOffscreenPngInAnXWindow)
{
    GalleryRendering().ExpectScreenshotEqualsOffscreen(kDragged, 1000, 600);
}

}  // namespace
}  // namespace norvane::tessel::test
