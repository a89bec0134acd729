#pragma once

#include "tools/common/RenderTool.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tools {

// An attribute that the tool sets on the first element a simple selector finds.
struct AttributeItem {
    std::wstring selector;
    std::wstring name;
    std::wstring value;
};

// What varselex-render does for pages on market data, beyond drawing a page.
struct BoardOptions {
    // The program's market backend on the simulated exchange inside the process.
    bool feed = false;
    std::optional<std::uint64_t> seed;
    // Ticks of the exchange's paused clock before the capture.
    int ticks = 0;
    // Local-storage items set before the page loads, in order.
    std::vector<std::pair<std::wstring, std::wstring>> storage;
    // Set after the load, in order.
    std::vector<AttributeItem> attributes;
    // Prints the document with its shadow content after the capture.
    bool dump = false;
    // Prints the laid-out boxes of the texts that show after the capture.
    bool boxes = false;
    // The seconds the window stays open, with the feed in real time, before the second PNG.
    std::optional<int> liveSeconds;
};

inline constexpr const char* kBoardUsage =
    "[--feed sim [--seed N] [--ticks N]] [--storage KEY=VALUE]... [--attr SELECTOR:NAME=VALUE]... [--dump] [--boxes]\n"
    "  [--live SECONDS (with --window)]";

// The switches and the options with a value that BoardOptions come from.
const std::set<std::string>& BoardFlags();
const std::set<std::string>& BoardValuedOptions();

// The options among the arguments; none, with the reason in error, for a bad value or options that do
// not go together.
std::optional<BoardOptions> ReadBoardOptions(const RenderArguments& arguments, std::string& error);

// The PNG of the end of a live run: "-2" before the extension of the first.
std::filesystem::path SecondPng(const std::filesystem::path& png);

}  // namespace norvane::tools
