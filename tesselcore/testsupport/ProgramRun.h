#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace norvane::tessel::test
