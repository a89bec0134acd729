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
#include "tesselcore/dom/Document.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageCanvas.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/ui-gallery/GalleryFactory.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
namespace tools = norvane::tools;
using tessel::Utility;

constexpr int kLargestSide = 8192;
// The page-level sheet that every host of the program gives its windows.
constexpr const wchar_t* kThemeName = L"uitheme";
constexpr const wchar_t* kThemeSheet = L"/tessel/ui/theme-black.css";

struct Arguments {
    fs::path root;
    std::wstring url;
    int width = 0;
    int height = 0;
    fs::path png;
    bool window = false;
    bool gallery = false;
    std::vector<tools::InputItem> input;
};

// "WxH" with both sides from 1 to the largest side.
bool ReadSize(const std::string& text, int& width, int& height)
{
    const char* const end = text.data() + text.size();
    const auto [afterWidth, widthError] = std::from_chars(text.data(), end, width);
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') {
        return false;
    }
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
    return heightError == std::errc() && afterHeight == end && width >= 1 && height >= 1 && width <= kLargestSide &&
           height <= kLargestSide;
}

std::optional<Arguments> ReadArguments(int argc, char** argv, std::string& error)
{
    Arguments arguments;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--window" || argument == "--gallery") {
            (argument == "--window" ? arguments.window : arguments.gallery) = true;
            continue;
        }
        if (argument != "--root" && argument != "--url" && argument != "--size" && argument != "--png" &&
            argument != "--input") {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (argument == "--root") {
            arguments.root = value;
        } else if (argument == "--url") {
            arguments.url = Utility::ConvertString(value);
        } else if (argument == "--png") {
            arguments.png = value;
        } else if (argument == "--input") {
            std::optional<std::vector<tools::InputItem>> input = tools::ReadInput(value, error);
            if (!input) {
                return std::nullopt;
            }
            arguments.input = std::move(*input);
        } else if (!ReadSize(value, arguments.width, arguments.height)) {
            error = "the size is WxH, each side from 1 to " + std::to_string(kLargestSide) + ", not '" + value + "'";
            return std::nullopt;
        } else {
            haveSize = true;
        }
    }
    if (arguments.root.empty() || arguments.url.empty() || !haveSize || arguments.png.empty()) {
        error = "--root, --url, --size and --png are needed";
        return std::nullopt;
    }
    return arguments;
}

// Whether the theme sheet is there to be read: the Resources beside the program or the root has it.
bool HasTheme()
{
    try {
        tessel::ResourceLoader::GetInstance()->LoadBinary(kThemeSheet);
        return true;
    } catch (const tessel::Exception&) {
        return false;
    }
}

// Loads the page into a window over the canvas, feeds it the input once its first frame is drawn and
// writes what it then shows; false, with the reason on standard error, when that cannot be done.
bool Render(const Arguments& arguments, tools::PageCanvas& canvas)
{
    tessel::WindowOptions options;
    options.makeRenderer = [&canvas](win32::HWND host) { return canvas.MakeRenderer(host); };
    const std::shared_ptr<tessel::Window> window = tessel::Window::CreateInstance(canvas.Host(), std::move(options));
    window->SetSize(static_cast<float>(arguments.width), static_cast<float>(arguments.height));
    if (HasTheme()) {
        window->SetGlobalStyleSheet(kThemeName, kThemeSheet);
    }
    window->Load(arguments.url);
    const auto document = [&canvas] { return canvas.GetRenderer()->GetDocument(); };
    std::string error;
    bool loaded = false;
    bool done = false;
    // The load draws the page's first frame before this job runs.
    bool answered = tools::RunOnWindow(*window, [&] { loaded = document() != nullptr; });
    if (!answered) {
        error = "the window did not answer in time";
    } else if (!loaded) {
        error = "the page '" + Utility::ConvertString(arguments.url) + "' did not load";
    } else if (tools::FeedInput(*window, arguments.input, document, error)) {
        answered = tools::RunOnWindow(*window, [&] { done = canvas.WritePng(arguments.png, error); });
        if (!answered) {
            error = "the window did not answer in time";
        }
    }
    window->Close();
    if (!done) {
        std::fprintf(stderr, "tessel-render: %s\n", error.c_str());
    }
    return done;
}

bool RenderPage(const Arguments& arguments)
{
    if (!arguments.window) {
        tools::OffscreenCanvas canvas(arguments.width, arguments.height);
        return Render(arguments, canvas);
    }
    std::string error;
    const std::unique_ptr<tools::XWindowCanvas> canvas =
        tools::XWindowCanvas::Create(arguments.width, arguments.height, error);
    if (canvas == nullptr) {
        std::fprintf(stderr, "tessel-render: %s\n", error.c_str());
        return false;
    }
    return Render(arguments, *canvas);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const std::optional<Arguments> arguments = ReadArguments(argc, argv, error);
    if (!arguments) {
        std::fprintf(stderr,
                     "tessel-render: %s\nusage: %s --root DIR --url /path/page.html --size WxH --png OUT.png "
                     "[--window] [--input SCRIPT] [--gallery]\n  SCRIPT: %s\n",
                     error.c_str(), argv[0], tools::kInputItemsHelp);
        return 2;
    }
    // Log lines, such as why a page or a picture failed to load, go to standard error.
    return tools::RunPageTool("tessel-render", arguments->root, [&] {
        if (arguments->gallery) {
            tessel::GetApplication()->RegisterObjectFactory(std::make_shared<tools::gallery::GalleryFactory>());
            tessel::GetApplication()->RegisterObjectFactory(std::make_shared<UIObjectFactory>());
        }
        return RenderPage(*arguments) ? 0 : 1;
    });
}
