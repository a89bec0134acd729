#pragma once

#include "QuotePage.h"

#include <string>
#include <vector>

namespace norvane::tessel::bench {

// The quote list parsed, styled and laid out once by each engine, warm in this process or cold in
// fresh ones: the framework's first frame without painting and litehtml's render, both with the fixed
// text metrics. Each check that the rows came out 18 px high and end the program when not.
class QuoteEngines {
public:
    static double TimeFramework(const std::wstring& html, int rows);
    static double TimeLitehtml(const std::string& html, int rows);
    // Runs the job a cold run was started for and reports its time; the program's exit code.
    static int Serve(const ColdRun::Request& request);
    // Prints, per size, the best of runs cold runs of each engine, the two taking turns at going
    // first, their ratio and each one's peak resident memory.
    static void PrintCold(const std::vector<int>& sizes, int runs);
};

}  // namespace norvane::tessel::bench
