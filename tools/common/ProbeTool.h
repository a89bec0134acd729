#pragma once

#include "tools/common/PageInput.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace norvane::tools {

// The options of a tool that probes a page's document.
struct ProbeArguments {
    std::filesystem::path root;
    std::wstring url;
    std::vector<InputItem> input;
    // The tool's own switches that were given.
    std::set<std::string> flags;
};

inline constexpr const char* kProbeUsage = "--root DIR URL [--input SCRIPT] [--shadow]";

// Reads --root, one url, --input, --shadow and the tool's own switches; none, with the reason in error,
// for anything else or a missing one.
std::optional<ProbeArguments> ReadProbeArguments(int argc, char** argv, const std::set<std::string>& flags,
                                                 std::string& error);

// Loads the page in a headless framework window whose frames style and lay it out without painting, so
// that a click reaches the element under the pointer, feeds it the input and prints the document (with
// --shadow, custom elements' shadow content too), the linked style sheets with their rule counts, the
// events that reached their targets, the active element's value, the page's native calls in order and
// every input with its value (never a password field's value, only its length). The exit code: 1, with the reason on standard error
// after the tool's name, when the page does not load or the input cannot be given.
int ProbePage(const char* tool, const ProbeArguments& arguments);

}  // namespace norvane::tools
