#pragma once

#include "tesselcore/testsupport/ProgramRun.h"
#include "varselex/testing/TempProgramFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A copy of the built program folder for varselex-render: its config.json names quote servers on ports
// that the embedded exchange takes as they are (0: a free one), and its Resources hold the pages of the
// given folders.
class RenderProgram {
public:
    explicit RenderProgram(const std::vector<int>& quotePorts = {0, 0},
                           const std::vector<std::filesystem::path>& pages = {});

    std::filesystem::path Resources() const { return program_.Resources(); }
    // A file in the test's own folder, outside the program's.
    std::filesystem::path Work(const std::string& name) const { return work_.Path() / name; }
    // varselex-render over the program's Resources with the arguments after --root.
    ProgramOutcome Render(const std::vector<std::string>& arguments) const;
    // Render, and when the PNG is written a copy of it under the name in the temporary folder, for a look.
    ProgramOutcome RenderKeeping(const std::vector<std::string>& arguments, const std::filesystem::path& png,
                                 const std::string& kept) const;

private:
    TempFolder work_;
    TempProgramFolder program_;
};

}  // namespace norvane::tessel::test
