#pragma once

#include "tools/common/PageInput.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Window.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tools {

// The options of a tool that draws a page into a PNG.
struct RenderArguments {
    std::filesystem::path root;
    std::wstring url;
    int width = 0;
    int height = 0;
    std::filesystem::path png;
    // In a real X window on $DISPLAY rather than offscreen.
    bool window = false;
    std::vector<InputItem> input;
    // The tool's own switches that were given.
    std::set<std::string> flags;
    // The tool's own options that take a value, as given, in order.
    std::vector<std::pair<std::string, std::string>> options;
};

inline constexpr const char* kRenderUsage =
    "--root DIR --url /path/page.html --size WxH --png OUT.png [--window] [--input SCRIPT]";

// Reads --root, --url, --size WxH (each side from 1 to 8192), --png, --window, --input, the tool's own
// switches (flags) and its own options with a value (options); none, with the reason in error, for
// anything else or a missing option.
std::optional<RenderArguments> ReadRenderArguments(int argc, char** argv, const std::set<std::string>& flags,
                                                   const std::set<std::string>& options, std::string& error);

// The window of a loaded page, for a tool's own steps.
struct RenderedPage {
    tessel::Window& window;
    // The shown document; window thread only.
    std::function<tessel::ObjectLocalPtr<tessel::dom::Document>()> document;
    // What the window shows after its last frame, as a PNG; false with the reason in error. Not on the
    // window thread.
    std::function<bool(const std::filesystem::path& png, std::string& error)> writePng;
};

// A tool's own steps around the capture, each run on the tool's thread; false, with the reason in
// error, stops the tool there.
struct RenderSteps {
    // Once the page has drawn its first frame, before the input.
    std::function<bool(RenderedPage& page, std::string& error)> afterLoad;
    // After the input, before the PNG is written.
    std::function<bool(RenderedPage& page, std::string& error)> beforeCapture;
    // After the PNG is written.
    std::function<bool(RenderedPage& page, std::string& error)> afterCapture;
};

// Loads the page in a framework window of that client size, offscreen or in an X window, with the
// program hosts' theme sheet when it can be read, feeds it the input once its first frame is drawn and
// writes what it then shows, with the tool's steps around; false, with the reason on standard error
// after the tool's name, when that cannot be done.
bool RenderPage(const char* tool, const RenderArguments& arguments, const RenderSteps& steps = {});

}  // namespace norvane::tools
