// The installed main form drawn by the program's render tool, a process of its own, with the program's
// own element factory and backends.
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The bar's places at 1280 x 720, from its sheet: a row of 28 px at the foot of the window, the account
// first (empty here: no login ran in the tool, so the session holds no account), then the indicator
// with its text, and at the right end the validity before the setting button.
constexpr Rgb kBar{0x1B, 0x28, 0x36};
constexpr Rgb kConnected{0x1F, 0x6B, 0x45};
struct Place {
    const char* name;
    int left;
    int right;
    Rgb background;
};
constexpr Place kAccount{"account", 0, 20, kBar};
constexpr Place kStatus{"status text", 42, 130, kConnected};
constexpr Place kValidity{"validity", 1150, 1222, kBar};
constexpr int kTextTop = 699;
constexpr int kTextBottom = 715;

TEST(BottomMenuRenderTest, VarselexRenderDrawsTheInstalledMainFormWithItsStatusBar)
{
    TempProgramFolder program;
    const fs::path drawings = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "bottom-menu-drawn";
    fs::create_directories(drawings);
    const fs::path png = drawings / "varselex-render-main-form.png";
    const ProgramOutcome run = RunProgram(VARSELEX_RENDER_PROGRAM,
                                          {"--root", program.Resources().string(), "--url", "/client/main-form.html",
                                           "--size", "1280x720", "--png", png.string()},
                                          program.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_THAT(run.errors, Not(HasSubstr("unknown tag")));
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    ASSERT_EQ(image.Width(), 1280);
    ASSERT_EQ(image.Height(), 720);
    EXPECT_TRUE(Near(image.At(640, 718), kBar.r, kBar.g, kBar.b, 4));
    EXPECT_EQ(image.DifferingIn(kAccount.left, kTextTop, kAccount.right, kTextBottom, kAccount.background, 8), 0);
    for (const Place& place : {kStatus, kValidity}) {
        SCOPED_TRACE(place.name);
        EXPECT_GT(image.DifferingIn(place.left, kTextTop, place.right, kTextBottom, place.background, 40), 30);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
