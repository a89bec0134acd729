/*
 * Runs varselex-render in a temporary program folder: the constructor sets the ports and adds the
 * pages, and the render methods start the tool there and return its outcome.
 */
#include "RenderProgram.h"

#include "varselex/testing/QuotePorts.h"

namespace norvane::tessel::test {

namespace fs = std::filesystem;

RenderProgram::RenderProgram(const std::vector<int>& quotePorts, const std::vector<fs::path>& pages)
{
    UseQuotePorts(program_, quotePorts);
    for (const fs::path& folder : pages) {
        // A page replaces a file of the same name, and a later folder wins over an earlier one.
        fs::copy(folder, Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

ProgramOutcome RenderProgram::Render(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> words{"--root", Resources().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(VARSELEX_RENDER_PROGRAM, words, work_.Path());
}

ProgramOutcome RenderProgram::RenderKeeping(const std::vector<std::string>& arguments, const fs::path& png,
                                            const std::string& kept) const
{
    ProgramOutcome run = Render(arguments);
    // The exit code is not asked, so a failed run's picture is kept too.
    if (fs::exists(png)) {
        fs::copy_file(png, fs::temp_directory_path() / kept, fs::copy_options::overwrite_existing);
    }
    return run;
}

}  // namespace norvane::tessel::test
