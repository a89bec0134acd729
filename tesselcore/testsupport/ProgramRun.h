#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace norvane::tessel::test {

// How a program that a test ran ended.
struct ProgramOutcome {
    // The exit code; -1 when it could not start or did not exit.
    int code = -1;
    std::string output;
    std::string errors;
};

// Runs the program with the arguments and the test's environment, and waits for it; its standard output
// and error go through files in folder.
ProgramOutcome RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& folder);

// A program started with its standard input and output on pipes, its output read line by line while it
// runs; killed if it still runs at the end.
class RunningProgram {
public:
    // Standard error goes to the errors file (none: the test's own); the program runs in folder (none:
    // the test's working folder).
    RunningProgram(const std::vector<std::string>& words, const std::filesystem::path& errors = {},
                   const std::filesystem::path& folder = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return pid_ != 0; }
    // Its process id while it runs; 0 once it ended or when it did not start.
    pid_t Pid() const { return pid_; }
    // Writes the line and a line end to its standard input; false when it could not.
    bool Type(const std::string& line);
    // Reads until a line starts with the prefix; that line, or none when the program ended or the time
    // is up first.
    std::optional<std::string> WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    // The exit code once it ended by itself within the limit; -1 otherwise.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace norvane::tessel::test
