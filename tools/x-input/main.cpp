// x-input [--window TITLE] [--timeout SECONDS] STEP...: drives the display of $DISPLAY as a user would,
// through XTest. With --window it first waits (at most --timeout seconds, 60 unless given) until a window
// with that title shows, and the steps' points are in its client area; without, on the screen. With
// --window and no steps it only waits for the window. Keys of a --window run wait, within the same
// limit, until the window holds the keyboard focus: keys sent before a window takes it are lost.
//   move:X:Y          the pointer to the point
//   click:X:Y         a left click at the point
//   text:TEXT         types the text; a character on no key goes on a spare key bound to it first
//   key:NAME[:COUNT]  presses the key of the X key name (Return, Tab, BackSpace...) once or COUNT times,
//                     on a spare key bound to it when no key carries it
//   colour:X:Y:RRGGBB waits (within the time limit) until the point shows that colour, give or take 4
// Exit code 0 when every step was done, 1 when a step could not be done in time, 2 for bad arguments.

#include "tools/x-input/XSession.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using norvane::tools::ScreenColour;
using norvane::tools::WindowPlace;
using norvane::tools::XSession;

struct Step {
    std::string kind;
    std::vector<std::string> fields;
};

std::optional<int> Number(const std::string& text, int base = 10)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The step's kind and its fields; text keeps everything after its "text:".
std::optional<Step> ParseStep(const std::string& word)
{
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    Step step{word.substr(0, colon), {}};
    const std::string rest = word.substr(colon + 1);
    if (step.kind == "text") {
        step.fields.push_back(rest);
        return step;
    }
    std::size_t start = 0;
    for (std::size_t end = rest.find(':'); ; end = rest.find(':', start)) {
        step.fields.push_back(rest.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const auto numbers = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (!Number(step.fields[i])) {
                return false;
            }
        }
        return true;
    };
    const std::size_t count = step.fields.size();
    const bool valid = ((step.kind == "move" || step.kind == "click") && count == 2 && numbers(0, 2)) ||
                       (step.kind == "key" && (count == 1 || (count == 2 && numbers(1, 2))) && !step.fields[0].empty()) ||
                       (step.kind == "colour" && count == 3 && numbers(0, 2) && step.fields[2].size() == 6 &&
                        Number(step.fields[2], 16));
    return valid ? std::optional(step) : std::nullopt;
}

bool Near(const ScreenColour& colour, int rgb)
{
    const auto close = [](int one, int other) { return std::abs(one - other) <= 4; };
    return close(colour.r, rgb >> 16 & 0xFF) && close(colour.g, rgb >> 8 & 0xFF) && close(colour.b, rgb & 0xFF);
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--window TITLE] [--timeout SECONDS] STEP...\n"
                 "steps: move:X:Y click:X:Y text:TEXT key:NAME[:COUNT] colour:X:Y:RRGGBB\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string title;
    int timeout = 60;
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--window" || word == "--timeout") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (word == "--window") {
                title = value;
            } else if (const auto seconds = Number(value); seconds && *seconds > 0) {
                timeout = *seconds;
            } else {
                return Usage(argv[0]);
            }
        } else if (const std::optional<Step> step = ParseStep(word)) {
            steps.push_back(*step);
        } else {
            std::fprintf(stderr, "x-input: bad step '%s'\n", word.c_str());
            return Usage(argv[0]);
        }
    }
    if (steps.empty() && title.empty()) {
        return Usage(argv[0]);
    }
    std::string error;
    const std::unique_ptr<XSession> session = XSession::Open(error);
    if (!session) {
        std::fprintf(stderr, "x-input: %s\n", error.c_str());
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    WindowPlace place;
    if (!title.empty()) {
        const std::optional<WindowPlace> found =
            session->WaitForWindow(title, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!found) {
            std::fprintf(stderr, "x-input: no window '%s' showed within %d s\n", title.c_str(), timeout);
            return 1;
        }
        place = *found;
    }
    for (const Step& step : steps) {
        const auto number = [&](std::size_t i) { return *Number(step.fields[i]); };
        if ((step.kind == "text" || step.kind == "key") && !title.empty()) {
            while (!session->HoldsFocus(place)) {
                if (std::chrono::steady_clock::now() >= deadline) {
                    std::fprintf(stderr, "x-input: the window '%s' did not take the keyboard focus within %d s\n",
                                 title.c_str(), timeout);
                    return 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (step.kind == "move" || step.kind == "click") {
            const int x = place.x + number(0);
            const int y = place.y + number(1);
            step.kind == "move" ? session->MoveTo(x, y) : session->Click(x, y);
        } else if (step.kind == "text") {
            if (!session->Type(step.fields[0])) {
                std::fprintf(stderr, "x-input: '%s' holds a control character, or no key is spare for a character\n",
                             step.fields[0].c_str());
                return 1;
            }
        } else if (step.kind == "key") {
            const int times = step.fields.size() == 2 ? number(1) : 1;
            for (int i = 0; i < times; ++i) {
                if (!session->Key(step.fields[0])) {
                    std::fprintf(stderr, "x-input: no key '%s'\n", step.fields[0].c_str());
                    return 1;
                }
            }
        } else {
            const int rgb = *Number(step.fields[2], 16);
            for (;;) {
                const std::optional<ScreenColour> colour = session->ColourAt(place, number(0), number(1));
                if (colour && Near(*colour, rgb)) {
                    break;
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    std::fprintf(stderr, "x-input: %s,%s did not show #%s within %d s\n", step.fields[0].c_str(),
                                 step.fields[1].c_str(), step.fields[2].c_str(), timeout);
                    return 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    return 0;
}
