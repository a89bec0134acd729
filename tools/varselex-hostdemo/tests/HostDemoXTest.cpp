#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tools/common/PageCanvas.h"
#include "tools/x-input/XSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;
using norvane::tessel::test::DifferingPixels;
using norvane::tessel::test::PngImage;
using norvane::tessel::test::ProgramOutcome;
using norvane::tessel::test::ReadFile;
using norvane::tessel::test::Rgb;
using norvane::tessel::test::RunProgram;
using norvane::tessel::test::RunningProgram;
using norvane::tessel::test::TempFolder;
using norvane::tessel::test::WaitFor;

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The test's own view of the X server: windows found by class, their geometry, the pointer and keys
// driven through XTest, and screenshots.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Display* display() const { return display_; }

    // The first window, depth first below the root, whose X class is className.
    Window Find(const std::string& className) const
    {
        return win32::test::FindWindowWhere(
            display_, [&](Window window) { return win32::test::ClassOf(display_, window) == className; });
    }

    Window WaitForClass(const std::string& className) const
    {
        Window found = 0;
        WaitFor([&] { return (found = Find(className)) != 0; });
        return found;
    }

    Geometry Of(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        Geometry geometry{0, 0, attributes.width, attributes.height};
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x, &geometry.y, &child);
        return geometry;
    }

    std::string Title(Window window) const { return win32::test::Title(display_, window); }

    void MoveTo(int x, int y) const
    {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
        XSync(display_, False);
    }
    void Button(unsigned button, bool press) const
    {
        XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void Click(unsigned button) const
    {
        Button(button, true);
        Button(button, false);
    }
    void Type(const std::string& text) const
    {
        for (const char c : text) {
            const KeyCode code = XKeysymToKeycode(display_, static_cast<KeySym>(c));
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
        }
        XSync(display_, False);
    }
    void Close(Window window) const { win32::test::RequestClose(display_, window); }
    bool Screenshot(Window window, int width, int height, const std::filesystem::path& png) const
    {
        std::string error;
        const bool written = norvane::tools::WriteScreenshot(display_, window, width, height, png, error);
        EXPECT_TRUE(written) << error;
        return written;
    }

private:
    Display* display_;
};

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class HostDemoXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_NE(screen_.display(), nullptr);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        ASSERT_TRUE(XTestQueryExtension(screen_.display(), &event, &error, &major, &minor));
        ASSERT_EQ(DisplayWidth(screen_.display(), DefaultScreen(screen_.display())), kScreenWidth);
    }

    // Starts the demo on the fixture page and waits until the page is shown; its dialog's window.
    // The variables of environment are set for the demo alone.
    std::unique_ptr<RunningProgram> Start(bool main, Window* dialog = nullptr, const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> words{"/usr/bin/env"};
        words.insert(words.end(), environment.begin(), environment.end());
        words.insert(words.end(), {HOSTDEMO_PROGRAM, "--root", HOSTDEMO_FIXTURE, "--url", "/pages/host.html"});
        if (main) {
            words.push_back("--main");
        }
        auto demo = std::make_unique<RunningProgram>(words, folder_.Path() / "demo-errors.txt");
        EXPECT_TRUE(demo->WaitForLine("shown ")) << ReadFile(folder_.Path() / "demo-errors.txt");
        if (dialog != nullptr) {
            *dialog = screen_.WaitForClass("#32770");
            EXPECT_NE(*dialog, 0u);
        }
        return demo;
    }

    // Closes the demo's dialog as a window manager would and waits for its last lines.
    void Close(RunningProgram& demo, Window dialog)
    {
        screen_.Close(dialog);
        EXPECT_TRUE(demo.WaitForLine("result 0"));
        EXPECT_EQ(demo.Wait(), 0);
    }

    // Presses the bottom-right corner of the main dialog, pulls it by (-50, -30) and lets go; the
    // screen afterwards goes to shots/ under the name.
    void PullCorner(Window dialog, const std::string& shot)
    {
        const Geometry before = screen_.Of(dialog);
        const int x = before.x + before.width - 1;
        const int y = before.y + before.height - 1;
        screen_.MoveTo(x, y);
        std::this_thread::sleep_for(100ms);
        screen_.Button(1, true);
        // The one who resizes (the layer or the window manager) takes the pointer first.
        std::this_thread::sleep_for(400ms);
        for (int step = 1; step <= 5; ++step) {
            screen_.MoveTo(x - 10 * step, y - 6 * step);
            std::this_thread::sleep_for(50ms);
        }
        std::this_thread::sleep_for(200ms);
        screen_.Button(1, false);
        EXPECT_TRUE(WaitFor([&] {
            const Geometry after = screen_.Of(dialog);
            return after.width == before.width - 50 && after.height == before.height - 30;
        }, 5s)) << "the dialog is " << screen_.Of(dialog).width << " x " << screen_.Of(dialog).height;
        // The page is laid out again at its host's new size (the list keeps its right margin), framed as
        // before.
        const Geometry after = screen_.Of(dialog);
        const std::filesystem::path png = std::filesystem::path(HOSTDEMO_SHOTS) / shot;
        const Rgb background{0x20, 0x30, 0x4a};
        const auto laidOut = [&](const PngImage& image) {
            return image.At(after.width - 1, after.height / 2) == (Rgb{0x44, 0x4A, 0x54}) &&
                   image.At(after.width - 2 - 5, 100) == background && image.At(after.width - 2 - 15, 100) != background;
        };
        WaitFor([&] {
            return screen_.Screenshot(dialog, after.width, after.height, png) && laidOut(PngImage(png));
        }, 5s);
        EXPECT_TRUE(laidOut(PngImage(png)));
    }

    Screen screen_;
    TempFolder folder_;
};

TEST_F(HostDemoXTest, TheLoginWindowIsCentredAtItsSizeWithItsTitle)
{
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(false, &dialog);
    ASSERT_NE(dialog, 0u);
    const Geometry geometry = screen_.Of(dialog);
    EXPECT_EQ(geometry.width, 682);
    EXPECT_EQ(geometry.height, 452);
    EXPECT_EQ(geometry.x, kScreenWidth / 2 - 682 / 2);
    EXPECT_EQ(geometry.y, kScreenHeight / 2 - 452 / 2);
    EXPECT_EQ(screen_.Title(dialog), "登录窗口");
    const Window host = screen_.Find("MfcLoginWrapper");
    ASSERT_NE(host, 0u);
    const Geometry hosted = screen_.Of(host);
    EXPECT_EQ(hosted.x, geometry.x);
    EXPECT_EQ(hosted.width, 682);
    Close(*demo, dialog);
}

TEST_F(HostDemoXTest, TheMainDialogIsFramedByTwoPixelsOfItsColour)
{
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(true, &dialog);
    ASSERT_NE(dialog, 0u);
    const Geometry geometry = screen_.Of(dialog);
    EXPECT_EQ(geometry.width, kScreenWidth);
    EXPECT_EQ(geometry.height, kScreenHeight);
    EXPECT_EQ(screen_.Title(dialog), "行情查看器客户端");
    const std::filesystem::path png = folder_.Path() / "main.png";
    // The frame is drawn when the server first shows the dialog; the page's own colour fills the rest.
    int wrong = -1;
    WaitFor([&] {
        if (!screen_.Screenshot(dialog, geometry.width, geometry.height, png)) {
            return true;
        }
        const PngImage shot(png);
        const Rgb frame{0x44, 0x4A, 0x54};
        wrong = shot.DifferingIn(0, 0, geometry.width, 2, frame, 0) +
                shot.DifferingIn(0, geometry.height - 2, geometry.width, geometry.height, frame, 0) +
                shot.DifferingIn(0, 0, 2, geometry.height, frame, 0) +
                shot.DifferingIn(geometry.width - 2, 0, geometry.width, geometry.height, frame, 0);
        return wrong == 0 && shot.DifferingIn(2, 2, geometry.width - 2, geometry.height - 2, frame, 0) > 0;
    }, 5s);
    EXPECT_EQ(wrong, 0);
    const PngImage shot(png);
    EXPECT_EQ(shot.At(geometry.width / 2, 500), (Rgb{0x20, 0x30, 0x4a}));
    std::filesystem::copy_file(png, std::filesystem::path(HOSTDEMO_SHOTS) / "main-dialog.png",
                               std::filesystem::copy_options::overwrite_existing);
    Close(*demo, dialog);
}

TEST_F(HostDemoXTest, APointerAndTypedTextReachThePage)
{
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(false, &dialog);
    ASSERT_NE(dialog, 0u);
    const Geometry at = screen_.Of(dialog);
    // The field, then the list below its rows.
    screen_.MoveTo(at.x + 50, at.y + 225);
    screen_.Click(1);
    EXPECT_TRUE(demo->WaitForLine("click input#name"));
    screen_.MoveTo(at.x + 100, at.y + 170);
    EXPECT_TRUE(demo->WaitForLine("mousemove div#list"));
    screen_.Click(5);
    EXPECT_TRUE(demo->WaitForLine("wheel div#list"));
    screen_.Type("abc");
    for (int typed = 0; typed < 3; ++typed) {
        EXPECT_TRUE(demo->WaitForLine("input input#name"));
    }
    // The field shows the text.
    const std::filesystem::path png = std::filesystem::path(HOSTDEMO_SHOTS) / "typed.png";
    const Window host = screen_.Find("MfcLoginWrapper");
    EXPECT_TRUE(WaitFor([&] {
        return screen_.Screenshot(host, 682, 452, png) && PngImage(png).InkIn(12, 212, 208, 238) > 20;
    }, 5s));
    screen_.Close(dialog);
    const std::optional<std::string> active = demo->WaitForLine("active ");
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, "active input#name value \"abc\"");
    EXPECT_TRUE(demo->WaitForLine("result 0"));
    EXPECT_EQ(demo->Wait(), 0);
    EXPECT_THAT(demo->Lines(), ::testing::Contains("keydown input#name"));
}

// Characters outside ASCII typed on keys bound to them just now, as a layout switch or an input tool
// delivers them, reach the field with the ASCII ones: through the keyboard extension's mapping, and
// through the core protocol's, whose change the demo hears of as a client without the extension.
TEST_F(HostDemoXTest, TextOutsideAsciiTypedOnKeysBoundJustNowReachesTheField)
{
    struct Keyboard {
        const char* name;
        std::vector<std::string> environment;
    } keyboards[] = {{"xkb", {}}, {"core", {"XKB_DISABLE=1"}}};
    std::string error;
    const std::unique_ptr<norvane::tools::XSession> keyboard = norvane::tools::XSession::Open(error);
    ASSERT_NE(keyboard, nullptr) << error;
    // Characters new to each run, so that each binds keys anew.
    const std::string texts[] = {"张三测试😀abc", "李四行情😁xyz"};
    for (std::size_t run = 0; run < std::size(keyboards); ++run) {
        SCOPED_TRACE(keyboards[run].name);
        Window dialog = 0;
        const std::unique_ptr<RunningProgram> demo = Start(false, &dialog, keyboards[run].environment);
        ASSERT_NE(dialog, 0u);
        const Geometry at = screen_.Of(dialog);
        screen_.MoveTo(at.x + 50, at.y + 225);
        screen_.Click(1);
        EXPECT_TRUE(demo->WaitForLine("click input#name"));
        // A key typed first has the demo read the mapping before the text's keys are bound.
        ASSERT_TRUE(keyboard->Type("a"));
        EXPECT_TRUE(demo->WaitForLine("input input#name"));
        ASSERT_TRUE(keyboard->Type(texts[run]));
        // Eight characters, one input each.
        for (int character = 0; character < 8; ++character) {
            EXPECT_TRUE(demo->WaitForLine("input input#name")) << character;
        }
        const std::filesystem::path png = std::filesystem::path(HOSTDEMO_SHOTS) / ("typed-" + std::string(keyboards[run].name) + ".png");
        const Window host = screen_.Find("MfcLoginWrapper");
        EXPECT_TRUE(WaitFor([&] {
            return screen_.Screenshot(host, 682, 452, png) && PngImage(png).InkIn(12, 212, 208, 238) > 100;
        }, 5s));
        screen_.Close(dialog);
        const std::optional<std::string> active = demo->WaitForLine("active ");
        ASSERT_TRUE(active);
        EXPECT_EQ(*active, "active input#name value \"a" + texts[run] + "\"");
        EXPECT_TRUE(demo->WaitForLine("result 0"));
        EXPECT_EQ(demo->Wait(), 0);
        // The next run's demo finds no window of this one's.
        WaitFor([&] { return screen_.Find("#32770") == 0; });
    }
}

// A text the input method commits at once, without a key of its own, reaches the field whole, also
// when it is longer than a key's text: here Xlib's own input method commits it from a compose sequence
// of the demo's compose table.
TEST_F(HostDemoXTest, TextAnInputMethodCommitsReachesTheField)
{
    std::string committed;
    for (int i = 0; i < 5; ++i) {
        committed += "张三测试😀";
    }
    const std::filesystem::path compose = folder_.Path() / "Compose";
    std::ofstream(compose) << "<Multi_key> <z> <s> : \"" << committed << "\"\n";
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(false, &dialog, {"XCOMPOSEFILE=" + compose.string()});
    ASSERT_NE(dialog, 0u);
    const Geometry at = screen_.Of(dialog);
    screen_.MoveTo(at.x + 50, at.y + 225);
    screen_.Click(1);
    EXPECT_TRUE(demo->WaitForLine("click input#name"));
    std::string error;
    const std::unique_ptr<norvane::tools::XSession> keyboard = norvane::tools::XSession::Open(error);
    ASSERT_NE(keyboard, nullptr) << error;
    ASSERT_TRUE(keyboard->Key("Multi_key"));
    ASSERT_TRUE(keyboard->Type("zs"));
    // One input for each of its 25 characters.
    for (int character = 0; character < 25; ++character) {
        EXPECT_TRUE(demo->WaitForLine("input input#name")) << character;
    }
    screen_.Close(dialog);
    const std::optional<std::string> active = demo->WaitForLine("active ");
    ASSERT_TRUE(active);
    EXPECT_EQ(*active, "active input#name value \"" + committed + "\"");
    EXPECT_TRUE(demo->WaitForLine("result 0"));
    EXPECT_EQ(demo->Wait(), 0);
}

TEST_F(HostDemoXTest, TheWindowShowsWhatTheOffscreenDrawingShows)
{
    const std::unique_ptr<RunningProgram> demo = Start(false);
    const Window host = screen_.WaitForClass("MfcLoginWrapper");
    ASSERT_NE(host, 0u);
    const ProgramOutcome offscreen = RunProgram(TESSEL_RENDER_PROGRAM,
                                                {"--root", HOSTDEMO_FIXTURE, "--url", "/pages/host.html", "--size",
                                                 "682x452", "--png", (folder_.Path() / "offscreen.png").string()},
                                                folder_.Path());
    ASSERT_EQ(offscreen.code, 0) << offscreen.errors;
    const PngImage expected(folder_.Path() / "offscreen.png");
    const std::filesystem::path png = folder_.Path() / "window.png";
    int differing = -1;
    WaitFor([&] {
        if (!screen_.Screenshot(host, 682, 452, png)) {
            return true;
        }
        differing = DifferingPixels(PngImage(png), expected, 2);
        return differing == 0;
    }, 5s);
    EXPECT_EQ(differing, 0);
    std::filesystem::copy_file(png, std::filesystem::path(HOSTDEMO_SHOTS) / "login-window.png",
                               std::filesystem::copy_options::overwrite_existing);
    Close(*demo, screen_.Find("#32770"));
}

TEST_F(HostDemoXTest, PullingTheCornerResizesTheMainDialogWithoutAWindowManager)
{
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(true, &dialog);
    ASSERT_NE(dialog, 0u);
    PullCorner(dialog, "resized-by-the-layer.png");
    Close(*demo, dialog);
}

TEST_F(HostDemoXTest, PullingTheCornerResizesTheMainDialogThroughTheWindowManager)
{
    const win32::test::WindowManager manager(screen_.display());
    ASSERT_TRUE(manager.Running());
    Window dialog = 0;
    const std::unique_ptr<RunningProgram> demo = Start(true, &dialog);
    ASSERT_NE(dialog, 0u);
    PullCorner(dialog, "resized-by-openbox.png");
    Close(*demo, dialog);
}

}  // namespace
