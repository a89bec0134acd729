#include "ProcessTestSupport.h"
#include "TestFiles.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/tests/XTestHelpers.h"

#include <cstdlib>
#include <memory>
#include <regex>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
using namespace norvane::tessel::test;
using ::testing::HasSubstr;

// VarselEX from a copy of its install folder on a virtual screen of 1280 x 1024: its login window, a
// second copy refused, and the window manager's close ending it after its shut-down.
TEST(ProgramOnADisplay, ShowsTheLoginWindowRefusesASecondCopyAndEndsOnClose)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display";
    }
    TempFolder temp;
    const fs::path folder = temp.Path() / "VarselEX";
    fs::copy(VARSELEX_INSTALL_DIR, folder, fs::copy_options::recursive);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(DisplayWidth(display, DefaultScreen(display)), 1280);
    ASSERT_EQ(DisplayHeight(display, DefaultScreen(display)), 1024);

    RunningCopy program(folder / "VarselEX", {}, {}, false);
    // The screenshot tool waits for the first window, then for its first frames to be drawn.
    const fs::path png = temp.Path() / "screen.png";
    RunningCopy shot(X_SCREENSHOT, {"2", png.string()}, {}, false);
    const std::string shown = shot.ReadLine();
    EXPECT_EQ(shot.Wait(), 0) << shot.Errors();
    std::smatch window;
    ASSERT_TRUE(std::regex_match(shown, window, std::regex("window (0x[0-9a-f]+) '(.*)' ([0-9]+)x([0-9]+)\\+([0-9]+)\\+([0-9]+)")))
        << shown;
    EXPECT_EQ(window[2], "登录窗口");
    EXPECT_EQ(window[3], "682");
    EXPECT_EQ(window[4], "452");
    const int left = std::stoi(window[5]);
    const int top = std::stoi(window[6]);
    EXPECT_EQ(left, (1280 - 682) / 2);
    EXPECT_EQ(top, (1024 - 452) / 2);
    const Window login = std::stoul(window[1], nullptr, 16);

    // A loaded machine can take longer than the first wait to draw the page: look again for a while.
    auto screen = std::make_unique<PngImage>(png);
    for (int attempt = 0; attempt < 20 && screen->IsRead() && !LoginBackgroundShown(*screen, left, top); ++attempt) {
        RunningCopy again(X_SCREENSHOT, {"1", png.string()}, {}, false);
        again.ReadLine();
        EXPECT_EQ(again.Wait(), 0) << again.Errors();
        screen = std::make_unique<PngImage>(png);
    }
    ASSERT_TRUE(screen->IsRead());
    ExpectLoginBackground(*screen, left, top);

    RunningCopy second(folder / "VarselEX", {}, {}, false);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_THAT(second.Errors(), HasSubstr("message box: 同级目录下该程序已经运行！"));

    win32::test::RequestClose(display, login);
    EXPECT_EQ(program.Wait(), 0) << program.Errors();
    XCloseDisplay(display);

    const fs::path log = folder / "Resources" / "log";
    EXPECT_THAT(ReadAll(TodaysLog(folder)), HasSubstr("VarselEX starts in '" + folder.string() + "'."));
    ASSERT_TRUE(fs::exists(log / "timestamp.csv"));
    EXPECT_EQ(fs::file_size(log / "timestamp.csv"), 0u);
    EXPECT_FALSE(fs::exists(folder / "Resources" / "local-storage"));
    EXPECT_TRUE(fs::exists(folder / "Resources" / "local-storage-gen"));
}

}  // namespace
}  // namespace shell::test
