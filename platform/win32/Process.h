#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// The full path of the running program's executable (not of a library it loaded), '/'-separated.
std::wstring GetModuleFileName();

// The operating system's id of the calling thread.
std::uint32_t GetCurrentThreadId();

// A running process and the path of its executable as the system links it: a file replaced or removed
// since it started ends in " (deleted)".
struct ProcessEntry {
    int pid = 0;
    std::filesystem::path executable;
};

// The processes of the process folder (/proc), in its order. A process whose executable link cannot be
// read (another user's, or one that ended meanwhile) is left out; none when the folder cannot be listed.
std::optional<std::vector<ProcessEntry>> ListProcesses();
// Where ListProcesses looks from now on: a folder of numbered folders with an "exe" link each, for tests;
// an empty path goes back to /proc.
void SetProcessFolder(std::filesystem::path folder);

// Starts program with the arguments after its own name, directly (never through a shell), with this
// process's environment and working folder, and does not wait for it; false when it cannot be started.
using ProcessLauncher = std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& arguments)>;
bool CreateProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// Replaces how CreateProcess starts programs (a test's recorder); an empty one goes back to posix_spawn.
void SetProcessLauncher(ProcessLauncher launcher);

// Starts program as CreateProcess does, always through posix_spawn, and answers the started process's
// id for WaitForProcess; none when it cannot be started.
std::optional<int> StartProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// Blocks until the process that StartProcess started ends, and answers its exit status; one that a
// signal ended gives 128 + the signal's number, as a shell reports it. None when pid is no child of
// this process that is still to be waited for.
std::optional<int> WaitForProcess(int pid);

// Opens a file, folder or address with the desktop's default handler (xdg-open, found on PATH, given
// the target as its one argument); false when the handler cannot be started.
using ShellOpener = std::function<bool(const std::string& target)>;
bool ShellExecuteOpen(const std::string& target);
// Replaces the handler (a test's recorder); an empty one goes back to xdg-open.
void SetShellOpener(ShellOpener opener);

// Whether a debugger traces this process: a "TracerPid" other than 0 in /proc/self/status.
bool IsDebuggerPresent();
// Where IsDebuggerPresent reads the status from now on, for tests; an empty path goes back to
// /proc/self/status.
void SetProcessStatusFile(std::filesystem::path file);

}  // namespace win32
