/*
 * Runs a program as a child process for the tests and checks the login window's colours in a
 * screen image. The constructor ties the child's input and output to pipes and its errors to a
 * file; ReadLine then follows the output while the child runs, and Wait collects its exit code
 * once. Output and Errors wait for the end first, and the destructor closes the input before it
 * waits. The colour checks share two lists of points, measured from the window's top left corner.
 */
#include "ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace shell::test {

namespace fs = std::filesystem;

// If the pipes or the start fail, pid_ stays -1 and Wait returns -1 without waiting.
RunningCopy::RunningCopy(const fs::path& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, bool buildLibraries)
{
    int input[2];
    int output[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. Otherwise the child would hold
    // the writing end of its own input and never see it end. The copies made as descriptors 0 and
    // 1 stay open.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        return;
    }
    // The object's address keeps the error files of copies living side by side in one folder
    // apart.
    errors_ = program.parent_path() / ("errors-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    if (buildLibraries) {
        variables.push_back("LD_LIBRARY_PATH=" + std::string(SHELL_TEST_LIBRARIES));
    }
    variables.push_back("VARSELEX_DIALOGS=scripted");
    variables.insert(variables.end(), environment.begin(), environment.end());
    // These pointers lead into the strings of texts, which must not change until the spawn is
    // done; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so only 0 means that there is a child to
    // wait for.
    if (posix_spawn(&pid, texts.front().c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies of these ends. Were the writing end of its output still open
    // here, reading would never reach the end.
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
}

// A child that reads until its input ends can only finish once that input is closed, so this comes
// before the wait, which also reaps the process.
RunningCopy::~RunningCopy()
{
    CloseInput();
    Wait();
    if (output_ >= 0) {
        close(output_);
    }
    std::error_code ignored;
    fs::remove(errors_, ignored);
}

// A read may bring part of a line or several, so the surplus stays buffered: from "ab\ncd" the
// first call returns "ab", and if the output ends there, the next returns "cd" and the one after
// it "".
std::string RunningCopy::ReadLine()
{
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        char bytes[256];
        const ssize_t read = output_ >= 0 ? ::read(output_, bytes, sizeof bytes) : -1;
        if (read <= 0) {
            std::string rest;
            rest.swap(buffered_);
            return rest;
        }
        buffered_.append(bytes, static_cast<std::size_t>(read));
    }
}

void RunningCopy::CloseInput()
{
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

// A child can be reaped only once, so the result is kept for later calls. A child ended by a
// signal leaves the code at -1.
int RunningCopy::Wait()
{
    if (!waited_ && pid_ > 0) {
        int status = 0;
        waited_ = true;
        if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
            code_ = WEXITSTATUS(status);
        }
    }
    return code_;
}

std::string RunningCopy::Output()
{
    Wait();
    std::string all;
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
        all += line + "\n";
    }
    return all;
}

std::string RunningCopy::Errors()
{
    Wait();
    std::ifstream file(errors_);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

// For a window of 682 by 452, (341, 226) is the centre, and 679 and 449 lie two pixels in from the
// last column and row.
constexpr std::pair<int, int> kPagePoints[] = {{341, 226}, {679, 2}, {341, 449}, {679, 449}};
constexpr std::pair<int, int> kFormPoints[] = {{2, 2}, {2, 449}};

bool PageAt(const norvane::tessel::test::PngImage& screen, int x, int y)
{
    return norvane::tessel::test::Near(screen.At(x, y), 0x1B, 0x26, 0x31, 2);
}

bool FormAt(const norvane::tessel::test::PngImage& screen, int x, int y)
{
    return norvane::tessel::test::Near(screen.At(x, y), 0x15, 0x3A, 0x5E, 2);
}

}  // namespace

// The login form's right panel has the page's background; its left panel is the form's own.
bool LoginBackgroundShown(const norvane::tessel::test::PngImage& screen, int left, int top)
{
    for (const auto& [x, y] : kPagePoints) {
        if (!PageAt(screen, left + x, top + y)) {
            return false;
        }
    }
    for (const auto& [x, y] : kFormPoints) {
        if (!FormAt(screen, left + x, top + y)) {
            return false;
        }
    }
    return true;
}

// Unlike LoginBackgroundShown, which stops at the first wrong point and records no failure, this
// reports each wrong point by its place in the window.
void ExpectLoginBackground(const norvane::tessel::test::PngImage& screen, int left, int top)
{
    for (const auto& [x, y] : kPagePoints) {
        EXPECT_TRUE(PageAt(screen, left + x, top + y)) << x << "," << y;
    }
    for (const auto& [x, y] : kFormPoints) {
        EXPECT_TRUE(FormAt(screen, left + x, top + y)) << x << "," << y;
    }
}

fs::path CopyProgram(const fs::path& folder, const std::string& name)
{
    fs::create_directories(folder / "Resources");
    const fs::path copy = folder / name;
    fs::copy_file(SHELL_TEST_PROGRAM, copy, fs::copy_options::overwrite_existing);
    return copy;
}

}  // namespace shell::test
