#pragma once

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A rectangle of a drawn page that shows one colour only.
struct Area {
    const char* what;
    int left, top, right, bottom;
    Rgb colour;
};

inline void ExpectAreas(const PngImage& png, const std::vector<Area>& areas)
{
    for (const Area& area : areas) {
        EXPECT_EQ(png.DifferingIn(area.left, area.top, area.right, area.bottom, area.colour, 0), 0) << area.what;
    }
}

// The gallery's pages drawn by tessel-render with the gallery's scripts, into PNGs of a folder of its
// own: offscreen, or in a real X window on the display the virtual X server's wrapper gives.
class GalleryRendering {
public:
    // A page's url, its window's size ("600x300") and an input script, if any.
    struct Page {
        std::string url;
        std::string size;
        std::string input;
    };

    ProgramOutcome Render(const Page& page, const std::string& png, bool window) const
    {
        std::vector<std::string> arguments{"--root", GALLERY_ROOT, "--url", page.url, "--size", page.size, "--gallery",
                                           "--png", Png(png).string()};
        if (!page.input.empty()) {
            arguments.insert(arguments.end(), {"--input", page.input});
        }
        if (window) {
            arguments.push_back("--window");
        }
        return RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
    }

    std::filesystem::path Png(const std::string& name) const { return folder_.Path() / name; }

    // Draws the page offscreen and checks the areas of its PNG; more, when set, checks the rest.
    void ExpectDrawnOffscreen(const Page& page, const std::vector<Area>& areas,
                              const std::function<void(const PngImage& png)>& more = nullptr) const
    {
        const ProgramOutcome run = Render(page, "offscreen.png", false);
        ASSERT_EQ(run.code, 0) << run.errors;
        const PngImage png(Png("offscreen.png"));
        ASSERT_TRUE(png.IsRead());
        ExpectAreas(png, areas);
        if (more) {
            more(png);
        }
    }

    // The screenshot of the page in an X window equals its offscreen PNG; skipped without a display.
    void ExpectScreenshotEqualsOffscreen(const Page& page, int width, int height) const
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        const ProgramOutcome onScreen = Render(page, "window.png", true);
        ASSERT_EQ(onScreen.code, 0) << onScreen.errors;
        ASSERT_EQ(Render(page, "page.png", false).code, 0);
        const PngImage screenshot(Png("window.png"));
        const PngImage offscreen(Png("page.png"));
        ASSERT_TRUE(screenshot.IsRead() && offscreen.IsRead());
        EXPECT_EQ(screenshot.Width(), width);
        EXPECT_EQ(screenshot.Height(), height);
        EXPECT_EQ(DifferingPixels(screenshot, offscreen), 0);
    }

private:
    TempFolder folder_;
};

}  // namespace norvane::tessel::test
