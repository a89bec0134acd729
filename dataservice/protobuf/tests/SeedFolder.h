#pragma once

#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::comm::test {

// The main of a fuzz target's seed program: writes each seed's bytes as "<name>.bin" into the folder
// that is the program's one argument. Answers 2 for a wrong command line and 1 when a file cannot be
// written.
int WriteSeedFolder(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& seeds);

}  // namespace norvane::tessel::comm::test
