// tessel-render --root DIR --url /path/page.html --size WxH --png OUT.png [--window] [--input SCRIPT]
// [--gallery]: loads a page in a framework window of that client size, runs its frame, feeds it the input
// script when there is one, and writes what the window shows as a PNG.
//
// DIR holds the resources themselves ("DIR/client/login.html" answers "/client/login.html"); the
// Resources folder beside the program, when there is one, is read first, as in the program, and the
// window has the theme sheet of the program's hosts when one of the two holds it. Without
// --window the window draws into a surface in memory. With --window it draws into a real X window on
// the display of $DISPLAY, which a host thread serves as in the program, and the PNG is a screenshot of
// that window taken from the X server. The input runs before the PNG is taken, so that what a click or a
// hover opens is drawn; with --gallery the control gallery's page scripts are made.

#include "tesselcore/docking/UIObjectFactory.h"
#include "tesselcore/runtime/Application.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/RenderTool.h"
#include "tools/ui-gallery/GalleryFactory.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    namespace tools = norvane::tools;
    std::string error;
    const std::optional<tools::RenderArguments> arguments =
        tools::ReadRenderArguments(argc, argv, {"--gallery"}, {}, error);
    if (!arguments) {
        std::fprintf(stderr, "tessel-render: %s\nusage: %s %s [--gallery]\n  SCRIPT: %s\n", error.c_str(), argv[0],
                     tools::kRenderUsage, tools::kInputItemsHelp);
        return 2;
    }
    // Log lines, such as why a page or a picture failed to load, go to standard error.
    return tools::RunPageTool("tessel-render", arguments->root, [&] {
        if (arguments->flags.contains("--gallery")) {
            norvane::tessel::GetApplication()->RegisterObjectFactory(
                std::make_shared<tools::gallery::GalleryFactory>());
            norvane::tessel::GetApplication()->RegisterObjectFactory(std::make_shared<UIObjectFactory>());
        }
        return tools::RenderPage("tessel-render", *arguments) ? 0 : 1;
    });
}
