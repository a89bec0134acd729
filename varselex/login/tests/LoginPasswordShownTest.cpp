// The installed login page drawn as the program's render tool draws it, offscreen and in a real X window:
// the eye beside the password field shows the remembered password and hides it again, in the field's
// pixels at once, with the field itself never clicked.

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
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

// The password field's pixels, row by row, in one frame.
using FieldPixels = std::vector<Rgb>;

int Differing(const FieldPixels& one, const FieldPixels& other)
{
    int count = 0;
    for (std::size_t index = 0; index < one.size() && index < other.size(); ++index) {
        count += one[index] == other[index] ? 0 : 1;
    }
    return count;
}

// The field's pixels with the remembered password before the eye is used, then after each of three
// clicks on the eye (shown, hidden, shown), each frame also written beside the test program.
std::vector<FieldPixels> ToggledField(bool window)
{
    const std::string mode = window ? "window" : "offscreen";
    const fs::path drawings = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    fs::create_directories(drawings);
    TempProgramFolder program;
    std::vector<FieldPixels> frames;
    const int code = tools::RunProgramPageTool("LoginPasswordShownTest", program.Resources(), [&] {
        dataservice::GetDataService()->SetLocalStorageItem(L"REMEMBER_PASSWORD", L"Pw-7431x");
        tools::RenderArguments arguments;
        arguments.root = program.Resources();
        arguments.url = L"/client/login.html";
        arguments.width = 682;
        arguments.height = 452;
        arguments.png = drawings / ("password-" + mode + "-start.png");
        arguments.window = window;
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
                const PngImage image(png);
                FieldPixels pixels;
                for (int y = static_cast<int>(field->top); y < static_cast<int>(field->bottom); ++y) {
                    for (int x = static_cast<int>(field->left); x < static_cast<int>(field->right); ++x) {
                        pixels.push_back(image.At(x, y));
                    }
                }
                frames.push_back(std::move(pixels));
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
