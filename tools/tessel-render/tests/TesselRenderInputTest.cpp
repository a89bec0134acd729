/*
 * Runs tessel-render on the gallery's pages and judges it by its exit code, its error output and
 * the PNG it leaves. Every run of a test writes the same page.png in the fixture's folder, so a
 * picture has to be read before the next run replaces it. The tests separate input that fails on
 * the loaded page, which ends with code 1, from input that is refused as bad usage, which ends
 * with code 2.
 */
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::HasSubstr;

constexpr Rgb kDark{0x20, 0x30, 0x40};
constexpr Rgb kOrange{0xFF, 0x80, 0x00};

// tessel-render on the control gallery's pages.
class TesselRenderInputTest : public ::testing::Test {
protected:
    ProgramOutcome Render(const std::string& url, const std::string& size, std::vector<std::string> more) const
    {
        // The arguments common to all runs come first; the flags of the single case follow them.
        std::vector<std::string> arguments{"--root", GALLERY_ROOT, "--url", url,
                                           "--size", size,         "--png", Png().string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
    }
    std::filesystem::path Png() const { return folder_.Path() / "page.png"; }

private:
    // GoogleTest makes a new fixture object for each test, so a page.png left by one test cannot
    // satisfy or upset another.
    TempFolder folder_;
};

// The input page's box, 100 x 40 at (10, 10), lights up when it is clicked.
TEST_F(TesselRenderInputTest, TheInputRunsBeforeThePngIsDrawn)
{
    struct Case {
        std::vector<std::string> arguments;
        Rgb box;
    };
    // The box covers x from 10 to 110 and y from 10 to 50, so 60:30 is its centre and 300:300 lies
    // outside it. The third case leaves the box first and clicks it afterwards, which shows that
    // the steps run in the order given.
    const Case cases[] = {
        {{"--gallery"}, kDark},
        {{"--gallery", "--input", "click:#box"}, kOrange},
        {{"--gallery", "--input", "move:300:300,click:60:30"}, kOrange},
        {{"--gallery", "--input", "click:300:300"}, kDark},
    };
    for (const Case& c : cases) {
        const ProgramOutcome run = Render("/pages/input.html", "600x480", c.arguments);
        ASSERT_EQ(run.code, 0) << run.errors;
        const PngImage png(Png());
        ASSERT_TRUE(png.IsRead());
        EXPECT_EQ(png.DifferingIn(10, 10, 110, 50, c.box, 2), 0) << testing::PrintToString(c.arguments);
        // The page's corner beside the box stays dark in every case, so a click that coloured the
        // whole page would fail here.
        EXPECT_EQ(png.DifferingIn(0, 0, 10, 10, kDark, 2), 0);
    }
}

TEST_F(TesselRenderInputTest, TheGalleryIndexWritesItsLineIntoItsBox)
{
    // The line's box: 560 x 30 at (20, 60), white.
    ProgramOutcome run = Render("/pages/index.html", "600x120", {"--gallery"});
    ASSERT_EQ(run.code, 0) << run.errors;
    // The corners follow from the box: 20 + 560 = 580 and 60 + 30 = 90.
    EXPECT_GT(PngImage(Png()).InkIn(20, 60, 580, 90), 200);

    // Without the gallery no script writes it.
    run = Render("/pages/index.html", "600x120", {});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(PngImage(Png()).InkIn(20, 60, 580, 90), 0);
}

TEST_F(TesselRenderInputTest, InputThatCannotRunEndsTheRun)
{
    // The input is well formed and fails only when the element is looked up in the page. This is
    // the test's first run, so a page.png found afterwards could only come from it.
    ProgramOutcome run = Render("/pages/input.html", "600x480", {"--gallery", "--input", "click:#nowhere"});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("tessel-render: no element matches '#nowhere'"));
    EXPECT_FALSE(std::filesystem::exists(Png()));

    // Each entry is refused with the usage text. "move:1:2:3" has one number more than the moves
    // that work above, and "click:" names no target.
    for (const std::string input : {"wheel:1:2", "tap:1:2", "wait:-5", "key:A", "move:1:2:3", "click:"}) {
        run = Render("/pages/input.html", "600x480", {"--input", input});
        EXPECT_EQ(run.code, 2) << input;
        EXPECT_THAT(run.errors, HasSubstr("usage:")) << input;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
