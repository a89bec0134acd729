// litehtml-compare [--rows=N,...] [--runs=R]: parses, styles and lays out the generated quote list in
// the framework (the first frame without painting, with fixed 7 px text metrics) and in litehtml (its
// rows as blocks of inline-block cells, a container with the same metrics). Cold: each engine's one run
// in a fresh process, the two taking turns at going first, with the peak resident memory of that
// process. Warm: the engines alternating in this process. Prints the best CPU time of each in the
// thread that ran it and the ratios framework / litehtml per size.

#include "QuoteEngines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace tessel = norvane::tessel;
using tessel::bench::QuoteEngines;
using tessel::bench::QuotePage;

std::vector<int> ReadCounts(const char* text)
{
    std::vector<int> counts;
    for (const char* p = text; *p != 0;) {
        char* end = nullptr;
        counts.push_back(static_cast<int>(std::strtol(p, &end, 10)));
        if (end == p || counts.back() < 1) {
            return {};
        }
        p = *end == ',' ? end + 1 : end;
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv)
{
    const tessel::bench::QuoteSite site;
    if (const auto request = tessel::bench::ColdRun::Requested(argc, argv)) {
        return QuoteEngines::Serve(*request);
    }
    std::vector<int> sizes{1000, 10000, 100000};
    int runs = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0 && !(sizes = ReadCounts(argv[i] + 7)).empty()) {
            continue;
        }
        if (std::strncmp(argv[i], "--runs=", 7) == 0 && (runs = std::atoi(argv[i] + 7)) >= 1) {
            continue;
        }
        std::fprintf(stderr, "usage: %s [--rows=N,...] [--runs=R]\n", argv[0]);
        return 2;
    }
    QuoteEngines::PrintCold(sizes, runs);
    std::printf("warm: the engines alternating in this process, thread CPU ms, best of %d each\n", runs);
    std::printf("%8s %14s %14s %7s\n", "rows", "framework ms", "litehtml ms", "ratio");
    for (const int rows : sizes) {
        const std::wstring ours = QuotePage::Html(rows);
        const std::string theirs = QuotePage::BlockHtml(rows);
        double oursBest = 1e300;
        double theirBest = 1e300;
        for (int run = 0; run < runs; ++run) {
            oursBest = std::min(oursBest, QuoteEngines::TimeFramework(ours, rows));
            theirBest = std::min(theirBest, QuoteEngines::TimeLitehtml(theirs, rows));
        }
        std::printf("%8d %14.2f %14.2f %7.2f\n", rows, oursBest, theirBest, oursBest / theirBest);
    }
    return 0;
}
