#include "norvane/graphics/ImageTarget.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <cairo.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

bool Near(Rgb c, int r, int g, int b, int tolerance = 24)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// A PNG the tool wrote, composed over white.
class Png {
public:
    explicit Png(const fs::path& file) : surface_(cairo_image_surface_create_from_png(file.c_str()))
    {
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface_);
            surface_ = nullptr;
        }
    }
    ~Png()
    {
        if (surface_ != nullptr) {
            cairo_surface_destroy(surface_);
        }
    }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool IsRead() const { return surface_ != nullptr; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }

    Rgb At(int x, int y) const
    {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        const int alpha = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32 ? pixel >> 24 : 255;
        // Premultiplied channels over white.
        const auto over = [alpha](int channel) { return channel + 255 - alpha; };
        return {over(pixel >> 16 & 0xff), over(pixel >> 8 & 0xff), over(pixel & 0xff)};
    }

    // The pixels of the rectangle darker than mid grey.
    int InkIn(int left, int top, int right, int bottom) const
    {
        int ink = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const Rgb c = At(x, y);
                ink += c.r + c.g + c.b < 3 * 128 ? 1 : 0;
            }
        }
        return ink;
    }

private:
    cairo_surface_t* surface_;
};

struct Outcome {
    int code = -1;
    std::string errors;
};

// The fixture page in a resource folder of its own, with its picture: a 60 by 40 PNG, magenta on its
// left half and cyan on its right.
class TesselRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(TESSEL_RENDER_FIXTURE, root(), fs::copy_options::recursive);
        auto picture = graphics::ImageTarget::Create({60, 40});
        ASSERT_TRUE(picture->BeginDraw());
        picture->Clear({1, 0, 1, 1});
        picture->PushAxisAlignedClip({30, 0, 60, 40});
        picture->Clear({0, 1, 1, 1});
        picture->PopAxisAlignedClip();
        picture->EndDraw();
        ASSERT_TRUE(picture->WritePng((root() / "pages" / "picture.png").string()));
    }

    fs::path root() const { return folder_.Path() / "root"; }
    fs::path Output(const std::string& name) const { return folder_.Path() / name; }

    // Runs the tool with the arguments; its exit code and what it wrote to standard error.
    Outcome Render(std::vector<std::string> arguments) const
    {
        const fs::path errors = folder_.Path() / "errors.txt";
        arguments.insert(arguments.begin(), TESSEL_RENDER_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        Outcome run;
        if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
            run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.errors = ReadFile(errors);
        return run;
    }

    Outcome RenderFixture(const fs::path& png, bool window) const
    {
        std::vector<std::string> arguments{"--root",  root().string(), "--url", "/pages/fixture.html",
                                           "--size", "400x300",        "--png", png.string()};
        if (window) {
            arguments.push_back("--window");
        }
        return Render(arguments);
    }

    // What the fixture page shows at its places.
    static void ExpectFixture(const Png& png)
    {
        ASSERT_TRUE(png.IsRead());
        ASSERT_EQ(png.Width(), 400);
        ASSERT_EQ(png.Height(), 300);
        EXPECT_TRUE(Near(png.At(5, 5), 255, 255, 255));
        EXPECT_TRUE(Near(png.At(390, 290), 255, 255, 255));
        // A box with its border.
        EXPECT_TRUE(Near(png.At(22, 50), 0, 0, 255));
        EXPECT_TRUE(Near(png.At(60, 50), 255, 0, 0));
        // Rounded corners leave the page's background.
        EXPECT_TRUE(Near(png.At(170, 60), 0, 192, 0));
        EXPECT_TRUE(Near(png.At(170, 21), 0, 192, 0));
        EXPECT_TRUE(Near(png.At(132, 22), 255, 255, 255));
        EXPECT_TRUE(Near(png.At(208, 98), 255, 255, 255));
        // A gradient from red to blue.
        EXPECT_TRUE(Near(png.At(242, 50), 255, 0, 0, 40));
        EXPECT_TRUE(Near(png.At(358, 50), 0, 0, 255, 40));
        EXPECT_TRUE(Near(png.At(300, 50), 128, 0, 128, 40));
        // A shadow around its box, fading out.
        EXPECT_TRUE(Near(png.At(50, 180), 255, 255, 0));
        for (const auto& [x, y] : {std::pair{15, 180}, std::pair{85, 180}, std::pair{50, 145}, std::pair{50, 215}}) {
            const Rgb c = png.At(x, y);
            EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r > 100 && c.r < 230) << x << "," << y << ": " << c.r;
        }
        EXPECT_TRUE(Near(png.At(50, 245), 255, 255, 255, 4));
        // Chinese and Latin text in black.
        EXPECT_GT(png.InkIn(120, 150, 200, 195), 150);
        EXPECT_GT(png.InkIn(120, 200, 225, 245), 150);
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
    const Outcome run = RenderFixture(Output("page.png"), false);
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectFixture(Png(Output("page.png")));
}

TEST_F(TesselRenderTest, ReportsWhatItCannotDo)
{
    Outcome run = Render({"--root", root().string(), "--url", "/pages/missing.html", "--size", "100x100", "--png",
                      Output("missing.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("NotFoundError: Failed to load file '/pages/missing.html': file not found."));
    EXPECT_THAT(run.errors, HasSubstr("the page '/pages/missing.html' did not load"));
    EXPECT_FALSE(fs::exists(Output("missing.png")));

    for (const std::string size : {"0x10", "10", "10x", "x10", "-5x10", "10x10x10", "9000x10"}) {
        run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--size", size, "--png",
                      Output("bad.png").string()});
        EXPECT_EQ(run.code, 2) << size;
        EXPECT_THAT(run.errors, HasSubstr("the size is WxH")) << size;
    }
    run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--png", Output("bad.png").string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_THAT(run.errors, HasSubstr("usage:"));

    run = Render({"--root", (root() / "nowhere").string(), "--url", "/pages/fixture.html", "--size", "10x10", "--png",
                  Output("bad.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("is not a folder"));

    run = Render({"--root", root().string(), "--url", "/pages/fixture.html", "--size", "10x10", "--png",
                  (root() / "nowhere" / "out.png").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("cannot write"));
}

// Run on a display: the page in a real X window, as a screenshot of the screen.
TEST_F(TesselRenderTest, DrawsTheFixturePageInAnXWindow)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const Outcome run = RenderFixture(Output("window.png"), true);
    ASSERT_EQ(run.code, 0) << run.errors;
    const Png screenshot(Output("window.png"));
    ExpectFixture(screenshot);

    ASSERT_EQ(RenderFixture(Output("page.png"), false).code, 0);
    const Png offscreen(Output("page.png"));
    int differing = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            differing += Near(screenshot.At(x, y), offscreen.At(x, y).r, offscreen.At(x, y).g, offscreen.At(x, y).b, 2)
                             ? 0
                             : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace norvane::tessel::test
