/*
 * Turns the split command line of varselex-render into BoardOptions and names the second PNG of a
 * live run. BoardFlags and BoardValuedOptions give the argument reader the names to accept, and
 * ReadBoardOptions then interprets what it collected. Each value is checked on its own first, then
 * the combinations. The first failure ends the reading with a message in error and no options.
 */
#include "tools/varselex-render/BoardOptions.h"

#include "tesselcore/runtime/Utility.h"

#include <charconv>
#include <limits>

namespace norvane::tools {

namespace {

using tessel::Utility;

constexpr int kMostTicks = 100'000;
constexpr int kLongestLive = 3600;

// A whole decimal number from low to high; none for anything else.
template <typename Number>
std::optional<Number> WholeNumber(const std::string& text, Number low, Number high)
{
    Number value{};
    const char* const end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and it reports overflow as a failure. For
    // "12x" it succeeds but stops at the x, so only the comparison of stop with end refuses that
    // text.
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

const std::set<std::string>& BoardFlags()
{
    // A name added here or to the valued options also needs handling in ReadBoardOptions, which
    // passes over names it does not know without an error.
    static const std::set<std::string> flags{"--dump", "--boxes"};
    return flags;
}

const std::set<std::string>& BoardValuedOptions()
{
    static const std::set<std::string> options{"--feed", "--seed", "--ticks", "--storage", "--attr", "--live"};
    return options;
}

std::optional<BoardOptions> ReadBoardOptions(const RenderArguments& arguments, std::string& error)
{
    BoardOptions board;
    board.dump = arguments.flags.contains("--dump");
    board.boxes = arguments.flags.contains("--boxes");
    // Kept apart from board.ticks, whose default of 0 looks the same as a given "--ticks 0".
    bool ticksGiven = false;
    for (const auto& [option, value] : arguments.options) {
        if (option == "--feed") {
            if (value != "sim") {
                error = "--feed takes 'sim', not '" + value + "'";
                return std::nullopt;
            }
            board.feed = true;
        } else if (option == "--seed") {
            board.seed = WholeNumber<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
            if (!board.seed) {
                error = "--seed takes a whole number, not '" + value + "'";
                return std::nullopt;
            }
        } else if (option == "--ticks") {
            const std::optional<int> ticks = WholeNumber(value, 0, kMostTicks);
            if (!ticks) {
                error = "--ticks takes a whole number from 0 to " + std::to_string(kMostTicks) + ", not '" + value + "'";
                return std::nullopt;
            }
            board.ticks = *ticks;
            ticksGiven = true;
        } else if (option == "--live") {
            board.liveSeconds = WholeNumber(value, 1, kLongestLive);
            if (!board.liveSeconds) {
                error = "--live takes whole seconds from 1 to " + std::to_string(kLongestLive) + ", not '" + value + "'";
                return std::nullopt;
            }
        } else if (option == "--storage") {
            // The first equals sign splits, so "A=b=c" stores "b=c" under A. An empty value is
            // accepted, an empty key is not.
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--storage takes KEY=VALUE, not '" + value + "'";
                return std::nullopt;
            }
            board.storage.emplace_back(Utility::ConvertString(value.substr(0, equals)),
                                       Utility::ConvertString(value.substr(equals + 1)));
        } else if (option == "--attr") {
            const std::size_t colon = value.find(':');
            // The equals sign is sought only after the first colon, so a selector may hold one but
            // no colon. In "board:key=5" the colon is at 5 and the equals sign at 9, which leaves
            // 9 - 5 - 1 = 3 characters for the name.
            const std::size_t equals = colon == std::string::npos ? colon : value.find('=', colon);
            if (colon == std::string::npos || colon == 0 || equals == std::string::npos || equals == colon + 1) {
                error = "--attr takes SELECTOR:NAME=VALUE, not '" + value + "'";
                return std::nullopt;
            }
            board.attributes.push_back({Utility::ConvertString(value.substr(0, colon)),
                                        Utility::ConvertString(value.substr(colon + 1, equals - colon - 1)),
                                        Utility::ConvertString(value.substr(equals + 1))});
        }
    }
    // Combinations wait until the loop is over, so the options may come in any order.
    if ((board.seed || ticksGiven) && !board.feed) {
        error = "--seed and --ticks need --feed sim";
        return std::nullopt;
    }
    if (board.liveSeconds && !arguments.window) {
        error = "--live needs --window";
        return std::nullopt;
    }
    if (board.liveSeconds && ticksGiven) {
        error = "--ticks steps a paused exchange, and --live runs it in real time: give one of them";
        return std::nullopt;
    }
    return board;
}

std::filesystem::path SecondPng(const std::filesystem::path& png)
{
    std::filesystem::path second = png;
    // Only the last extension is split off: "out/a.b.png" becomes "out/a.b-2.png", in the same
    // folder.
    second.replace_filename(png.stem().string() + "-2" + png.extension().string());
    return second;
}

}  // namespace norvane::tools
