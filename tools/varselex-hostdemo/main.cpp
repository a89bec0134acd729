// varselex-hostdemo --root DIR --url /pages/x.html [--main]: opens the login dialog (or, with --main,
// the main dialog) hosting the page, as the program does, and prints the page's events as they reach
// their targets, one line each ("click input#name"). A test tool, installed nowhere.
//
// DIR holds the resources themselves, as for the page tools. Once the page is shown the tool prints
// "shown WIDTHxHEIGHT" (the host window's client size); when the dialog ends, "result N" with the
// dialog's result. Without a display the windows are headless.

#include "tesselcore/dom/Document.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageEvents.h"
#include "tools/common/PageToolSupport.h"
#include "varselex/shell/CVarselEXDlg.h"
#include "varselex/shell/VarselEXLogin.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

namespace tessel = norvane::tessel;
namespace tools = norvane::tools;

struct Arguments {
    std::filesystem::path root;
    std::wstring url;
    bool main = false;
};

std::optional<Arguments> ReadArguments(int argc, char** argv, std::string& error)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--main") {
            arguments.main = true;
        } else if ((argument == "--root" || argument == "--url") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--root") {
                arguments.root = value;
            } else {
                arguments.url = tessel::Utility::ConvertString(value);
            }
        } else {
            error = argument == "--root" || argument == "--url" ? argument + " needs a value"
                                                                 : "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
    }
    if (arguments.root.empty() || arguments.url.empty()) {
        error = "--root and --url are needed";
        return std::nullopt;
    }
    return arguments;
}

void Print(const std::string& line)
{
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Makes each host's framework window with a renderer whose document it can reach, and once the page
// is loaded lets its events print themselves.
class EventPrinter {
public:
    std::shared_ptr<tessel::Window> MakeWindow(win32::HWND host)
    {
        tessel::WindowOptions options;
        auto renderer = std::make_shared<tessel::Renderer*>(nullptr);
        options.makeRenderer = [renderer](win32::HWND target) {
            tessel::ObjectLocalPtr<tessel::D2DRenderer> made(new tessel::D2DRenderer(target));
            *renderer = made.Get();
            return made;
        };
        std::shared_ptr<tessel::Window> window = tessel::Window::CreateInstance(host, std::move(options));
        renderers_.emplace_back(window, renderer);
        return window;
    }

    // Queued after the load, so it runs once the page is there.
    void Watch(tessel::Window& window, win32::HWND host)
    {
        if (const std::shared_ptr<tessel::Renderer*> renderer = RendererOf(window)) {
            window.PostTask(L"", [renderer, host] {
                const tessel::ObjectLocalPtr<tessel::dom::Document> document =
                    *renderer != nullptr ? (*renderer)->GetDocument() : nullptr;
                if (document == nullptr) {
                    Print("not shown");
                    return;
                }
                tools::RecordEvents(document, Print);
                win32::RECT client;
                win32::GetClientRect(host, &client);
                Print("shown " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
            }, true);
        }
    }

    // Prints "active " and the document's active element; waits for the window thread.
    void TellActiveElement(tessel::Window& window)
    {
        const std::shared_ptr<tessel::Renderer*> renderer = RendererOf(window);
        tools::RunOnWindow(window, [renderer] {
            if (renderer != nullptr && *renderer != nullptr && (*renderer)->GetDocument() != nullptr) {
                std::string line = "active " + tools::DescribeActiveElement(*(*renderer)->GetDocument());
                line.pop_back();
                Print(line);
            }
        });
    }

private:
    std::shared_ptr<tessel::Renderer*> RendererOf(const tessel::Window& window) const
    {
        for (const auto& [made, renderer] : renderers_) {
            if (made.get() == &window) {
                return renderer;
            }
        }
        return nullptr;
    }

    std::vector<std::pair<std::shared_ptr<tessel::Window>, std::shared_ptr<tessel::Renderer*>>> renderers_;
};

// A host dialog that, once set up, watches its page, and tells its active element before the system's
// close command ends it.
template <typename Dialog>
class WatchedDialog : public Dialog {
public:
    WatchedDialog(std::wstring url, EventPrinter& printer) : Dialog(std::move(url)), printer_(printer) {}

    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override
    {
        const std::shared_ptr<tessel::Window> window = Dialog::GetHost().GetWindow();
        if (message == win32::WM_SYSCOMMAND && wParam == win32::SC_CLOSE && window != nullptr) {
            printer_.TellActiveElement(*window);
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }

    win32::BOOL OnInitDialog() override
    {
        const win32::BOOL result = Dialog::OnInitDialog();
        if (const std::shared_ptr<tessel::Window> window = Dialog::GetHost().GetWindow()) {
            printer_.Watch(*window, Dialog::GetHost().GetSafeHwnd());
        }
        return result;
    }

private:
    EventPrinter& printer_;
};

template <typename Dialog>
int Run(const Arguments& arguments)
{
    EventPrinter printer;
    HostWindowBase::SetWindowFactory([&printer](win32::HWND host) { return printer.MakeWindow(host); });
    int result = 0;
    {
        WatchedDialog<Dialog> dialog(arguments.url, printer);
        result = dialog.DoModal();
    }
    HostWindowBase::SetWindowFactory(nullptr);
    Print("result " + std::to_string(result));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<Arguments> arguments = ReadArguments(argc, argv, error);
    if (!arguments) {
        std::fprintf(stderr, "varselex-hostdemo: %s\nusage: %s --root DIR --url /pages/x.html [--main]\n",
                     error.c_str(), argv[0]);
        return 2;
    }
    return tools::RunPageTool("varselex-hostdemo", arguments->root, [&] {
        return arguments->main ? Run<CVarselEXDlg>(*arguments) : Run<VarselEXLogin>(*arguments);
    });
}
