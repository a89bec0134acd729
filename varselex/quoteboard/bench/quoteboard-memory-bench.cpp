// quoteboard-memory-bench [--seconds N] [--every N] [--switch N]
// Resident memory under a long run: the ten-board page on the program's market backend and the simulated
// exchange inside the process, its clock running in real time, in an offscreen window drawn with the
// program's fonts, inside the program's start-up. Every --switch seconds (10 unless given) each board
// moves on to the next stock of the exchange, so that subscriptions, records and frames come and go.
// Prints the resident memory, the allocator's bytes in use and the length of the market client's call log
// at the start and every --every seconds (60 unless given) for --seconds (600 unless given), then the
// growth of both figures from the first sample after warm-up to the last.
// Some of what the process holds fills slowly up to a fixed bound, so the curve flattens only after
// some half an hour: the call log (1024 calls) gains nine calls a switch round, as a round brings one
// stock in and lets one go while the other boards take their neighbour's; the simulated exchange keeps
// a notice history (100 a market, one every 20 s) and order queues (at most 120 orders a level).

#include "BoardPage.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/SimulatedFeed.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/QuotePorts.h"

#include <marlet/sim/Control.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace norvane::quoteboard_bench;

// The process's resident set in KiB, from the kernel's status page; 0 when it cannot be read.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// The bytes the allocator has handed out and not got back, in KiB.
long HeapKiB()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

struct Sample {
    long residentKiB = 0;
    long heapKiB = 0;
};

Sample Measure()
{
    Sample sample;
    sample.residentKiB = ResidentKiB();
    sample.heapKiB = HeapKiB();
    return sample;
}

void Print(int elapsed, const Sample& sample, std::size_t frames)
{
    std::printf("quoteboard-memory-bench: %5d s %8ld KiB resident, %8ld KiB heap in use, %zu frames, %zu calls logged\n",
                elapsed, sample.residentKiB, sample.heapKiB, frames, tolm::sim::callCount());
    std::fflush(stdout);
}

// Shows stock round + board of the list on every board.
bool ShowRound(BoardWindow& page, const std::vector<tolm::sim::Instrument>& stocks, std::size_t round)
{
    for (int board = 0; board < kBoards; ++board) {
        const tolm::sim::Instrument& stock = stocks[(round + static_cast<std::size_t>(board)) % stocks.size()];
        if (!page.Show(board, stock.market, stock.code, stock.name)) {
            std::fprintf(stderr, "quoteboard-memory-bench: board %d does not show %s %s\n", board, stock.code.c_str(),
                         stock.market.c_str());
            return false;
        }
    }
    return true;
}

int Run(int seconds, int every, int switchSeconds)
{
    tools::SimulatedFeed feed(1, false);
    const std::vector<tolm::sim::Instrument> stocks = Stocks(4 * kBoards);
    BoardWindow page(L"/pages/ten-boards.html", 1920, 1200);
    std::size_t round = 0;
    if (!ShowRound(page, stocks, round)) {
        return 1;
    }
    const Clock::time_point start = Clock::now();
    std::printf("quoteboard-memory-bench: %d boards, %zu stocks, a switch every %d s\n", kBoards, stocks.size(),
                switchSeconds);
    Print(0, Measure(), page.frames.Count());
    std::vector<Sample> samples;
    Clock::time_point nextSwitch = start + std::chrono::seconds(switchSeconds);
    for (int elapsed = every; elapsed <= seconds; elapsed += every) {
        const Clock::time_point sampleAt = start + std::chrono::seconds(elapsed);
        while (nextSwitch <= sampleAt) {
            std::this_thread::sleep_until(nextSwitch);
            if (!ShowRound(page, stocks, ++round)) {
                return 1;
            }
            nextSwitch += std::chrono::seconds(switchSeconds);
        }
        std::this_thread::sleep_until(sampleAt);
        page.frames.Forget();
        samples.push_back(Measure());
        Print(elapsed, samples.back(), page.frames.Count());
    }
    // The first sample is the warm-up: fonts, glyph caches and the code table are in by then.
    if (samples.size() >= 2) {
        std::printf("quoteboard-memory-bench: growth after warm-up %+ld KiB resident, %+ld KiB heap in use over %d s\n",
                    samples.back().residentKiB - samples.front().residentKiB,
                    samples.back().heapKiB - samples.front().heapKiB, static_cast<int>(samples.size() - 1) * every);
    }
    return page.frames.Count() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int seconds = 600;
    int every = 60;
    int switchSeconds = 10;
    for (int index = 1; index < argc; index += 2) {
        const std::optional<int> value = index + 1 < argc ? WholeNumber(argv[index + 1], 86'400) : std::nullopt;
        if (value && std::strcmp(argv[index], "--seconds") == 0) {
            seconds = *value;
        } else if (value && std::strcmp(argv[index], "--every") == 0) {
            every = *value;
        } else if (value && std::strcmp(argv[index], "--switch") == 0) {
            switchSeconds = *value;
        } else {
            std::fprintf(stderr, "usage: quoteboard-memory-bench [--seconds N] [--every N] [--switch N]\n");
            return 2;
        }
    }
    norvane::tessel::test::TempProgramFolder program;
    norvane::tessel::test::UseQuotePorts(program, {0, 0});
    fs::copy(QUOTEBOARD_FIXTURE, program.Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return norvane::tools::RunProgramPageTool("quoteboard-memory-bench", program.Resources(),
                                              [&] { return Run(seconds, every, switchSeconds); });
}
