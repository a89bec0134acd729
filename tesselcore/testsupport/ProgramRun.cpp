/*
 * Starts child programs with posix_spawn in two ways. RunProgram blocks until the child ends and
 * then reads its output back from files. RunningProgram keeps pipes to a live child: Type feeds
 * it, WaitForLine consumes its output, and Wait or the destructor collects it. A pid_ of 0 means
 * there is no child left to signal or wait for.
 */
#include "tesselcore/testsupport/ProgramRun.h"

#include "tesselcore/testsupport/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace norvane::tessel::test {

namespace {

// The argument vector of posix_spawn over the words, which must outlive it.
std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    // The pointers refer to the strings' own buffers, so the words must not be changed while the
    // vector is in use; the null marks the end.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

ProgramOutcome RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder)
{
    const std::filesystem::path output = folder / "program-output.txt";
    const std::filesystem::path errors = folder / "program-errors.txt";
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = ArgumentVector(words);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child, and truncate what an earlier run left in the same folder.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ProgramOutcome run;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit code and gives -1.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = ReadFile(output);
    run.errors = ReadFile(errors);
    return run;
}

RunningProgram::RunningProgram(const std::vector<std::string>& words, const std::filesystem::path& errors,
                               const std::filesystem::path& folder)
{
    int input[2];
    int output[2];
    // Close-on-exec leaves the child only the copies made on 0 and 1; were it to inherit the write
    // end of its own input, it would never see that input end.
    if (pipe2(input, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    std::vector<std::string> copy = words;
    std::vector<char*> argv = ArgumentVector(copy);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    if (!errors.empty()) {
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // File actions run in the order added, so a relative errors path is opened before the folder
    // changes.
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    if (argv[0] == nullptr || posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        // After a failed spawn the value of pid_ is not to be relied on.
        pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here; while this process held output[1], reading would not
    // report the end of the output.
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
}

RunningProgram::~RunningProgram()
{
    // Wait clears pid_ once it has collected the child, so a number the system may have reused is
    // not killed. The waitpid after the kill leaves no zombie.
    if (pid_ != 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (output_ >= 0) {
        close(output_);
    }
}

bool RunningProgram::Type(const std::string& line)
{
    const std::string bytes = line + "\n";
    // A partial write counts as failure.
    return input_ >= 0 && write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::optional<std::string> RunningProgram::WaitForLine(const std::string& prefix, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // With "a\nready 1\nx" pending and the prefix "ready", "a" is stored, "ready 1" is stored
        // and returned, and "x" waits for the next call. Lines passed over are not matched again,
        // but stay in Lines().
        for (std::size_t at; (at = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, at);
            pending_.erase(0, at + 1);
            lines_.push_back(line);
            if (line.starts_with(prefix)) {
                return line;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{output_, POLLIN, 0};
        // Buffered lines were examined first, so even a limit of zero can find one that has
        // already arrived.
        if (output_ < 0 || left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        // At the end of the output, a last line without a line end stays in pending_ and is not
        // returned.
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

int RunningProgram::Wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 10 ms. When time runs out the child keeps running and pid_ stays set, so Wait
    // can be called again; once collected, a further call gives -1 at once.
    while (pid_ != 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace norvane::tessel::test
