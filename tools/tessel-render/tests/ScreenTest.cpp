/*
 * Checks the virtual X screen and runs the renderer against it. One test opens the display itself
 * and compares its size with the one asked for; the other renders the box page in a window and
 * then offscreen, and compares the two PNGs. Both take the asked size from the same helper, so the
 * first test backs the number by which the second decides whether to expect a picture or a
 * refusal. Without DISPLAY the fixture skips both.
 */
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace norvane::tessel::test {
namespace {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The screen that XVFB_SCREEN asks the wrapper for, 640 x 480 without it.
ScreenSize AskedScreen()
{
    // "1280x800" replaces both defaults. "1280" converts one number only, so the expectation fails
    // and the height stays 480.
    ScreenSize size{640, 480};
    if (const char* asked = std::getenv("XVFB_SCREEN")) {
        EXPECT_EQ(std::sscanf(asked, "%dx%d", &size.width, &size.height), 2) << asked;
    }
    return size;
}

// Run by the virtual X server's wrapper.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
    }
};

TEST_F(ScreenTest, TheVirtualScreenHasTheAskedSize)
{
    Display* display = XOpenDisplay(nullptr);
    // The size macros below read through this pointer, so a failed open has to end the test here.
    ASSERT_NE(display, nullptr);
    const ScreenSize asked = AskedScreen();
    EXPECT_EQ(DisplayWidth(display, DefaultScreen(display)), asked.width);
    EXPECT_EQ(DisplayHeight(display, DefaultScreen(display)), asked.height);
    XCloseDisplay(display);
}

// The 1000 x 700 box page in a real X window where it fits the screen.
TEST_F(ScreenTest, AWindowThatFitsTheScreenShowsWhatTheOffscreenSurfaceShows)
{
    const TempFolder folder;
    const auto render = [&](const std::string& png, bool window) {
        std::vector<std::string> arguments{"--root", BOX_FIXTURE, "--url", "/pages/box.html", "--size", "1000x700",
                                           "--png", (folder.Path() / png).string()};
        if (window) {
            arguments.push_back("--window");
        }
        return RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder.Path());
    };
    const ProgramOutcome onScreen = render("window.png", true);
    const ScreenSize asked = AskedScreen();
    // With the default screen 640 < 1000, so the run must fail and name both sizes. A screen of
    // exactly 1000x700 counts as fitting.
    if (asked.width < 1000 || asked.height < 700) {
        EXPECT_EQ(onScreen.code, 1);
        EXPECT_THAT(onScreen.errors, ::testing::HasSubstr("a window of 1000x700 does not fit the screen of " +
                                                          std::to_string(asked.width) + "x" +
                                                          std::to_string(asked.height)));
        return;
    }
    ASSERT_EQ(onScreen.code, 0) << onScreen.errors;
    ASSERT_EQ(render("page.png", false).code, 0);
    const PngImage screenshot(folder.Path() / "window.png");
    const PngImage offscreen(folder.Path() / "page.png");
    ASSERT_TRUE(screenshot.IsRead() && offscreen.IsRead());
    EXPECT_EQ(screenshot.Width(), 1000);
    EXPECT_EQ(screenshot.Height(), 700);
    // The exact orange inside the box shows that the page was drawn: two equally blank pictures
    // would also have no differing pixels.
    EXPECT_TRUE(Near(screenshot.At(60, 30), 0xFF, 0x80, 0x00, 0));
    EXPECT_EQ(DifferingPixels(screenshot, offscreen), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
