/*
 * Loads one page in a test window, plays an input script on it and prints what came of it.
 * ReadProbeArguments turns the command line into ProbeArguments, and ProbePage does the rest from
 * the tool's thread, entering the window thread through RunOnWindow whenever it needs the
 * document. Event lines and native calls gather while the page runs, and the report is put
 * together in a single job at the end. It is printed only when each stage succeeded; otherwise one
 * reason goes to standard error and the exit code is 1.
 */
#include "tools/common/ProbeTool.h"

#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tesselcore/testsupport/NativeCallRecorder.h"
#include "tesselcore/testsupport/SilentRenderer.h"
#include "tools/common/PageEvents.h"
#include "tools/common/PageToolSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace norvane::tools {

namespace {

using namespace tessel;

std::string Narrow(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

std::string DescribeSheets(const dom::Document& document)
{
    std::string text;
    const ObjectLocalPtr<dom::HtmlHeadElement> head = document.GetHead();
    // Only direct children of the head are looked at, and a link element is listed whatever its
    // rel says. Without a head the text stays empty and the report shows the bare heading.
    for (ObjectLocalPtr<dom::Node> child = head ? head->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        const auto* link = dynamic_cast<const dom::HtmlLinkElement*>(child.Get());
        if (link == nullptr) {
            continue;
        }
        // The href is resolved against the document's own url, so a relative one is printed in its
        // resolved form.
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

}  // namespace

std::optional<ProbeArguments> ReadProbeArguments(int argc, char** argv, const std::set<std::string>& flags,
                                                 std::string& error)
{
    ProbeArguments arguments;
    bool haveRoot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Checked before argv[++i] is read below. The value itself is taken as it comes, even when
        // it starts with a dash.
        if ((argument == "--root" || argument == "--input") && i + 1 >= argc) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        if (argument == "--root") {
            arguments.root = argv[++i];
            haveRoot = true;
        } else if (argument == "--input") {
            std::optional<std::vector<InputItem>> input = ReadInput(argv[++i], error);
            if (!input) {
                return std::nullopt;
            }
            arguments.input = std::move(*input);
        } else if (argument == "--shadow" || flags.contains(argument)) {
            // A flag is kept by its full spelling, dashes included, which is how ProbePage looks
            // up "--shadow".
            arguments.flags.insert(argument);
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

int ProbePage(const char* tool, const ProbeArguments& arguments)
{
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
    const auto calls = std::make_shared<test::NativeCallRecorder>();
    // Set before Load, so that calls the page makes while loading are recorded too. The handler
    // shares ownership of the recorder with this function.
    window->SetNativeCallHandler([calls](const std::wstring& name, const std::wstring& param, const Window::Reply& reply) {
        calls->Handle(name, param, reply);
    });
    // Changing the size can change what a fixed point in an input script hits.
    window->SetSize(800, 600);
    window->Load(arguments.url);

    const auto events = std::make_shared<std::vector<std::string>>();
    bool loaded = false;
    bool answered = RunOnWindow(*window, [&] {
        if (const ObjectLocalPtr<dom::Document> document = renderer->GetDocument()) {
            loaded = true;
            // Listening starts once the document is there and before any input is fed, so the
            // events section leaves out what fired earlier.
            RecordEvents(document, [events](const std::string& line) { events->push_back(line); });
        }
    });
    std::string report;
    std::string failure;
    bool fed = true;
    if (answered && loaded) {
        const auto called = [calls](const std::wstring& param) {
            // A copy of the calls so far, searched by parameter alone; the call's name plays no
            // part in a wait-call item.
            const std::vector<test::NativeCallRecorder::Call> made = calls->Calls();
            return std::any_of(made.begin(), made.end(), [&param](const auto& call) { return call.param == param; });
        };
        fed = FeedInput(*window, arguments.input, [&renderer] { return renderer->GetDocument(); }, called, failure);
    }
    if (answered && loaded && fed) {
        // One job builds the whole report, so its sections describe the same moment, and the event
        // lines are read on the thread that adds them.
        answered = RunOnWindow(*window, [&] {
            const ObjectLocalPtr<dom::Document> document = renderer->GetDocument();
            report = DescribeDocument(document, arguments.flags.contains("--shadow")) + "== style sheets\n" +
                     DescribeSheets(*document) + "== events\n";
            for (const std::string& line : *events) {
                report += line + "\n";
            }
            report += "== active element\n" + DescribeActiveElement(*document) + "== native calls\n";
            for (const test::NativeCallRecorder::Call& call : calls->Calls()) {
                report += DescribeNativeCall(call.name, call.param);
            }
            report += "== inputs\n" + DescribeInputs(*document);
        });
    }
    window->Close();
    // The order of these checks picks the right message. fed turns false only when FeedInput has
    // given a reason, so that comes first. A first job that timed out leaves loaded false as well,
    // so answered has to be tested before loaded, or a stuck window would be reported as a page
    // that did not load.
    if (!fed) {
        std::fprintf(stderr, "%s: %s\n", tool, failure.c_str());
        return 1;
    }
    if (!answered) {
        std::fprintf(stderr, "%s: the window did not answer in time\n", tool);
        return 1;
    }
    if (!loaded) {
        std::fprintf(stderr, "%s: the page '%s' did not load\n", tool, Narrow(arguments.url).c_str());
        return 1;
    }
    std::fputs(report.c_str(), stdout);
    return 0;
}

}  // namespace norvane::tools
