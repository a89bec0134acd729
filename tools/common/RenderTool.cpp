/*
 * Reads the command line of a page-drawing tool and takes the page through a framework window into
 * a PNG. RenderPage picks the offscreen or the X window canvas from the arguments and hands it to
 * Render, which treats both alike. Render creates the window, loads the page and waits on a job in
 * the window, then goes through the tool's steps, the input and the capture until one fails. Each
 * part reports through the same error string, which is printed once at the end.
 */
#include "tools/common/RenderTool.h"

#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageCanvas.h"
#include "tools/common/PageToolSupport.h"

#include <charconv>
#include <cstdio>
#include <memory>

namespace norvane::tools {

namespace {

using tessel::Utility;

constexpr int kLargestSide = 8192;
// The page-level sheet that every host of the program gives its windows.
constexpr const wchar_t* kThemeName = L"uitheme";
constexpr const wchar_t* kThemeSheet = L"/tessel/ui/theme-black.css";

// "WxH" with both sides from 1 to the largest side.
bool ReadSize(const std::string& text, int& width, int& height)
{
    // For "800x600" the first number must stop at the x and the second must use up the rest.
    // "800x600px" fails on the characters left over, "0x600" on the range, and a number too large
    // for an int on the conversion. The sides may have been written even when the result is false.
    const char* const end = text.data() + text.size();
    const auto [afterWidth, widthError] = std::from_chars(text.data(), end, width);
    if (widthError != std::errc() || afterWidth == end || *afterWidth != 'x') {
        return false;
    }
    const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, end, height);
    return heightError == std::errc() && afterHeight == end && width >= 1 && height >= 1 && width <= kLargestSide &&
           height <= kLargestSide;
}

// Whether the theme sheet is there to be read: the Resources beside the program or the root has it.
bool HasTheme()
{
    try {
        // Read just to see whether it throws; the bytes are dropped. Without the sheet the page is
        // drawn unthemed instead of the run failing.
        tessel::ResourceLoader::GetInstance()->LoadBinary(kThemeSheet);
        return true;
    } catch (const tessel::Exception&) {
        return false;
    }
}

bool Render(const char* tool, const RenderArguments& arguments, const RenderSteps& steps, PageCanvas& canvas)
{
    tessel::WindowOptions options;
    // The canvas is captured by reference, so it has to outlive the window's use of it: RenderPage
    // owns it until Render has returned, which is after Close.
    options.makeRenderer = [&canvas](win32::HWND host) { return canvas.MakeRenderer(host); };
    const std::shared_ptr<tessel::Window> window = tessel::Window::CreateInstance(canvas.Host(), std::move(options));
    window->SetSize(static_cast<float>(arguments.width), static_cast<float>(arguments.height));
    if (HasTheme()) {
        window->SetGlobalStyleSheet(kThemeName, kThemeSheet);
    }
    window->Load(arguments.url);
    // Asks the renderer anew at each call instead of keeping the document of the first load.
    const auto document = [&canvas] { return canvas.GetRenderer()->GetDocument(); };
    RenderedPage page{*window, document, [&](const std::filesystem::path& png, std::string& error) {
                          bool written = false;
                          if (!RunOnWindow(*window, [&] { written = canvas.WritePng(png, error); })) {
                              error = "the window did not answer in time";
                          }
                          return written;
                      }};
    // An empty step counts as done, so a tool fills in just the steps it needs.
    const auto step = [&page](const auto& work, std::string& error) { return !work || work(page, error); };
    std::string error;
    bool loaded = false;
    bool done = false;
    // The load draws the page's first frame before this job runs.
    const bool answered = RunOnWindow(*window, [&] { loaded = document() != nullptr; });
    if (!answered) {
        error = "the window did not answer in time";
    } else if (!loaded) {
        error = "the page '" + Utility::ConvertString(arguments.url) + "' did not load";
    } else {
        // The && chain fixes the order and stops at the first part that fails, with its reason in
        // error. Failed input therefore writes no PNG, while a failing afterCapture makes the
        // result false although the PNG is already written.
        done = step(steps.afterLoad, error) && FeedInput(*window, arguments.input, document, error) &&
               step(steps.beforeCapture, error) && page.writePng(arguments.png, error) &&
               step(steps.afterCapture, error);
    }
    window->Close();
    if (!done) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    }
    return done;
}

}  // namespace

// When a fixed option is repeated, the last value stands; the tool's own options keep every pair
// given.
std::optional<RenderArguments> ReadRenderArguments(int argc, char** argv, const std::set<std::string>& flags,
                                                   const std::set<std::string>& options, std::string& error)
{
    RenderArguments arguments;
    bool haveSize = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--window") {
            arguments.window = true;
            continue;
        }
        if (flags.contains(argument)) {
            arguments.flags.insert(argument);
            continue;
        }
        const bool own = options.contains(argument);
        // Names are checked before values, so an unknown last word is reported as unexpected and
        // not as lacking a value.
        if (!own && argument != "--root" && argument != "--url" && argument != "--size" && argument != "--png" &&
            argument != "--input") {
            error = "unexpected argument '" + argument + "'";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        // Takes the next word whatever it looks like: "--png --window" names a file "--window" and
        // leaves the window switch off.
        const std::string value = argv[++i];
        if (own) {
            arguments.options.emplace_back(argument, value);
        } else if (argument == "--root") {
            arguments.root = value;
        } else if (argument == "--url") {
            arguments.url = Utility::ConvertString(value);
        } else if (argument == "--png") {
            // A tool may change its current directory before it writes.
            arguments.png = std::filesystem::absolute(value);
        } else if (argument == "--input") {
            std::optional<std::vector<InputItem>> input = ReadInput(value, error);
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
    // An empty value for --root or --url counts as missing. The size has its own flag, set once
    // ReadSize has accepted it.
    if (arguments.root.empty() || arguments.url.empty() || !haveSize || arguments.png.empty()) {
        error = "--root, --url, --size and --png are needed";
        return std::nullopt;
    }
    return arguments;
}

bool RenderPage(const char* tool, const RenderArguments& arguments, const RenderSteps& steps)
{
    if (!arguments.window) {
        OffscreenCanvas canvas(arguments.width, arguments.height);
        return Render(tool, arguments, steps, canvas);
    }
    std::string error;
    const std::unique_ptr<XWindowCanvas> canvas = XWindowCanvas::Create(arguments.width, arguments.height, error);
    if (canvas == nullptr) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return false;
    }
    return Render(tool, arguments, steps, *canvas);
}

}  // namespace norvane::tools
