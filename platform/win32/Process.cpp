/*
 * Starts programs and waits for them, lists running processes and detects a tracer, under
 * Windows-style names on top of POSIX calls and /proc. Two paths and two callbacks can be
 * replaced; they share one mutex, and a function that depends on one copies it under the lock and
 * works on the copy. An empty setting stands for the real system. Direct starts and the desktop
 * opener both end in Spawn, but a child from StartProcess is left for WaitForProcess to collect,
 * while the opener's child gets a waiting thread of its own.
 */
#include "platform/win32/Process.h"

#include "platform/win32/Text.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win32 {

namespace {

namespace fs = std::filesystem;

std::mutex settingsMutex;
fs::path processFolder;
fs::path statusFile;
ProcessLauncher launcher;
ShellOpener opener;

// The copy is made before the lock is let go, so callers run callbacks and walk folders without
// holding settingsMutex. A callback may therefore call one of the setters without a deadlock.
template <typename Value>
Value Read(const Value& setting)
{
    std::lock_guard lock(settingsMutex);
    return setting;
}

// A process id: the whole name is decimal digits.
std::optional<int> ProcessId(const std::string& name)
{
    int pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // from_chars takes a leading minus sign, hence the test for pid <= 0. "1234" gives 1234,
    // "12ab" stops short of the end, and a number too large for int sets the error.
    if (error != std::errc() || end != name.data() + name.size() || name.empty() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// posix_spawn of program with argv = {program, arguments...}; spawnp looks the program up on PATH.
std::optional<pid_t> Spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of texts, so texts must be complete before this loop and stay
    // alive until the spawn call returns.
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // The spawn functions return the error number itself; 0 means that the child exists and pid is
    // set.
    if (failed != 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace

std::wstring GetModuleFileName()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::wstring();
    }
    return Utf8ToWide(program.string());
}

std::uint32_t GetCurrentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

std::optional<std::vector<ProcessEntry>> ListProcesses()
{
    fs::path folder = Read(processFolder);
    if (folder.empty()) {
        folder = "/proc";
    }
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<ProcessEntry> processes;
    for (const fs::directory_entry& entry : entries) {
        const std::optional<int> pid = ProcessId(entry.path().filename().string());
        if (!pid) {
            continue;
        }
        // With an error code of its own, an unreadable link drops just this process and the
        // listing goes on.
        std::error_code unreadable;
        fs::path executable = fs::read_symlink(entry.path() / "exe", unreadable);
        if (!unreadable && !executable.empty()) {
            processes.push_back({*pid, std::move(executable)});
        }
    }
    return processes;
}

void SetProcessFolder(fs::path folder)
{
    std::lock_guard lock(settingsMutex);
    processFolder = std::move(folder);
}

bool CreateProcess(const fs::path& program, const std::vector<std::string>& arguments)
{
    if (const ProcessLauncher replaced = Read(launcher)) {
        return replaced(program, arguments);
    }
    return StartProcess(program, arguments).has_value();
}

void SetProcessLauncher(ProcessLauncher replacement)
{
    std::lock_guard lock(settingsMutex);
    launcher = std::move(replacement);
}

std::optional<int> StartProcess(const fs::path& program, const std::vector<std::string>& arguments)
{
    return Spawn(program.string(), arguments, false);
}

std::optional<int> WaitForProcess(int pid)
{
    // 0 and negative ids name groups of children, not one process.
    if (pid <= 0) {
        return std::nullopt;
    }
    int status = 0;
    pid_t ended = -1;
    // A signal handler that runs during the wait makes waitpid fail with EINTR although the child
    // still runs, so the wait is taken up again.
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended == -1 && errno == EINTR);
    if (ended != pid) {
        return std::nullopt;
    }
    if (WIFSIGNALED(status)) {
        // A child ended by SIGKILL, signal 9, gives 137.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

bool ShellExecuteOpen(const std::string& target)
{
    if (const ShellOpener replaced = Read(opener)) {
        return replaced(target);
    }
    const std::optional<pid_t> pid = Spawn("xdg-open", {target}, true);
    if (!pid) {
        return false;
    }
    // The handler ends on its own soon; waiting for it leaves no finished child behind.
    std::thread([child = *pid] {
        // child is a copy, because the function returns, and its pid goes away, while this thread
        // may still be waiting.
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

void SetShellOpener(ShellOpener replacement)
{
    std::lock_guard lock(settingsMutex);
    opener = std::move(replacement);
}

bool IsDebuggerPresent()
{
    fs::path file = Read(statusFile);
    if (file.empty()) {
        file = "/proc/self/status";
    }
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("TracerPid:")) {
            // The label is 10 characters long, so the search starts right behind it. For
            // "TracerPid:\t0" digits is 11 and the rest equals "0", which means no tracer;
            // "TracerPid:\t4321" answers true.
            const std::size_t digits = line.find_first_not_of(" \t", 10);
            return digits != std::string::npos && line.compare(digits, std::string::npos, "0") != 0;
        }
    }
    // A status file that cannot be opened, or that has no such line, counts as no debugger.
    return false;
}

void SetProcessStatusFile(fs::path file)
{
    std::lock_guard lock(settingsMutex);
    statusFile = std::move(file);
}

}  // namespace win32
