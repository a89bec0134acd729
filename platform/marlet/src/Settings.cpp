/*
 * Reads the simulation settings from ini text and from overrides, over built-in defaults.
 * loadSimulationSettings opens the file, readSimulationSection walks its lines, and both hand
 * single keys to applySetting, which holds the key names, the ranges and the wording of refusals.
 * A bad value does not stop the reading: the setting stays as it was and, if the value came from
 * the file, a line goes into problems.
 */
#include "Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace tolm::detail {
namespace {

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string result(text);
    // Takes unsigned char because tolower is undefined for most negative values, which a plain
    // char can hold for bytes beyond ASCII.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// The whole text must be the number: "500ms" stops at the m and fails, as does an empty text. out
// changes only on success. low, high and out must share one type, hence the spelled-out 64-bit
// bounds in some calls.
template <typename Number>
bool number(std::string_view text, Number low, Number high, Number& out) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool flag(std::string_view text, bool& out) {
    if (text != "0" && text != "1") {
        return false;
    }
    out = text == "1";
    return true;
}

}  // namespace

bool applySetting(SimulationSettings& settings, std::string_view key, std::string_view value, std::string& problem) {
    const std::string name = lower(trim(key));
    value = trim(value);
    bool good = false;
    std::string expected;
    if (name == "level2") {
        expected = "auto, 0 or 1";
        const std::string mode = lower(value);
        good = mode == "auto" || mode == "0" || mode == "1";
        if (good) {
            settings.level2 = mode == "auto" ? Level2Mode::Auto : mode == "1" ? Level2Mode::On : Level2Mode::Off;
        }
    } else if (name == "auto_level2") {
        expected = "0 or 1";
        good = flag(value, settings.autoLevel2);
    } else if (name == "embedded") {
        expected = "0 or 1";
        good = flag(value, settings.embedded);
    } else if (name == "connect_delay_ms") {
        expected = "a whole number of ms from 0 to 600000";
        good = number(value, 0, 600'000, settings.connectDelayMs);
    } else if (name == "reconnect_ms") {
        expected = "a whole number of ms from 1 to 600000";
        good = number(value, 1, 600'000, settings.reconnectMs);
    } else if (name == "tick_ms") {
        expected = "a whole number of ms from 0 to 3600000";
        good = number(value, 0, 3'600'000, settings.tickMs);
    } else if (name == "seed") {
        expected = "a whole number from 0 to 18446744073709551615";
        good = number(value, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), settings.seed);
    } else if (name == "start_ms") {
        expected = "a whole number of ms since 1970 from 0 to 253402300799999";
        good = number(value, std::int64_t{0}, std::int64_t{253'402'300'799'999}, settings.startMs);
    } else if (name == "connect_code") {
        expected = "0 or a failure code other than 2";
        // Parsed into a local first, because 2 passes the range check but must not reach the
        // settings.
        int code = 0;
        good = number(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), code) && code != 2;
        if (good) {
            settings.connectCode = code;
        }
    } else {
        problem = "unknown key '" + std::string(trim(key)) + "'";
        return false;
    }
    if (!good) {
        problem = name + " = '" + std::string(value) + "' is not " + expected + "; the key is ignored";
    }
    return good;
}

// Ini files of this kind use ';' and '#' comments and may begin with a byte-order mark; names
// of sections and keys are not case-sensitive, and a key repeated keeps its first value.
SimulationSettings readSimulationSection(std::string_view text, std::vector<std::string>& problems) {
    SimulationSettings settings;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    bool inSection = false;
    std::set<std::string> seen;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Steps past the newline, or to the end when the last line has none, so each pass shortens
        // the text and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A line starting with '[' ends the section before it, even without a closing bracket.
            // For "[simulation]" close is 11, so the ten characters between are compared; case and
            // blanks around the name do not matter.
            inSection = close != std::string_view::npos && lower(trim(line.substr(1, close - 1))) == "simulation";
            continue;
        }
        if (!inSection) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back(where + "'" + std::string(line) + "' is not key = value");
            continue;
        }
        const std::string key = lower(trim(line.substr(0, equals)));
        // The key counts as seen before its value is checked, so a bad first value still shuts out
        // a later good one. The set spans the whole text, a second [simulation] section included.
        if (!seen.insert(key).second) {
            problems.push_back(where + key + " is repeated; the first value stays");
            continue;
        }
        std::string problem;
        // The value is all that follows the first '=', with no trailing comment cut off: "tick_ms
        // = 250 ; slow" hands over "250 ; slow", which is refused, and the default 500 stays.
        if (!applySetting(settings, key, line.substr(equals + 1), problem)) {
            problems.push_back(where + problem);
        }
    }
    return settings;
}

SimulationSettings loadSimulationSettings(const std::string& path, const std::map<std::string, std::string>& overrides,
                                          std::vector<std::string>& problems) {
    SimulationSettings settings;
    if (std::ifstream file{path, std::ios::binary}) {
        std::ostringstream text;
        text << file.rdbuf();
        settings = readSimulationSection(text.str(), problems);
    }
    // Applied after the file, so an override wins over the same key there.
    for (const auto& [key, value] : overrides) {
        std::string ignored;
        applySetting(settings, key, value, ignored);
    }
    return settings;
}

}  // namespace tolm::detail
