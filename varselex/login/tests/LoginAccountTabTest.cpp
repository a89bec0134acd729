// The installed login page drawn as the program's render tool draws it, offscreen and in a real X window:
// Tab in the account field moves on to the password field and empties it, so the remembered password's
// dots are gone from the field's pixels, as after a Tab with nothing remembered.

#include "varselex/login/tests/DrawnLoginField.h"

#include "dataservice/service/DataService.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/RenderTool.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kPassword = L".login-password-content-center-input";
constexpr const wchar_t* kTab = L"9";

// The password field before and after a Tab in the account field, which holds the focus at the start,
// with the password remembered or not; each frame is also written beside the test program.
std::vector<FieldPixels> FieldAroundTab(bool window, const std::wstring& remembered)
{
    const std::string name = std::string(window ? "window" : "offscreen") + (remembered.empty() ? "-empty" : "-remembered");
    const fs::path drawings = LoginDrawings();
    TempProgramFolder program;
    std::vector<FieldPixels> frames;
    const int code = tools::RunProgramPageTool("LoginAccountTabTest", program.Resources(), [&] {
        dataservice::GetDataService()->SetLocalStorageItem(L"REMEMBER_ACCOUNT", L"u1");
        dataservice::GetDataService()->SetLocalStorageItem(L"REMEMBER_PASSWORD", remembered);
        const tools::RenderArguments arguments =
            LoginPageArguments(program.Resources(), drawings / ("tab-" + name + "-start.png"), window);
        tools::RenderSteps steps;
        steps.afterCapture = [&](tools::RenderedPage& page, std::string& error) {
            std::optional<Rect> field;
            if (!tools::RunOnWindow(page.window, [&] { field = tools::FindElementBox(page.document(), kPassword); }) ||
                !field) {
                error = "the password field is not on the page";
                return false;
            }
            for (const bool tabbed : {false, true}) {
                if (tabbed && !tools::FeedInput(page.window, {{tools::InputItem::Kind::Key, kTab}}, page.document, error)) {
                    return false;
                }
                const fs::path png = drawings / ("tab-" + name + (tabbed ? "-tabbed.png" : "-before.png"));
                if (!tools::SettleWindow(page.window) || !page.writePng(png, error)) {
                    return false;
                }
                frames.push_back(FieldPixelsIn(PngImage(png), *field));
            }
            return true;
        };
        return tools::RenderPage("LoginAccountTabTest", arguments, steps) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    return frames;
}

// The remembered password shows as dots before the Tab; after it the field is drawn as the empty one
// is after the same Tab.
void ExpectTheDotsGone(bool window)
{
    const std::vector<FieldPixels> remembered = FieldAroundTab(window, L"Pw-7431x");
    const std::vector<FieldPixels> empty = FieldAroundTab(window, L"");
    ASSERT_EQ(remembered.size(), 2u);
    ASSERT_EQ(empty.size(), 2u);
    ASSERT_FALSE(remembered[0].empty());
    EXPECT_GT(Differing(remembered[0], empty[0]), 40) << "before the Tab: the field draws no dots";
    EXPECT_EQ(Differing(remembered[1], empty[1]), 0) << "after the Tab: the field still draws its dots";
    EXPECT_GT(Differing(empty[1], empty[0]), 0) << "the Tab did not move the focus into the field";
}

TEST(LoginAccountTabTest, OffscreenTabInTheAccountFieldTakesTheDotsFromThePasswordField)
{
    ExpectTheDotsGone(false);
}

TEST(LoginAccountTabTest, AWindowLosesThePasswordDotsOnTabInTheAccountField)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    ExpectTheDotsGone(true);
}

}  // namespace
}  // namespace norvane::tessel::test
