#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// Colours and places of the head menu's sheet: the bar is 40 px high and lies under the main form's 32 px
// row of window buttons, its search box 240 x 28 at (10, 6) of it; the drop-down opens under it.
constexpr Rgb kBar{0x1E, 0x2A, 0x36};
constexpr Rgb kBox{0x0F, 0x17, 0x20};
const std::vector<std::pair<int, int>> kBarPoints = {{4, 36}, {4, 68}, {640, 35}, {1276, 52}};
const std::vector<std::pair<int, int>> kBoxPoints = {{20, 41}, {130, 41}, {200, 63}};

// The program's render tool over a copy of the built Resources, drawing the main form at 1280 x 720.
class HeadMenuRenderTest : public ::testing::Test {
protected:
    ProgramOutcome Render(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments = {"--root", program.Resources().string(), "--url", "/client/main-form.html",
                                              "--size", "1280x720", "--png", png.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunProgram(VARSELEX_RENDER_PROGRAM, arguments, program.Path());
    }

    TempProgramFolder program;
    const fs::path png = program.Path() / "main-form.png";
    const fs::path drawn = program.Path() / "main-form-drawn.png";
};

TEST_F(HeadMenuRenderTest, TheMainFormDrawsTheBarAndAPressIntoTheEmptyBoxOpensNoHistory)
{
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "drawn");
        const ProgramOutcome run = Render(pressed ? std::vector<std::string>{"--input", "click:130:52"} : std::vector<std::string>{});
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_THAT(run.errors, ::testing::Not(::testing::HasSubstr("unknown tag"))) << run.errors;
        const PngImage image(png);
        ASSERT_TRUE(image.IsRead());
        fs::copy_file(png, fs::temp_directory_path() / (std::string("varselex-head-menu-render-") + (pressed ? "pressed" : "drawn") + ".png"),
                      fs::copy_options::overwrite_existing);
        for (const auto& [x, y] : kBarPoints) {
            EXPECT_TRUE(Near(image.At(x, y), kBar.r, kBar.g, kBar.b, 2)) << x << "," << y;
        }
        for (const auto& [x, y] : kBoxPoints) {
            EXPECT_TRUE(Near(image.At(x, y), kBox.r, kBox.g, kBox.b, 2)) << x << "," << y;
        }
        // No drop-down under the box: the live backend's history is empty, so the press leaves the page
        // under the bar (the template board there included) as it was drawn.
        if (!pressed) {
            fs::copy_file(png, drawn, fs::copy_options::overwrite_existing);
            continue;
        }
        const PngImage before(drawn);
        ASSERT_TRUE(before.IsRead());
        int changed = 0;
        for (int y = 74; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                const Rgb was = before.At(x, y);
                changed += Near(image.At(x, y), was.r, was.g, was.b, 2) ? 0 : 1;
            }
        }
        EXPECT_EQ(changed, 0);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
