// A remembered login across two runs of the program's page tool on one program folder.
#include "varselex/login/tests/LoginEndToEnd.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using ::testing::HasSubstr;

TEST_F(LoginEndToEndTest, ARememberedLoginFillsTheFormOfTheNextRun)
{
    {
        SCOPED_TRACE("the first run ticks the box and logs in");
        const ProgramOutcome run = Probe(kUser, kPinCode, "wait-call:close", true);
        ASSERT_EQ(run.code, 0) << run.errors;
        ASSERT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 1) << run.output;
    }
    {
        SCOPED_TRACE("the second run");
        const ProgramOutcome run = RunProbe("wait:200");
        ASSERT_EQ(run.code, 0) << run.errors;
        const std::string inputs = Section(run.output, "inputs");
        EXPECT_THAT(inputs, HasSubstr("input.login-account-content-center-input.login-field-input value \"u1\"\n"));
        EXPECT_THAT(inputs, HasSubstr("input.login-field-input.login-password-content-center-input value hidden (8 characters)\n"));
        EXPECT_THAT(Section(run.output, "document"), HasSubstr("password-remember-active"));
        // The report names the active element by its tag and value: the code field is the page's one
        // empty input.
        EXPECT_EQ(Section(run.output, "active element"), "input value \"\"\n");
        EXPECT_EQ(CountOf(inputs, " value \"\"\n"), 1) << inputs;
        EXPECT_THAT(inputs, HasSubstr("input.login-captcha-frame-left-input value \"\"\n"));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(ConfigHome() / "varselex" / "protect.key"));
    ExpectPasswordNowhereInTheProgramFolder();
}

}  // namespace
}  // namespace norvane::tessel::test
