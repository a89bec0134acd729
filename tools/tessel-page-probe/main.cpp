// tessel-page-probe --root DIR URL [--input SCRIPT] [--gallery]: loads a page in a headless framework
// window, feeds it input, and prints the document, the linked style sheets with their rule counts, the
// events that reached their targets and the active element's value.
//
// DIR holds the resources themselves ("DIR/client/login.html" answers "/client/login.html"); the
// Resources folder beside the program, when there is one, is read first, as in the program. SCRIPT is a
// comma-separated list of input items, each given once the window has run the one before and drawn its
// frame (see tools/common/PageInput.h); points are device pixels. Every custom tag becomes a plain custom
// element with a closed shadow root and every page script an empty one; with --gallery the control
// gallery's factory takes the place of that catch-all one, so that only what the gallery makes is known.
// The window's frames style and lay the page out as the program's do, without painting it, so a click
// reaches the element under the pointer. A password field's value is not printed.

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/Script.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/ProbeTool.h"
#include "tools/ui-gallery/GalleryFactory.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace norvane::tessel;

// What every custom tag of a probed page becomes.
class ProbeElement : public dom::HtmlCustomElement {
public:
    explicit ProbeElement(const std::wstring& tag) : HtmlCustomElement(tag, std::wstring(), std::wstring(), false) {}

    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return ObjectLocalPtr<dom::Element>(new ProbeElement(GetNodeName()));
    }
};

class ProbeFactory : public ObjectFactory {
public:
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        return ObjectLocalPtr<dom::HtmlCustomElement>(new ProbeElement(tag));
    }
    ObjectLocalPtr<Script> CreateScript(const std::wstring&) override { return ObjectLocalPtr<Script>(new Script); }
};

}  // namespace

int main(int argc, char** argv)
{
    namespace tools = norvane::tools;
    std::string error;
    const std::optional<tools::ProbeArguments> arguments = tools::ReadProbeArguments(argc, argv, {"--gallery"}, error);
    if (!arguments) {
        std::fprintf(stderr, "tessel-page-probe: %s\nusage: %s %s [--gallery]\n  SCRIPT: %s\n", error.c_str(), argv[0],
                     tools::kProbeUsage, tools::kInputItemsHelp);
        return 2;
    }
    // Log lines, such as why a page failed to load, go to standard error.
    return tools::RunPageTool("tessel-page-probe", arguments->root, [&] {
        // The loader asks its factories in pointer order: the gallery's replaces the catch-all one.
        if (arguments->flags.contains("--gallery")) {
            GetApplication()->RegisterObjectFactory(std::make_shared<tools::gallery::GalleryFactory>());
        } else {
            GetApplication()->RegisterObjectFactory(std::make_shared<ProbeFactory>());
        }
        return tools::ProbePage("tessel-page-probe", *arguments);
    });
}
