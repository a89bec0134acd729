/*
 * Runs a tool's work between the program's start-up and shut-down, once the root has proved to be
 * a Resources folder, and turns exceptions into an exit code.
 */
#include "tools/common/ProgramPageTool.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/ProgramServices.h"

#include <cstdio>
#include <exception>
#include <system_error>

namespace norvane::tools {

int RunProgramPageTool(const char* tool, const std::filesystem::path& root, const std::function<int()>& work)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path resources = fs::weakly_canonical(fs::absolute(root, error), error);
    if (error || resources.filename() != "Resources" || !fs::is_directory(resources, error)) {
        std::fprintf(stderr, "%s: '%s' is not a folder named Resources\n", tool, root.string().c_str());
        return 1;
    }
    // Stays 1 unless the work returns, so a throw from the start-up or from the work ends as exit
    // code 1.
    int code = 1;
    try {
        StartProgramServices({.folder = resources.parent_path(), .factories = {}, .beforeBackends = {}});
        code = work();
    } catch (const tessel::Exception& failure) {
        std::fprintf(stderr, "%s: %s\n", tool, tessel::Utility::ConvertString(failure.GetMessageAsString()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", tool, failure.what());
    }
    // Reached from both handlers as well, so a start-up that threw part-way is also followed by
    // the shut-down.
    StopProgramServices();
    return code;
}

}  // namespace norvane::tools
