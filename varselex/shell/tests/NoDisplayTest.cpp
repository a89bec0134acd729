#include "TestFiles.h"

#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::test::ReadAll;

// A display number that no X server of this machine serves.
std::string AbsentDisplay()
{
    for (int number = 4711;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// Whether a process runs the program of that path.
bool RunsFrom(const fs::path& program)
{
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) == program) {
            return true;
        }
    }
    return false;
}

// The installed program with no X display to open refuses to start: one line on standard error naming
// DISPLAY and exit code 1, before its start-up touched the folder, and nothing left running that would
// refuse the next start from that folder, which the second case is.
TEST(ProgramStart, WithoutAnXDisplayItEndsAtOnceSayingWhy)
{
    ASSERT_TRUE(fs::is_directory(VARSELEX_INSTALL_DIR)) << "the install fixture did not run";
    TempFolder temp;
    const fs::path folder = temp.Path() / "VarselEX";
    fs::copy(VARSELEX_INSTALL_DIR, folder, fs::copy_options::recursive);
    const std::string absent = AbsentDisplay();
    const struct {
        std::vector<std::string> environment;
        std::string says;
    } cases[] = {
        {{"-u", "DISPLAY"}, "VarselEX: no X display: DISPLAY is not set\n"},
        {{"DISPLAY=" + absent}, "VarselEX: no X display opens at DISPLAY=" + absent + "\n"},
    };
    for (const auto& [environment, says] : cases) {
        SCOPED_TRACE(says);
        std::vector<std::string> words{"/usr/bin/env"};
        words.insert(words.end(), environment.begin(), environment.end());
        words.push_back((folder / "VarselEX").string());
        const fs::path errors = temp.Path() / "errors.txt";
        {
            RunningProgram program(words, errors, folder);
            ASSERT_TRUE(program.Started());
            EXPECT_EQ(program.Wait(30s), 1) << "the program still runs 30 s after its start";
        }
        EXPECT_EQ(ReadAll(errors), says);
        EXPECT_FALSE(RunsFrom(folder / "VarselEX"));
        EXPECT_FALSE(fs::exists(folder / "Resources" / "local-storage-gen"));
        EXPECT_FALSE(fs::exists(folder / "Resources" / "log" / "timestamp.csv"));
    }
}

}  // namespace
}  // namespace norvane::tessel::test
