// The login page end to end through varselex-probe and varselex-render (see LoginEndToEnd.h).
#include "varselex/login/tests/LoginEndToEnd.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(LoginEndToEndTest, AWrongCodeARightOneAndAnUnknownAccount)
{
    {
        SCOPED_TRACE("a wrong code");
        const ProgramOutcome run = Probe(kUser, "abcd", "wait-text:验证码错误");
        ASSERT_EQ(run.code, 0) << run.errors;
        const std::string inputs = Section(run.output, "inputs");
        EXPECT_THAT(inputs, HasSubstr("input.login-account-content-center-input.login-field-input value \"u1\"\n"));
        EXPECT_THAT(inputs, HasSubstr("input.login-field-input.login-password-content-center-input value hidden (8 characters)\n"));
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 0);
    }
    {
        SCOPED_TRACE("the picture's code");
        const ProgramOutcome run = Probe(kUser, kPinCode, "wait-call:close");
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 1) << run.output;
    }
    {
        SCOPED_TRACE("an unknown account");
        const ProgramOutcome run = Probe("u9", kPinCode, "wait-text:您输入的用户名或密码有误");
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 0);
    }
    ExpectPasswordNowhereInTheProgramFolder();
}

// The installed page drawn by the program's render tool: the sheet's colours at their places, and, with
// the login server running, its picture in the picture box.
TEST_F(LoginEndToEndTest, VarselexRenderDrawsTheLoginPageWithTheServersPicture)
{
    struct Point {
        int x;
        int y;
        Rgb colour;
    };
    // The left panel, the right panel's background below the footer, the login button's face.
    const Point points[] = {{100, 300, {0x15, 0x3A, 0x5E}}, {400, 430, {0x1B, 0x26, 0x31}}, {380, 265, {0x2E, 0x7C, 0xF6}}};
    const Rgb placeholder{0xF2, 0xF4, 0xF7};
    // Beside the test program, so that the drawings can be looked at afterwards.
    const fs::path drawings = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    fs::create_directories(drawings);
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "after the picture came" : "at once");
        const fs::path picture = drawings / (waiting ? "varselex-render-picture.png" : "varselex-render.png");
        std::vector<std::string> arguments = {"--root", program_.Resources().string(), "--url", "/client/login.html",
                                              "--size", "682x452", "--png", picture.string()};
        if (waiting) {
            arguments.insert(arguments.end(), {"--input", "wait:5000"});
        }
        const ProgramOutcome run = RunProgram(VARSELEX_RENDER_PROGRAM, arguments, folder_.Path());
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_THAT(run.errors, Not(HasSubstr("unknown tag")));
        EXPECT_THAT(run.errors, Not(HasSubstr("Failed to load")));
        const PngImage image(picture);
        ASSERT_TRUE(image.IsRead());
        EXPECT_EQ(image.Width(), 682);
        EXPECT_EQ(image.Height(), 452);
        for (const Point& point : points) {
            EXPECT_TRUE(Near(image.At(point.x, point.y), point.colour.r, point.colour.g, point.colour.b, 4))
                << point.x << "," << point.y;
        }
        // The picture box, 90 x 32 at (516, 177).
        if (waiting) {
            EXPECT_GT(image.DifferingIn(520, 181, 602, 205, placeholder), 200);
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
