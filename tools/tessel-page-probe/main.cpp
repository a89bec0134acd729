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

#include "platform/win32/HostWindow.h"
#include "tesselcore/docking/UIObjectFactory.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Script.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tesselcore/testsupport/SilentRenderer.h"
#include "tools/common/PageEvents.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/ui-gallery/GalleryFactory.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace norvane::tessel;
namespace fs = std::filesystem;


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

struct Arguments {
    fs::path root;
    std::wstring url;
    std::vector<norvane::tools::InputItem> input;
    bool gallery = false;
};

std::string Narrow(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

std::optional<Arguments> ReadArguments(int argc, char** argv, std::string& error)
{
    Arguments arguments;
    bool haveRoot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--root" || argument == "--input") && i + 1 >= argc) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        if (argument == "--root") {
            arguments.root = argv[++i];
            haveRoot = true;
        } else if (argument == "--input") {
            std::optional<std::vector<norvane::tools::InputItem>> input = norvane::tools::ReadInput(argv[++i], error);
            if (!input) {
                return std::nullopt;
            }
            arguments.input = std::move(*input);
        } else if (argument == "--gallery") {
            arguments.gallery = true;
        } else if (argument.starts_with("-") || !arguments.url.empty()) {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        } else {
            arguments.url = Utility::ConvertString(argument);
        }
    }
    if (!haveRoot || arguments.url.empty()) {
        error = "a resource folder and a url are needed";
        return std::nullopt;
    }
    return arguments;
}

std::string DescribeSheets(const dom::Document& document)
{
    std::string text;
    const ObjectLocalPtr<dom::HtmlHeadElement> head = document.GetHead();
    for (ObjectLocalPtr<dom::Node> child = head ? head->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        const auto* link = dynamic_cast<const dom::HtmlLinkElement*>(child.Get());
        if (link == nullptr) {
            continue;
        }
        text += Narrow(ResourceLoader::ResolveUrl(link->GetAttribute(L"href"), document.GetUrl())) + ": ";
        if (const ObjectLocalPtr<cssom::CssStyleSheet> sheet = link->GetStyleSheet()) {
            const int rules = sheet->GetCssRules()->GetLength();
            text += std::to_string(rules) + (rules == 1 ? " rule\n" : " rules\n");
        } else {
            text += "not loaded\n";
        }
    }
    return text;
}

// Loads and probes the page; the exit code.
int Probe(const Arguments& arguments)
{
    // The loader asks its factories in pointer order: the gallery's replaces the catch-all one.
    if (arguments.gallery) {
        GetApplication()->RegisterObjectFactory(std::make_shared<norvane::tools::gallery::GalleryFactory>());
        GetApplication()->RegisterObjectFactory(std::make_shared<UIObjectFactory>());
    } else {
        GetApplication()->RegisterObjectFactory(std::make_shared<ProbeFactory>());
    }

    const std::unique_ptr<win32::HostWindow> host = win32::HostWindow::CreateTestHost();
    WindowOptions options;
    // Set and read on the window thread only, while it runs.
    Renderer* renderer = nullptr;
    options.makeRenderer = [&renderer](win32::HWND) {
        ObjectLocalPtr<Renderer> made(new test::SilentRenderer);
        renderer = made.Get();
        return made;
    };
    const std::shared_ptr<Window> window = Window::CreateInstance(host.get(), std::move(options));
    window->SetSize(800, 600);
    window->Load(arguments.url);

    const auto events = std::make_shared<std::vector<std::string>>();
    bool loaded = false;
    bool answered = norvane::tools::RunOnWindow(*window, [&] {
        if (const ObjectLocalPtr<dom::Document> document = renderer->GetDocument()) {
            loaded = true;
            norvane::tools::RecordEvents(document, [events](const std::string& line) { events->push_back(line); });
        }
    });
    std::string report;
    std::string failure;
    bool fed = true;
    if (answered && loaded) {
        fed = norvane::tools::FeedInput(*window, arguments.input, [&renderer] { return renderer->GetDocument(); },
                                        failure);
    }
    if (answered && loaded && fed) {
        answered = norvane::tools::RunOnWindow(*window, [&] {
            const ObjectLocalPtr<dom::Document> document = renderer->GetDocument();
            report = "== document\n" + Narrow(Query(document).Html(false, false)) + "== style sheets\n" +
                     DescribeSheets(*document) + "== events\n";
            for (const std::string& line : *events) {
                report += line + "\n";
            }
            report += "== active element\n" + norvane::tools::DescribeActiveElement(*document);
        });
    }
    window->Close();
    if (!fed) {
        std::fprintf(stderr, "tessel-page-probe: %s\n", failure.c_str());
        return 1;
    }
    if (!answered) {
        std::fprintf(stderr, "tessel-page-probe: the window did not answer in time\n");
        return 1;
    }
    if (!loaded) {
        std::fprintf(stderr, "tessel-page-probe: the page '%s' did not load\n", Narrow(arguments.url).c_str());
        return 1;
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<Arguments> arguments = ReadArguments(argc, argv, error);
    if (!arguments) {
        std::fprintf(stderr,
                     "tessel-page-probe: %s\nusage: %s --root DIR URL [--input SCRIPT] [--gallery]\n  SCRIPT: %s\n",
                     error.c_str(), argv[0], norvane::tools::kInputItemsHelp);
        return 2;
    }
    // Log lines, such as why a page failed to load, go to standard error.
    return norvane::tools::RunPageTool("tessel-page-probe", arguments->root, [&] { return Probe(*arguments); });
}
