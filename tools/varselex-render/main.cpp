// varselex-render --root DIR --url /path/page.html --size WxH --png OUT.png [--window] [--input SCRIPT]:
// draws one of the program's pages with its real elements into a PNG, as tessel-render draws any page.
//
// DIR is a program folder's "Resources" (an installed one, or the build's bin/Resources): the tool runs
// in that folder as the program does, with the program's start-up steps that need no dialog before the
// page and its shut-down after, so the page finds its backends and its local storage, and the log
// lines go to the folder's log.

#include "tools/common/PageInput.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/RenderTool.h"

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    namespace tools = norvane::tools;
    std::string error;
    const std::optional<tools::RenderArguments> arguments = tools::ReadRenderArguments(argc, argv, {}, error);
    if (!arguments) {
        std::fprintf(stderr, "varselex-render: %s\nusage: %s %s\n  SCRIPT: %s\n", error.c_str(), argv[0],
                     tools::kRenderUsage, tools::kInputItemsHelp);
        return 2;
    }
    return tools::RunProgramPageTool("varselex-render", arguments->root,
                                     [&] { return tools::RenderPage("varselex-render", *arguments) ? 0 : 1; });
}
