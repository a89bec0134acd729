#include "TestFiles.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using shell::test::ReadAll;
using shell::test::TodaysLog;
using ::testing::HasSubstr;

// A fresh copy of the installed program's folder for each test.
class PageToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(VARSELEX_INSTALL_DIR)) << "the install fixture did not run";
        fs::copy(VARSELEX_INSTALL_DIR, program_, fs::copy_options::recursive);
    }

    fs::path Resources() const { return program_ / "Resources"; }

    TempFolder work_;
    const fs::path program_ = work_.Path() / "program";
};

// Each shell fills its window with the page background its theme gives it, at the corners and the
// centre of what its page shows (the login form's right panel has it too); nothing reports a load
// failure, neither on standard error nor in the program's log. The only line on standard error may be
// the bond list's download, which no service answers here.
TEST_F(PageToolsTest, RenderDrawsBothShellsWithTheirPageBackgrounds)
{
    struct Case {
        const char* url;
        int width;
        int height;
        Rgb background;
        std::vector<std::pair<int, int>> points;
    } const cases[] = {
        {"/client/login.html", 682, 452, {0x1B, 0x26, 0x31}, {{341, 226}, {632, 2}, {341, 449}, {679, 449}}},
        // The title bar with the head menu takes the top 72 pixels, the quotation list's scroll bar its bottom
        // 8 above the status bar; with no saved boards the main form's script shows none.
        {"/client/main-form.html", 1280, 720, {0x14, 0x1C, 0x24},
         {{2, 76}, {640, 76}, {640, 360}, {1277, 76}, {2, 680}, {640, 680}, {1277, 680}}},
    };
    for (const Case& shell : cases) {
        SCOPED_TRACE(shell.url);
        const fs::path png = work_.Path() / "shell.png";
        const ProgramOutcome run = RunProgram(VARSELEX_RENDER,
                                              {"--root", Resources().string(), "--url", shell.url, "--size",
                                               std::to_string(shell.width) + "x" + std::to_string(shell.height),
                                               "--png", png.string()},
                                              work_.Path());
        EXPECT_EQ(run.code, 0) << run.errors;
        std::string errors = run.errors;
        for (std::size_t line = errors.find("curl_easy_perform() failed: "); line != std::string::npos;
             line = errors.find("curl_easy_perform() failed: ")) {
            errors.erase(line, errors.find('\n', line) + 1 - line);
        }
        EXPECT_EQ(errors, "") << run.errors;
        const PngImage image(png);
        ASSERT_TRUE(image.IsRead());
        ASSERT_EQ(image.Width(), shell.width);
        ASSERT_EQ(image.Height(), shell.height);
        const Rgb& expected = shell.background;
        for (const auto& [x, y] : shell.points) {
            EXPECT_TRUE(Near(image.At(x, y), expected.r, expected.g, expected.b, 2)) << x << "," << y;
        }
        // Every resource the shell names is found; only the bond list is missing, since no bond-list peer
        // runs here to download it from.
        std::istringstream log(ReadAll(TodaysLog(program_)));
        for (std::string line; std::getline(log, line);) {
            if (line.find("'/config/BondsInfo'") == std::string::npos) {
                EXPECT_THAT(line, ::testing::Not(HasSubstr("NotFoundError")));
            }
        }
    }
}

// The probe loads the main form with the program's own factory and start-up: the document, then the
// folder as the program leaves it, its local storage encrypted again and the start-up in its log.
TEST_F(PageToolsTest, ProbePrintsTheMainFormAndLeavesTheFolderAsTheProgramDoes)
{
    const ProgramOutcome run = RunProgram(VARSELEX_PROBE, {"--root", Resources().string(), "/client/main-form.html"},
                                          work_.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("<div class=\"main-frame\">"));
    EXPECT_THAT(run.output, HasSubstr("<div class=\"quotation-list\">"));
    EXPECT_TRUE(fs::is_regular_file(Resources() / "local-storage-gen"));
    EXPECT_FALSE(fs::exists(Resources() / "local-storage"));
    EXPECT_THAT(ReadAll(TodaysLog(program_)),
                HasSubstr("VarselEX starts in '" + program_.string() + "'."));
}

TEST_F(PageToolsTest, ARootThatIsNoResourcesFolderIsRefused)
{
    const ProgramOutcome run = RunProgram(VARSELEX_PROBE, {"--root", program_.string(), "/client/main-form.html"},
                                          work_.Path());
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("is not a folder named Resources"));
    EXPECT_FALSE(fs::exists(TodaysLog(program_)));
}

}  // namespace
}  // namespace norvane::tessel::test
