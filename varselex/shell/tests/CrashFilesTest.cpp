#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/shell/CrashDump.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using norvane::tessel::test::ReadFile;
using norvane::tessel::test::TempFolder;

// How a program run ended: the signal that ended it (0 when it exited) and what it printed.
struct Ending {
    int signal = 0;
    int code = -1;
    std::string output;
};

// Runs a program in the folder with its standard output (and error) going to a file there; traced, it
// runs under this test as its tracer, which passes every signal on.
Ending RunIn(const std::vector<std::string>& words, const std::filesystem::path& folder, const std::string& outputName,
           bool traced = false)
{
    const std::filesystem::path output = folder / outputName;
    const pid_t child = fork();
    if (child == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || chdir(folder.c_str()) != 0 || dup2(file, 1) < 0 || dup2(file, 2) < 0) {
            _exit(125);
        }
        // The debugger must not reach out for debugging information.
        unsetenv("DEBUGINFOD_URLS");
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Ending ending;
    int status = 0;
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        // The stop after exec is the tracer's own; every other one is a signal for the program.
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        ending.code = WEXITSTATUS(status);
    }
    ending.output = ReadFile(output);
    return ending;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The names of the files in the folder other than the given one.
std::vector<std::string> FilesBesides(const std::filesystem::path& folder, const std::string& own)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != own) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

int CountOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

struct CrashCase {
    const char* mode;
    int signal;
    // The function that crashes, and how many frames of libraries lie between it and the fault at most.
    const char* function;
    std::size_t withinFrames;
};

class CrashFiles : public ::testing::TestWithParam<CrashCase> {
protected:
    TempFolder folder_;
};

TEST_P(CrashFiles, DescribeEveryThreadOfTheCrash)
{
    const CrashCase& crash = GetParam();
    const Ending ending = RunIn({CRASH_PROGRAM, crash.mode}, folder_.Path(), "output.txt");
    EXPECT_EQ(ending.signal, crash.signal) << ending.output;
    const std::vector<std::string> printed = Lines(ending.output);
    ASSERT_GE(printed.size(), 2u) << ending.output;
    const std::string heapMarker = printed[0];
    const std::string stackMarker = printed[1];
    ASSERT_EQ(heapMarker.rfind("heap-", 0), 0u) << ending.output;
    ASSERT_EQ(stackMarker.rfind("stack-", 0), 0u) << ending.output;

    // Two files with one stamp, and nothing else.
    const std::vector<std::string> files = FilesBesides(folder_.Path(), "output.txt");
    ASSERT_EQ(files.size(), 2u) << ending.output;
    std::smatch stamp;
    ASSERT_TRUE(std::regex_match(files[0], stamp, std::regex(R"(Dump(\d{8}-\d{6})\.dmp)"))) << files[0];
    EXPECT_EQ(files[1], "Dump" + stamp[1].str() + "_callstack.txt");
    const std::filesystem::path dump = folder_.Path() / files[0];
    const std::string callStack = ReadFile(folder_.Path() / files[1]);

    // The call-stack file: its first line, frame and thread lines only, LF only.
    EXPECT_EQ(callStack.find('\r'), std::string::npos);
    ASSERT_TRUE(callStack.ends_with("\n"));
    const std::vector<std::string> lines = Lines(callStack);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ErrorCode: N/A");
    const std::regex frameLine(R"(^.+\(\) : \[.+ @ N/A\]$)");
    const std::regex threadLine(R"(^Thread [0-9]+:$)");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], frameLine) || std::regex_match(lines[i], threadLine)) << lines[i];
    }
    // The crashing function with its source file among the first frames of the faulting thread.
    const std::string crashingFrame = std::string(crash.function) + "() : [";
    std::size_t crashing = 0;
    while (crashing < lines.size() && lines[crashing].rfind(crashingFrame, 0) != 0) {
        ++crashing;
    }
    ASSERT_LT(crashing, lines.size()) << callStack;
    EXPECT_LE(crashing, crash.withinFrames) << callStack;
    EXPECT_TRUE(lines[crashing].ends_with("CrashProgram.cpp @ N/A]")) << lines[crashing];
    for (std::size_t i = 1; i < crashing; ++i) {
        EXPECT_FALSE(std::regex_match(lines[i], threadLine)) << callStack;
    }
    // Two other threads; the blocked one in its own function, named with its file.
    EXPECT_EQ(CountOf(callStack, "\nThread "), 2) << callStack;
    const std::size_t blocked = callStack.find("(anonymous namespace)::BlockedInOwnFunction() : [");
    ASSERT_NE(blocked, std::string::npos) << callStack;
    EXPECT_GT(blocked, callStack.find("\nThread "));
    EXPECT_NE(callStack.find("CrashProgram.cpp @ N/A]", blocked), std::string::npos);
    // Library frames without line information.
    EXPECT_NE(callStack.find("() : [N/A @ N/A]\n"), std::string::npos) << callStack;

    // The core file: for its owner only, three threads, the stacks without the heap.
    struct stat status {};
    ASSERT_EQ(stat(dump.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string core = ReadFile(dump);
    EXPECT_EQ(core.find(heapMarker), std::string::npos);
    EXPECT_NE(core.find(stackMarker), std::string::npos);

    const std::string notes = RunIn({"readelf", "--notes", dump.string()}, folder_.Path(), "readelf.txt").output;
    EXPECT_EQ(CountOf(notes, "NT_PRSTATUS"), 3) << notes;
    for (const char* note : {"NT_PRPSINFO", "NT_SIGINFO", "NT_AUXV", "NT_FILE"}) {
        EXPECT_EQ(CountOf(notes, note), 1) << note << "\n" << notes;
    }
    const std::vector<std::string> gdb = {"gdb", "--batch", "-nx", "-iex", "set debuginfod enabled off"};
    std::vector<std::string> backtrace = gdb;
    backtrace.insert(backtrace.end(), {"-ex", "bt", CRASH_PROGRAM, dump.string()});
    const std::string innermost = RunIn(backtrace, folder_.Path(), "gdb-bt.txt").output;
    EXPECT_NE(innermost.find(crash.function), std::string::npos) << innermost;
    std::vector<std::string> allThreads = gdb;
    allThreads.insert(allThreads.end(), {"-ex", "thread apply all bt", CRASH_PROGRAM, dump.string()});
    const std::string every = RunIn(allThreads, folder_.Path(), "gdb-all.txt").output;
    EXPECT_NE(every.find(crash.function), std::string::npos) << every;
    EXPECT_NE(every.find("BlockedInOwnFunction"), std::string::npos) << every;
}

INSTANTIATE_TEST_SUITE_P(Crashes, CrashFiles,
                         ::testing::Values(CrashCase{"null-write", SIGSEGV, "(anonymous namespace)::WriteThroughNull", 2},
                                           CrashCase{"throw", SIGABRT, "(anonymous namespace)::ThrowUncaught", 12},
                                           CrashCase{"overflow", SIGSEGV, "(anonymous namespace)::Recurse", 2},
                                           CrashCase{"main-overflow", SIGSEGV, "(anonymous namespace)::Recurse", 2}),
                         [](const auto& info) {
                             std::string name = info.param.mode;
                             std::erase(name, '-');
                             return name;
                         });

TEST(CrashHandler, WritesNothingUnderATracer)
{
    TempFolder folder;
    const Ending ending = RunIn({CRASH_PROGRAM, "null-write"}, folder.Path(), "output.txt", true);
    EXPECT_EQ(ending.signal, SIGSEGV) << ending.output;
    EXPECT_EQ(FilesBesides(folder.Path(), "output.txt"), std::vector<std::string>{});
}

TEST(CrashHandler, WritesNothingForAFaultOnItsWriterThread)
{
    TempFolder folder;
    const Ending ending = RunIn({CRASH_PROGRAM, "writer"}, folder.Path(), "output.txt");
    EXPECT_EQ(ending.signal, SIGSEGV) << ending.output;
    EXPECT_EQ(FilesBesides(folder.Path(), "output.txt"), std::vector<std::string>{});
}

TEST(CrashHandler, EndsTheProcessWhenTheWriterDoesNotFinishInTime)
{
    // Pipes without a reader in place of the dumps of the coming seconds: opening one for writing blocks
    // the writer for good.
    TempFolder folder;
    const std::time_t now = std::time(nullptr);
    for (std::time_t second = now - 2; second <= now + 30; ++second) {
        std::tm local{};
        localtime_r(&second, &local);
        const std::string name = MakeCrashFileNames(local).dump;
        ASSERT_EQ(mkfifo((folder.Path() / name).c_str(), 0600), 0) << name;
    }
    const Ending ending = RunIn({CRASH_PROGRAM, "null-write", "200"}, folder.Path(), "output.txt");
    EXPECT_EQ(ending.signal, SIGSEGV) << ending.output;
    for (const std::string& name : FilesBesides(folder.Path(), "output.txt")) {
        EXPECT_TRUE(name.ends_with(".dmp")) << name;
        EXPECT_TRUE(std::filesystem::is_fifo(folder.Path() / name)) << name;
    }
}

}  // namespace
