#pragma once
// Header-only, so that the fuzz seed programs build the same sheet as the tests without linking the
// test support library.

#include <string>

namespace norvane::tessel::test {

// A style sheet whose custom properties each hold the one before twice: --a holds the seed text, --b
// is var(--a)var(--a), and so on for the given number of steps (at most 25, one letter each), so that
// the last would hold 2^steps copies of the seed; a rule of the class "doubled" uses the last one.
inline std::string DoublingVariablesSheet(int steps, const std::string& seed = "xxxxxxxx")
{
    std::string sheet = ":root{--a:" + seed + ";";
    char last = 'a';
    for (int step = 0; step < steps; ++step) {
        const std::string previous = std::string("var(--") + last + ")";
        ++last;
        sheet += std::string("--") + last + ":" + previous + previous + ";";
    }
    return sheet + "}\n.doubled{font-family:var(--" + last + ");}\n";
}

}  // namespace norvane::tessel::test
