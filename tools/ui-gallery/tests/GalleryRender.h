#pragma once

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A gallery page drawn by tessel-render, after the input, into a folder of its own: offscreen, or in a
// real X window whose screenshot is the PNG.
class GalleryRender {
public:
    // A rectangle of the PNG, right and bottom excluded, that is all of one colour.
    struct Area {
        const char* what;
        int left, top, right, bottom;
        Rgb colour;
    };

    GalleryRender(std::string url, int width, int height, std::string input)
        : url_(std::move(url)), width_(width), height_(height), input_(std::move(input))
    {
    }

    ProgramOutcome Render(const std::string& png, bool window) const
    {
        std::vector<std::string> arguments{"--root", GALLERY_ROOT, "--url", url_, "--size",
                                           std::to_string(width_) + "x" + std::to_string(height_), "--gallery",
                                           "--input", input_, "--png", Png(png).string()};
        if (window) {
            arguments.push_back("--window");
        }
        return RunProgram(TESSEL_RENDER_PROGRAM, arguments, folder_.Path());
    }
    std::filesystem::path Png(const std::string& name) const { return folder_.Path() / name; }

    // Drawn offscreen, every area is exactly its colour.
    void ExpectOffscreenAreas(const std::string& png, const std::vector<Area>& areas) const
    {
        const ProgramOutcome run = Render(png, false);
        ASSERT_EQ(run.code, 0) << run.errors;
        const PngImage image(Png(png));
        ASSERT_TRUE(image.IsRead());
        for (const Area& area : areas) {
            EXPECT_EQ(image.DifferingIn(area.left, area.top, area.right, area.bottom, area.colour, 0), 0) << area.what;
        }
    }

    // On an X display, the screenshot of the window is the offscreen PNG, pixel for pixel; the test is
    // skipped without a display.
    void ExpectTheScreenshotToEqualTheOffscreenPng() const
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        const ProgramOutcome onScreen = Render("window.png", true);
        ASSERT_EQ(onScreen.code, 0) << onScreen.errors;
        ASSERT_EQ(Render("page.png", false).code, 0);
        const PngImage screenshot(Png("window.png"));
        const PngImage offscreen(Png("page.png"));
        ASSERT_TRUE(screenshot.IsRead() && offscreen.IsRead());
        EXPECT_EQ(screenshot.Width(), width_);
        EXPECT_EQ(screenshot.Height(), height_);
        EXPECT_EQ(DifferingPixels(screenshot, offscreen), 0);
    }

private:
    std::string url_;
    int width_;
    int height_;
    std::string input_;
    TempFolder folder_;
};

}  // namespace norvane::tessel::test
