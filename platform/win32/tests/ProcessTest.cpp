#include "platform/win32/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(GetModuleFileName, NamesThisTestProgram)
{
    const std::wstring path = win32::GetModuleFileName();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), L'/');
    EXPECT_TRUE(path.ends_with(L"/PlatformWin32Tests")) << path.size();
}

TEST(GetCurrentThreadId, IsTheKernelThreadIdOfTheCaller)
{
    EXPECT_EQ(win32::GetCurrentThreadId(), static_cast<std::uint32_t>(getpid()));
    std::uint32_t other = 0;
    std::thread([&other] { other = win32::GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, win32::GetCurrentThreadId());
}

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/win32-process-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Numbered folders are processes; their "exe" links are read as they stand, a missing or unreadable one
// leaves the process out, anything else in the folder is no process.
TEST(ListProcesses, ReadsEachNumberedFoldersExecutableLink)
{
    ScratchFolder proc;
    const auto process = [&proc](const std::string& name, const char* executable) {
        fs::create_directories(proc.Path() / name);
        if (executable != nullptr) {
            fs::create_symlink(executable, proc.Path() / name / "exe");
        }
    };
    process("12", "/opt/a/VarselEX");
    process("345", "/opt/b/VarselEX (deleted)");
    process("7", nullptr);
    process("self", "/opt/self/VarselEX");
    process("12a", "/opt/c/VarselEX");
    process("0", "/opt/zero/VarselEX");
    win32::SetProcessFolder(proc.Path());
    const auto processes = win32::ListProcesses();
    win32::SetProcessFolder({});
    ASSERT_TRUE(processes.has_value());
    std::map<int, std::string> found;
    for (const win32::ProcessEntry& entry : *processes) {
        found[entry.pid] = entry.executable.string();
    }
    EXPECT_EQ(found, (std::map<int, std::string>{{12, "/opt/a/VarselEX"}, {345, "/opt/b/VarselEX (deleted)"}}));

    win32::SetProcessFolder(proc.Path() / "missing");
    EXPECT_FALSE(win32::ListProcesses().has_value());
    win32::SetProcessFolder({});
}

TEST(ListProcesses, FindsThisProcessInTheSystemsList)
{
    const auto processes = win32::ListProcesses();
    ASSERT_TRUE(processes.has_value());
    bool self = false;
    for (const win32::ProcessEntry& entry : *processes) {
        self = self || (entry.pid == getpid() && entry.executable == fs::read_symlink("/proc/self/exe"));
    }
    EXPECT_TRUE(self);
}

// The arguments reach the program as they are: no shell reads them.
TEST(CreateProcess, StartsTheProgramWithItsArgumentsAlone)
{
    ScratchFolder folder;
    const fs::path made = folder.Path() / "a; touch b $(touch c)";
    ASSERT_TRUE(win32::CreateProcess("/usr/bin/touch", {made.string()}));
    for (int waited = 0; waited < 500 && !fs::exists(made); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(made));
    EXPECT_FALSE(fs::exists(folder.Path() / "b"));
    EXPECT_FALSE(fs::exists("c"));
    EXPECT_FALSE(win32::CreateProcess(folder.Path() / "no-such-program", {}));

    std::vector<std::string> started;
    win32::SetProcessLauncher([&started](const fs::path& program, const std::vector<std::string>& arguments) {
        started.push_back(program.string() + " " + arguments.at(0));
        return false;
    });
    EXPECT_FALSE(win32::CreateProcess("/opt/VarselEX", {"-r"}));
    win32::SetProcessLauncher(nullptr);
    EXPECT_EQ(started, std::vector<std::string>{"/opt/VarselEX -r"});
}

// The wait returns when the child has ended, with its exit status; a child is waited for once.
TEST(WaitForProcess, WaitsForTheStartedProcessAndGivesItsExitStatus)
{
    struct Case {
        const char* script;
        int status;
    } const cases[] = {
        {"sleep 0.2; echo done > ended", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + 15},
    };
    ScratchFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    for (const Case& test : cases) {
        const std::optional<int> pid = win32::StartProcess("/bin/sh", {"-c", test.script});
        ASSERT_TRUE(pid.has_value()) << test.script;
        EXPECT_EQ(win32::WaitForProcess(*pid), test.status) << test.script;
        EXPECT_FALSE(win32::WaitForProcess(*pid).has_value()) << "waited for twice: " << test.script;
        if (test.status == 0) {
            EXPECT_TRUE(fs::exists(folder.Path() / "ended")) << "the child ran in the working folder and had ended";
        }
    }
    fs::current_path(previous);

    EXPECT_FALSE(win32::StartProcess(folder.Path() / "no-such-program", {}).has_value());
    for (const int pid : {0, -1, getpid()}) {
        EXPECT_FALSE(win32::WaitForProcess(pid).has_value()) << pid;
    }
}

TEST(ShellExecuteOpen, HandsTheTargetToTheOpenerInUse)
{
    std::vector<std::string> opened;
    win32::SetShellOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_TRUE(win32::ShellExecuteOpen("/opt/VarselEX/Resources/log"));
    EXPECT_TRUE(win32::ShellExecuteOpen("https://example.invalid/a b"));
    win32::SetShellOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"/opt/VarselEX/Resources/log", "https://example.invalid/a b"}));
}

TEST(IsDebuggerPresent, ReadsTheTracerOfTheStatus)
{
    struct Case {
        const char* status;
        bool traced;
    } const cases[] = {
        {"Name:\tx\nTracerPid:\t0\nUid:\t0\n", false},
        {"Name:\tx\nTracerPid:\t4242\n", true},
        {"TracerPid: 17\n", true},
        {"Name:\tx\n", false},
        {"", false},
    };
    ScratchFolder folder;
    const fs::path status = folder.Path() / "status";
    for (const Case& test : cases) {
        std::ofstream(status) << test.status;
        win32::SetProcessStatusFile(status);
        EXPECT_EQ(win32::IsDebuggerPresent(), test.traced) << test.status;
    }
    win32::SetProcessStatusFile(folder.Path() / "missing");
    EXPECT_FALSE(win32::IsDebuggerPresent());
    win32::SetProcessStatusFile({});
    EXPECT_FALSE(win32::IsDebuggerPresent());
}

}  // namespace
