// varselex-probe --root DIR URL [--input SCRIPT]: loads one of the program's pages with its real
// elements in a headless window, feeds it input and prints what tessel-page-probe prints of any page.
//
// DIR is a program folder's "Resources": the tool runs in that folder as the program does, with the
// program's start-up steps that need no dialog before the page and its shut-down after (see
// varselex-render).

#include "tools/common/PageInput.h"
#include "tools/common/ProbeTool.h"
#include "tools/common/ProgramPageTool.h"

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    namespace tools = norvane::tools;
    std::string error;
    const std::optional<tools::ProbeArguments> arguments = tools::ReadProbeArguments(argc, argv, {}, error);
    if (!arguments) {
        std::fprintf(stderr, "varselex-probe: %s\nusage: %s %s\n  SCRIPT: %s\n", error.c_str(), argv[0],
                     tools::kProbeUsage, tools::kInputItemsHelp);
        return 2;
    }
    return tools::RunProgramPageTool("varselex-probe", arguments->root,
                                     [&] { return tools::ProbePage("varselex-probe", *arguments); });
}
