/*
 * Renders a fixture page with tessel-render and probes the resulting PNG at known places. SetUp
 * copies the page into a temporary root and draws the picture that it shows, so every test starts
 * from a complete resource folder. The offscreen and the window test run the same command but for
 * one flag and share one list of expected colours; the window test then compares its screenshot
 * with an offscreen picture as well. The error test checks exit codes and messages for bad
 * arguments, missing files and an output that cannot be written.
 */
#include "norvane/graphics/ImageTarget.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The fixture page in a resource folder of its own, with its picture: a 60 by 40 PNG, magenta on its
// left half and cyan on its right.
class TesselRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes first because it creates the root and its pages folder, into which the
        // picture is written below. Working on a copy also leaves the fixture's own folder
        // unchanged.
        fs::copy(TESSEL_RENDER_FIXTURE, root(), fs::copy_options::recursive);
        auto picture = graphics::ImageTarget::Create({60, 40});
        ASSERT_TRUE(picture->BeginDraw());
        // The first Clear fills all 60 x 40 with magenta. The clip then limits the second to x
        // from 30 to 60, so cyan covers the right half only.
        picture->Clear({1, 0, 1, 1});
        picture->PushAxisAlignedClip({30, 0, 60, 40});
        picture->Clear({0, 1, 1, 1});
        picture->PopAxisAlignedClip();
        picture->EndDraw();
        ASSERT_TRUE(picture->WritePng((root() / "pages" / "picture.png").string()));
    }

    // The root is a subfolder of the temporary folder, so the PNGs that Output names lie beside
    // the resources and not among them.
    fs::path root() const { return folder_.Path() / "root"; }
    fs::path Output(const std::string& name) const { return folder_.Path() / name; }

    // Runs the tool with the arguments; its exit code and what it wrote to standard error.
    ProgramOutcome Render(const std::vector<std::string>& arguments) const
    {
        return RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
    }

    ProgramOutcome RenderFixture(const fs::path& png, bool window) const
    {
        // The size has to agree with the 400 x 300 that ExpectFixture asserts, and its probe
        // points are laid out for that size.
        std::vector<std::string> arguments{"--root",  root().string(), "--url", "/pages/fixture.html",
                                           "--size", "400x300",        "--png", png.string()};
        if (window) {
            arguments.push_back("--window");
        }
        return Render(arguments);
    }

    // What the fixture page shows at its places.
    static void ExpectFixture(const PngImage& png)
    {
        // A failed ASSERT leaves this helper only, and the calling test goes on. The size is
        // settled before any pixel is read, as the probes reach up to (390, 290).
        ASSERT_TRUE(png.IsRead());
        ASSERT_EQ(png.Width(), 400);
        ASSERT_EQ(png.Height(), 300);
        EXPECT_TRUE(Near(png.At(5, 5), 255, 255, 255));
        EXPECT_TRUE(Near(png.At(390, 290), 255, 255, 255));
        // A box with its border.
        EXPECT_TRUE(Near(png.At(22, 50), 0, 0, 255));
        // At the same height, x = 22 lies in the blue border and x = 60 in the red inside.
        EXPECT_TRUE(Near(png.At(60, 50), 255, 0, 0));
        // Rounded corners leave the page's background.
        EXPECT_TRUE(Near(png.At(170, 60), 0, 192, 0));
        // One pixel row away from the corner probe below, but in the middle of the top edge, the
        // box is still green. So the white at (132, 22) comes from the rounding and not from a box
        // that starts lower.
        EXPECT_TRUE(Near(png.At(170, 21), 0, 192, 0));
        EXPECT_TRUE(Near(png.At(132, 22), 255, 255, 255));
        EXPECT_TRUE(Near(png.At(208, 98), 255, 255, 255));
        // A gradient from red to blue.
        EXPECT_TRUE(Near(png.At(242, 50), 255, 0, 0, 40));
        EXPECT_TRUE(Near(png.At(358, 50), 0, 0, 255, 40));
        // 300 is midway between the two probes above, (242 + 358) / 2, so red and blue each stand
        // at about half of 255. The wide tolerance of 40 also allows for the end probes lying a
        // little inside the gradient.
        EXPECT_TRUE(Near(png.At(300, 50), 128, 0, 128, 40));
        // A shadow around its box, fading out.
        EXPECT_TRUE(Near(png.At(50, 180), 255, 255, 0));
        // The four points lie 35 pixels left, right, above and below the box's centre at (50,
        // 180), so a shadow shifted to one side or missing there fails.
        for (const auto& [x, y] : {std::pair{15, 180}, std::pair{85, 180}, std::pair{50, 145}, std::pair{50, 215}}) {
            const Rgb c = png.At(x, y);
            // Equal channels mean grey. The bounds rule out the white background, which is 255, as
            // well as a solid black edge.
            EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 100 && c.r < 230) << x << "," << y << ": " << c.r;
        }
        // 65 pixels below the centre the shadow has to be nearly gone, within 4 of white.
        EXPECT_TRUE(Near(png.At(50, 245), 255, 255, 255, 4));
        // Chinese and Latin text in black.
        EXPECT_GT(png.InkIn(120, 150, 200, 195), 150);
        EXPECT_GT(png.InkIn(120, 200, 225, 245), 150);
        // The strip to the right of both text areas must be empty, so a line that runs too wide is
        // caught here.
        EXPECT_EQ(png.InkIn(228, 150, 255, 250), 0);
        // The picture, the right way round.
        EXPECT_TRUE(Near(png.At(275, 170), 255, 0, 255));
        EXPECT_TRUE(Near(png.At(305, 170), 0, 255, 255));
    }

private:
    TempFolder folder_;
};

TEST_F(TesselRenderTest, DrawsTheFixturePageOffscreen)
{
    const ProgramOutcome run = RenderFixture(Output("page.png"), false);
    // The error output is added to the failure message, since without a picture it is the only
    // clue to what went wrong.
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectFixture(PngImage(Output("page.png")));
}

TEST_F(TesselRenderTest, ReportsWhatItCannotDo)
{
    // The arguments are valid, so the failure comes from the page itself: code 1, the loader's
    // error and the tool's own message, and no PNG.
    ProgramOutcome run = Render({"--root", root().string(), "--url", "/pages/missing.html", "--size", "100x100",
                                 "--png", Output("missing.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("NotFoundError: Failed to load file '/pages/missing.html': file not found."));
    EXPECT_THAT(run.errors, HasSubstr("the page '/pages/missing.html' did not load"));
    EXPECT_FALSE(fs::exists(Output("missing.png")));

    // These cover a zero, a missing height or width, a negative number and a third number.
    // "9000x10" has the right form and is refused all the same. All of them end with code 2, as
    // errors of the command line.
    for (const std::string size : {"0x10", "10", "10x", "x10", "-5x10", "10x10x10", "9000x10"}) {
        run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--size", size, "--png",
                      Output("bad.png").string()});
        EXPECT_EQ(run.code, 2) << size;
        EXPECT_THAT(run.errors, HasSubstr("the size is WxH")) << size;
    }
    // Leaving --size out altogether gives the general usage text instead of the message about the
    // size.
    run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--png", Output("bad.png").string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.errors, HasSubstr("usage:"));

    // The command line is well formed here, so a root that does not exist ends with code 1 and not
    // 2.
    run = Render({"--root", (root() / "nowhere").string(), "--url", "/pages/fixture.html", "--size", "10x10", "--png",
                  Output("bad.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("is not a folder"));

    // The page and the size are good; only the folder of the PNG does not exist, so it is the
    // writing that must fail.
    run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--size", "10x10", "--png",
                  (root() / "nowhere" / "out.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("cannot write"));
}

// Run on a display: the page in a real X window, as a screenshot of the screen.
TEST_F(TesselRenderTest, DrawsTheFixturePageInAnXWindow)
{
    // The skip stands in this test and not in SetUp, so that the offscreen tests still run without
    // a display.
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const ProgramOutcome run = RenderFixture(Output("window.png"), true);
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage screenshot(Output("window.png"));
    // The screenshot is first held against the known colours. The comparison below then extends
    // the check to the pixels between the probes, and could not tell on its own if both pictures
    // were wrong in the same way.
    ExpectFixture(screenshot);

    ASSERT_EQ(RenderFixture(Output("page.png"), false).code, 0);
    const PngImage offscreen(Output("page.png"));
    EXPECT_EQ(DifferingPixels(screenshot, offscreen, 2), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
