#pragma once

#include "tools/common/PageInput.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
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
};

inline constexpr const char* kRenderUsage =
    "--root DIR --url /path/page.html --size WxH --png OUT.png [--window] [--input SCRIPT]";

// Reads --root, --url, --size WxH (each side from 1 to 8192), --png, --window, --input and the tool's own
// switches; none, with the reason in error, for anything else or a missing option.
std::optional<RenderArguments> ReadRenderArguments(int argc, char** argv, const std::set<std::string>& flags,
                                                   std::string& error);

// Loads the page in a framework window of that client size, offscreen or in an X window, with the
// program hosts' theme sheet when it can be read, feeds it the input once its first frame is drawn and
// writes what it then shows; false, with the reason on standard error after the tool's name, when that
// cannot be done.
bool RenderPage(const char* tool, const RenderArguments& arguments);

}  // namespace norvane::tools
