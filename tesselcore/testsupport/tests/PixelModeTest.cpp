/*
 * Checks the pixel mode of PageHarness in two ways: single pixels of a known box are compared with
 * their colours, then the whole frame is written as a PNG and compared with one that the render
 * program makes from the same folder and page.
 */
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace norvane::tessel::test {
namespace {

// The box fixture drawn into pixels: a 100 x 40 box of #FF8000 at (10, 10) on a #203040 body.
TEST(PixelModeTest, TheLastFrameHoldsThePagesPixelsAndEqualsTesselRendersPng)
{
    PageHarness page(PageHarness::Settings{.pixels = true});
    std::filesystem::copy(PAGE_HARNESS_FIXTURE, page.ResourceFolder(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(page.Load(L"/pages/box.html"));

    // The box covers x 10 to 109 and y 10 to 49: (10, 10) and (109, 49) are its corner pixels,
    // while x = 110 is the first column past it. (999, 699) is the last pixel of the 1000 x 700
    // frame.
    EXPECT_EQ(page.PixelAt(60, 30), "#FF8000");
    EXPECT_EQ(page.PixelAt(10, 10), "#FF8000");
    EXPECT_EQ(page.PixelAt(109, 49), "#FF8000");
    EXPECT_EQ(page.PixelAt(5, 5), "#203040");
    EXPECT_EQ(page.PixelAt(110, 30), "#203040");
    EXPECT_EQ(page.PixelAt(999, 699), "#203040");

    const TempFolder output;
    ASSERT_TRUE(page.WritePng(output.Path() / "frame.png"));
    // The size given here has to match the harness's frame, or the two images could not be equal.
    const ProgramOutcome run = RunProgram(TESSEL_RENDER_PROGRAM,
                                          {"--root", page.ResourceFolder().string(), "--url", "/pages/box.html",
                                           "--size", "1000x700", "--png", (output.Path() / "tool.png").string()},
                                          output.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage frame(output.Path() / "frame.png");
    const PngImage tool(output.Path() / "tool.png");
    ASSERT_TRUE(frame.IsRead() && tool.IsRead());
    EXPECT_EQ(frame.Width(), 1000);
    EXPECT_EQ(frame.Height(), 700);
    EXPECT_EQ(DifferingPixels(frame, tool), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
