// quoteboard-bench [--updates N] [--pushes N]
// The quote board on the program's market backend and the simulated exchange inside the process (clock
// paused), in an offscreen window drawn with the program's fonts, inside the program's start-up:
//
// Repaint cost: the ten-board page, each board on its own simulated instrument, gets N snapshots (2,000
// unless given) pushed one at a time, round the boards, and converted by the backend with the refresh
// periods at 0. For each, the window thread's CPU time from the start of the posted handler to the end
// of the frame that paints it; prints the median and the 99th percentile, and their ratios to each
// other and to the median CPU time of a frame that paints the whole window, taken after the updates.
//
// Latency: one board on 600000 SH with "RefreshSnapshotFrequencySH" "1" (100 ms) gets N snapshots (1,000
// unless given) pushed one at a time at random phases of the period, each with its sequence number as
// its volume. For each, the time from the push to the end of the frame that shows the number; prints the
// median, the 99th percentile and the maximum.

#include "BoardPage.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/SimulatedFeed.h"
#include "dataservice/service/DataService.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/QuotePorts.h"

#include <pricor/pricor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
namespace tools = norvane::tools;
using Clock = std::chrono::steady_clock;
using namespace norvane::quoteboard_bench;

// The frames that paint the whole window, whose median the updates' cost is set against.
constexpr int kFullRepaints = 50;

int RepaintCost(tools::SimulatedFeed& feed, int updates)
{
    const auto service = tessel::dataservice::GetDataService();
    for (const wchar_t* key : {L"RefreshSnapshotFrequencySH", L"RefreshSnapshotFrequencySZ"}) {
        service->SetLocalStorageItem(key, L"0");
    }
    // Boards of 384 px, five to a row of 1920.
    service->SetLocalStorageItem(L"FontSize", L"4");
    const std::vector<tolm::sim::Instrument> stocks = Stocks(kBoards);
    BoardWindow page(L"/pages/ten-boards.html", 1920, 1200);
    std::string error;
    for (int board = 0; board < kBoards; ++board) {
        if (!page.Show(board, stocks[board].market, stocks[board].code, stocks[board].name)) {
            std::fprintf(stderr, "quoteboard-bench: board %d does not show its instrument\n", board);
            return 1;
        }
    }
    if (!feed.Settle(error) || !tools::SettleWindow(page.Window())) {
        std::fprintf(stderr, "quoteboard-bench: %s\n", error.c_str());
        return 1;
    }
    std::mt19937 random(1);
    Figures cost;
    const auto server = tolm::sim::embeddedServer();
    for (int update = 0; update < updates; ++update) {
        const int board = update % kBoards;
        const tolm::sim::Instrument& stock = stocks[board];
        // Volumes below 10,000 show as they are.
        const std::int64_t sequence = 1 + update;
        const double price = stock.preClose + stock.tick * static_cast<double>(update / kBoards % 20);
        std::chrono::nanoseconds mark{0};
        const std::size_t before = page.frames.Count();
        page.MarkCpuTime(mark);
        server->push(stock.market, stock.code, pricor::kTypeDepthData, {DepthRecord(price, stock.tick, sequence, random)});
        const std::wstring expected = std::to_wstring(sequence);
        const std::optional<FrameEnd> frame = page.frames.WaitFor(before, [&](const FrameEnd& end) {
            return end.volumes.size() > static_cast<std::size_t>(board) && end.volumes[board] == expected;
        });
        if (!frame) {
            ++cost.missed;
            continue;
        }
        cost.values.push_back(std::chrono::duration<double, std::milli>(frame->cpu - mark).count());
    }
    Figures repaint;
    for (int frame = 0; frame < kFullRepaints; ++frame) {
        if (const std::optional<std::chrono::nanoseconds> cpu = page.FullRepaintCpuTime()) {
            repaint.values.push_back(std::chrono::duration<double, std::milli>(*cpu).count());
        }
    }
    const double median = cost.Quantile(0.5);
    const double p99 = cost.Quantile(0.99);
    const double full = repaint.Quantile(0.5);
    std::printf("quoteboard-bench: repaint cost per update at %d boards, %zu updates: median %.3f ms, p99 %.3f ms "
                "of window-thread CPU time (target under 2 ms)%s\n",
                kBoards, cost.values.size(), median, p99,
                cost.missed > 0 ? (", " + std::to_string(cost.missed) + " never shown").c_str() : "");
    std::printf("quoteboard-bench: full repaint of the window, median of %zu: %.3f ms; p99 / median %.2f (target at "
                "most 2), median / full repaint %.2f (target at most 0.25)\n",
                repaint.values.size(), full, median > 0 ? p99 / median : 0, full > 0 ? median / full : 0);
    std::fflush(stdout);
    return cost.missed == 0 && !repaint.values.empty() ? 0 : 1;
}

int Latency(tools::SimulatedFeed& feed, int pushes)
{
    const auto service = tessel::dataservice::GetDataService();
    service->SetLocalStorageItem(L"RefreshSnapshotFrequencySH", L"1");
    BoardWindow page(L"/pages/one-board.html", 1000, 700);
    std::string error;
    if (!page.Show(0, "SH", "600000", "") || !feed.Settle(error) || !tools::SettleWindow(page.Window())) {
        std::fprintf(stderr, "quoteboard-bench: the board does not show 600000 SH %s\n", error.c_str());
        return 1;
    }
    std::mt19937 random(2);
    std::int64_t sequence = 0;
    Figures latency;
    MeasurePushToScreen(page, pushes, sequence, random, latency);
    std::printf("quoteboard-bench: push-to-screen latency at a 100 ms period, %zu pushes: median %.1f ms, p99 %.1f ms, "
                "max %.1f ms (target at most 105 ms)%s\n",
                latency.values.size(), latency.Quantile(0.5), latency.Quantile(0.99), latency.Maximum(),
                latency.missed > 0 ? (", " + std::to_string(latency.missed) + " never shown").c_str() : "");
    std::fflush(stdout);
    return latency.missed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int updates = 2000;
    int pushes = 1000;
    for (int index = 1; index < argc; index += 2) {
        const std::optional<int> value = index + 1 < argc ? WholeNumber(argv[index + 1], 1'000'000) : std::nullopt;
        if (value && std::strcmp(argv[index], "--updates") == 0) {
            updates = *value;
        } else if (value && std::strcmp(argv[index], "--pushes") == 0) {
            pushes = *value;
        } else {
            std::fprintf(stderr, "usage: quoteboard-bench [--updates N] [--pushes N]\n");
            return 2;
        }
    }
    // A program folder of the run's own, with the fixture pages and quote servers on free ports.
    norvane::tessel::test::TempProgramFolder program;
    norvane::tessel::test::UseQuotePorts(program, {0, 0});
    fs::copy(QUOTEBOARD_FIXTURE, program.Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const int code = tools::RunProgramPageTool("quoteboard-bench", program.Resources(), [&] {
        tools::SimulatedFeed feed(1, true);
        const int repaint = RepaintCost(feed, updates);
        return std::max(repaint, Latency(feed, pushes));
    });
    return code;
}
