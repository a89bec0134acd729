// quoteboard-bench [--updates N] [--pushes N]
// The quote board on the program's market backend and the simulated exchange inside the process (clock
// paused), in an offscreen window drawn with the program's fonts, inside the program's start-up:
//
// Repaint cost: the ten-board page, each board on its own simulated instrument, gets N snapshots (2,000
// unless given) pushed one at a time, round the boards, and converted by the backend with the refresh
// periods at 0. For each, the window thread's CPU time from the start of the posted handler to the end
// of the frame that paints it; prints the median and the 99th percentile.
//
// Latency: one board on 600000 SH with "RefreshSnapshotFrequencySH" "1" (100 ms) gets N snapshots (1,000
// unless given) pushed one at a time at random phases of the period, each with its sequence number as
// its volume. For each, the time from the push to the end of the frame that shows the number; prints the
// median, the 99th percentile and the maximum.

#include "tesselcore/dom/CharacterData.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/SimulatedFeed.h"
#include "dataservice/service/DataService.h"
#include "platform/win32/HostWindow.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/QuotePorts.h"

#include <marlet/sim/Control.h>
#include <pricor/pricor.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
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

constexpr int kBoards = 10;
constexpr auto kFrameLimit = std::chrono::seconds(10);
// The part of a board that shows a snapshot's volume.
constexpr const wchar_t* kVolumeLine = L"#positive-stock-money-volume";

// The CPU time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The end of one frame: when, the window thread's CPU time then, and the volume texts the boards show.
struct FrameEnd {
    Clock::time_point at;
    std::chrono::nanoseconds cpu{0};
    std::vector<std::wstring> volumes;
};

// The frames' ends as the window's renderer tells them, for a waiting thread.
class FrameLog {
public:
    void Add(FrameEnd frame)
    {
        const std::lock_guard lock(mutex_);
        frames_.push_back(std::move(frame));
        added_.notify_all();
    }
    // The first frame from the index on that satisfies shows; none when none came in time.
    std::optional<FrameEnd> WaitFor(std::size_t from, const std::function<bool(const FrameEnd&)>& shows)
    {
        std::unique_lock lock(mutex_);
        std::optional<FrameEnd> found;
        added_.wait_for(lock, kFrameLimit, [&] {
            for (std::size_t index = from; index < frames_.size(); ++index) {
                if (shows(frames_[index])) {
                    found = frames_[index];
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::size_t Count()
    {
        const std::lock_guard lock(mutex_);
        return frames_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<FrameEnd> frames_;
};

// The volume text of each board, from its shadow content. Window thread only.
std::vector<std::wstring> ShownVolumes(const tessel::ObjectLocalPtr<tessel::dom::Document>& document)
{
    std::vector<std::wstring> volumes;
    for (int board = 0; board < kBoards && document; ++board) {
        const auto host = tools::FindElement(document, L"#board-" + std::to_wstring(board));
        const auto line = host ? tools::FindElement(host, kVolumeLine) : nullptr;
        // The fourth element of the line holds the volume.
        tessel::ObjectLocalPtr<tessel::dom::Node> cell;
        int elements = 0;
        for (auto child = line ? line->GetFirstChild() : nullptr; child && !cell; child = child->GetNextSibling()) {
            if (child->GetNodeType() == tessel::dom::NodeType::Element && elements++ == 3) {
                cell = child;
            }
        }
        std::wstring text;
        for (auto child = cell ? cell->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
            if (child->GetNodeType() == tessel::dom::NodeType::Text) {
                text += static_cast<const tessel::dom::CharacterData&>(*child).GetData();
            }
        }
        volumes.push_back(text);
    }
    return volumes;
}

// A D2DRenderer that logs the end of every frame it draws.
class TimedRenderer final : public tessel::D2DRenderer {
public:
    TimedRenderer(win32::HWND host, FrameLog& log) : D2DRenderer(host), log_(log) {}

    void EndDraw() override
    {
        D2DRenderer::EndDraw();
        FrameEnd frame{Clock::now(), ThreadCpuTime(), {}};
        frame.volumes = ShownVolumes(GetDocument());
        log_.Add(std::move(frame));
    }

private:
    FrameLog& log_;
};

// A page of boards in an offscreen window of the program's page tools.
class BoardWindow {
public:
    BoardWindow(const std::wstring& url, int width, int height)
        : host_(win32::HostWindow::CreateOffscreen(width, height))
    {
        tessel::WindowOptions options;
        options.makeRenderer = [this](win32::HWND host) {
            tessel::ObjectLocalPtr<TimedRenderer> made(new TimedRenderer(host, frames));
            renderer_ = made.Get();
            return tessel::ObjectLocalPtr<tessel::Renderer>(made);
        };
        window_ = tessel::Window::CreateInstance(host_.get(), std::move(options));
        window_->SetSize(static_cast<float>(width), static_cast<float>(height));
        window_->SetGlobalStyleSheet(L"uitheme", L"/tessel/ui/theme-black.css");
        window_->Load(url);
    }
    ~BoardWindow() { window_->Close(); }

    tessel::Window& Window() { return *window_; }

    // Shows the instrument on the board as the main form does: market and name, then the key.
    bool Show(int board, const std::string& market, const std::string& code, const std::string& name)
    {
        bool found = false;
        const bool answered = tools::RunOnWindow(*window_, [&] {
            const auto document = renderer_ ? renderer_->GetDocument() : nullptr;
            const auto node = document ? tools::FindElement(document, L"#board-" + std::to_wstring(board)) : nullptr;
            if (auto* element = dynamic_cast<tessel::dom::Element*>(node.Get())) {
                element->SetAttribute(L"param-market", tessel::Utility::ConvertString(market));
                element->SetAttribute(L"param-name", tessel::Utility::ConvertString(name));
                element->SetAttribute(L"param-key", tessel::Utility::ConvertString(code + market));
                found = true;
            }
        });
        return answered && found && tools::SettleWindow(*window_);
    }

    // Queues a job that notes the window thread's CPU time: the handler of a record pushed after it
    // starts no earlier.
    void MarkCpuTime(std::chrono::nanoseconds& mark)
    {
        window_->PostTask(std::wstring(), [&mark] { mark = ThreadCpuTime(); }, true);
    }

    FrameLog frames;

private:
    std::unique_ptr<win32::HostWindow> host_;
    std::shared_ptr<tessel::Window> window_;
    tessel::D2DRenderer* renderer_ = nullptr;
};

// A ten-level book around the price with the volume given, as the exchange sends it.
std::shared_ptr<pricor::PricorDepthData> DepthRecord(double price, double tick, std::int64_t volume, std::mt19937& random)
{
    auto record = std::make_shared<pricor::PricorDepthData>();
    record->timestamp = tools::SimulatedFeed::kPausedStartMs;
    record->lastPrice = price;
    record->preClosePrice = price - 2 * tick;
    record->openPrice = price - tick;
    record->highPrice = price + 5 * tick;
    record->lowPrice = price - 5 * tick;
    record->volume = volume;
    record->amount = static_cast<double>(volume) * price;
    record->tradingStatus = 2;
    std::uniform_int_distribution<std::int32_t> lots(1, 900);
    for (std::size_t gear = 0; gear < 10; ++gear) {
        record->bidPrice[gear] = price - tick * static_cast<double>(gear + 1);
        record->askPrice[gear] = price + tick * static_cast<double>(gear + 1);
        record->bidVolume[gear] = 100 * lots(random);
        record->askVolume[gear] = 100 * lots(random);
    }
    return record;
}

struct Figures {
    std::vector<double> values;
    int missed = 0;

    double Quantile(double q)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    }
};

// The stocks of the exchange, one per board, from both markets.
std::vector<tolm::sim::Instrument> Stocks(std::size_t count)
{
    std::vector<tolm::sim::Instrument> stocks;
    for (const tolm::sim::Instrument& each : tolm::sim::embeddedServer()->universe().instruments()) {
        if (each.kind == tolm::sim::InstrumentKind::Stock && stocks.size() < count) {
            stocks.push_back(each);
        }
    }
    return stocks;
}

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
    std::printf("quoteboard-bench: repaint cost per update at %d boards, %zu updates: median %.3f ms, p99 %.3f ms "
                "of window-thread CPU time (target under 2 ms)%s\n",
                kBoards, cost.values.size(), cost.Quantile(0.5), cost.Quantile(0.99),
                cost.missed > 0 ? (", " + std::to_string(cost.missed) + " never shown").c_str() : "");
    std::fflush(stdout);
    return cost.missed == 0 ? 0 : 1;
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
    const auto server = tolm::sim::embeddedServer();
    const auto stock = std::find_if(server->universe().instruments().begin(), server->universe().instruments().end(),
                                    [](const auto& each) { return each.market == "SH" && each.code == "600000"; });
    std::mt19937 random(2);
    std::uniform_int_distribution<int> phase(0, 99);
    Figures latency;
    for (int push = 0; push < pushes; ++push) {
        std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
        const std::int64_t sequence = 1 + push;
        const std::size_t before = page.frames.Count();
        const Clock::time_point pushed = Clock::now();
        server->push("SH", "600000", pricor::kTypeDepthData, {DepthRecord(stock->preClose, stock->tick, sequence, random)});
        const std::wstring expected = std::to_wstring(sequence);
        const std::optional<FrameEnd> frame = page.frames.WaitFor(
            before, [&](const FrameEnd& end) { return !end.volumes.empty() && end.volumes[0] == expected; });
        if (!frame) {
            ++latency.missed;
            continue;
        }
        latency.values.push_back(std::chrono::duration<double, std::milli>(frame->at - pushed).count());
    }
    const double maximum = latency.values.empty() ? 0 : *std::max_element(latency.values.begin(), latency.values.end());
    std::printf("quoteboard-bench: push-to-screen latency at a 100 ms period, %zu pushes: median %.1f ms, p99 %.1f ms, "
                "max %.1f ms (target at most 105 ms)%s\n",
                latency.values.size(), latency.Quantile(0.5), latency.Quantile(0.99), maximum,
                latency.missed > 0 ? (", " + std::to_string(latency.missed) + " never shown").c_str() : "");
    std::fflush(stdout);
    return latency.missed == 0 ? 0 : 1;
}

std::optional<int> Count(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1'000'000) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv)
{
    int updates = 2000;
    int pushes = 1000;
    for (int index = 1; index < argc; index += 2) {
        const std::optional<int> value = index + 1 < argc ? Count(argv[index + 1]) : std::nullopt;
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
