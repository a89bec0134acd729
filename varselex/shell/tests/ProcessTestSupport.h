#pragma once

#include "tesselcore/testsupport/PngImage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace shell::test {

// A program started as a process of its own, with the scripted dialogs and the given environment
// added, and the build's libraries unless it is an installed program that finds its own; its standard
// input is a pipe the test can close, its output a pipe the test reads.
class RunningCopy {
public:
    RunningCopy(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}, bool buildLibraries = true);
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // The next line of its standard output, without the line end; "" once it ended.
    std::string ReadLine();
    // Ends its standard input.
    void CloseInput();
    int Pid() const { return pid_; }
    // Waits for it to end: its exit code, or -1 when it did not exit normally.
    int Wait();
    // What it wrote to standard output and error from now on, once it ended.
    std::string Output();
    std::string Errors();

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::filesystem::path errors_;
    std::string buffered_;
    bool waited_ = false;
    int code_ = -1;
};

// The screen shows the login page's colours at the corners and the centre of the login window whose
// top left corner is at (left, top).
bool LoginBackgroundShown(const norvane::tessel::test::PngImage& screen, int left, int top);
void ExpectLoginBackground(const norvane::tessel::test::PngImage& screen, int left, int top);

// The program copied into a folder of its own as "name", beside an empty Resources.
std::filesystem::path CopyProgram(const std::filesystem::path& folder, const std::string& name);

}  // namespace shell::test
