// The installed login page drawn as the program's render tool draws it, offscreen and in a real X window:
// the eye beside the password field shows the remembered password and hides it again, in the field's
// pixels at once, with the field itself never clicked.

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

constexpr const wchar_t* kField = L".login-password-content-center-input";
constexpr const wchar_t* kEye = L".login-password-content-right-icon";

// The field's pixels with the remembered password before the eye is used, then after each of three
// clicks on the eye (shown, hidden, shown), each frame also written beside the test program.
std::vector<FieldPixels> ToggledField(bool window)
{
    const std::string mode = window ? "window" : "offscreen";
    const fs::path drawings = LoginDrawings();
    TempProgramFolder program;
    std::vector<FieldPixels> frames;
    const int code = tools::RunProgramPageTool("LoginPasswordShownTest", program.Resources(), [&] {
        dataservice::GetDataService()->SetLocalStorageItem(L"REMEMBER_PASSWORD", L"Pw-7431x");
        const tools::RenderArguments arguments =
            LoginPageArguments(program.Resources(), drawings / ("password-" + mode + "-start.png"), window);
        tools::RenderSteps steps;
        steps.afterCapture = [&](tools::RenderedPage& page, std::string& error) {
            std::optional<Rect> field;
            std::optional<Rect> eye;
            if (!tools::RunOnWindow(page.window, [&] {
                    field = tools::FindElementBox(page.document(), kField);
                    eye = tools::FindElementBox(page.document(), kEye);
                }) ||
                !field || !eye) {
                error = "the password field or its eye is not on the page";
                return false;
            }
            tools::Pointer pointer(page.window);
            for (int clicks = 0; clicks <= 3; ++clicks) {
                if (clicks > 0) {
                    pointer.Click((eye->left + eye->right) / 2, (eye->top + eye->bottom) / 2);
                }
                const fs::path png = drawings / ("password-" + mode + "-" + std::to_string(clicks) + ".png");
                if (!tools::SettleWindow(page.window) || !page.writePng(png, error)) {
                    return false;
                }
                frames.push_back(FieldPixelsIn(PngImage(png), *field));
            }
            return true;
        };
        return tools::RenderPage("LoginPasswordShownTest", arguments, steps) ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    return frames;
}

// The first frame shows the password as dots; showing it changes the field, hiding it brings the dots
// back exactly, and showing it again draws the same text.
void ExpectShownAndHidden(const std::vector<FieldPixels>& frames)
{
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_FALSE(frames[0].empty());
    EXPECT_GT(Differing(frames[1], frames[0]), 40) << "shown: the field still draws its dots";
    EXPECT_EQ(Differing(frames[2], frames[0]), 0) << "hidden: the field does not draw its dots";
    EXPECT_EQ(Differing(frames[3], frames[1]), 0) << "shown again: the field does not draw the text";
}

TEST(LoginPasswordShownTest, OffscreenTheEyeShowsAndHidesThePasswordInTheField)
{
    ExpectShownAndHidden(ToggledField(false));
}

TEST(LoginPasswordShownTest, AWindowShowsAndHidesThePasswordInTheField)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    ExpectShownAndHidden(ToggledField(true));
}

}  // namespace
}  // namespace norvane::tessel::test
