#pragma once

// The page of the quote-board benchmarks and of the board's flood test: boards in an offscreen window of
// the program's page tools, whose renderer logs the end of every frame with the volumes the boards show,
// and the books pushed to them.

#include "tesselcore/dom/CharacterData.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/SimulatedFeed.h"
#include "platform/win32/HostWindow.h"

#include <marlet/sim/Control.h>
#include <pricor/pricor.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace norvane::quoteboard_bench {

namespace tessel = norvane::tessel;
namespace tools = norvane::tools;
using Clock = std::chrono::steady_clock;

constexpr int kBoards = 10;
constexpr auto kFrameLimit = std::chrono::seconds(10);
// The part of a board that shows a snapshot's volume.
constexpr const wchar_t* kVolumeLine = L"#positive-stock-money-volume";

// The CPU time the calling thread has used.
inline std::chrono::nanoseconds ThreadCpuTime()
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

// The frames' ends as the window's renderer tells them, for a waiting thread. Frames are counted from
// the first; Forget lets go of those logged so far, so that a long run holds none.
class FrameLog {
public:
    void Add(FrameEnd frame)
    {
        const std::lock_guard lock(mutex_);
        frames_.push_back(std::move(frame));
        added_.notify_all();
    }
    // The first frame from the number on that satisfies shows; none when none came in time.
    std::optional<FrameEnd> WaitFor(std::size_t from, const std::function<bool(const FrameEnd&)>& shows)
    {
        std::unique_lock lock(mutex_);
        std::optional<FrameEnd> found;
        added_.wait_for(lock, kFrameLimit, [&] {
            for (std::size_t index = from > forgotten_ ? from - forgotten_ : 0; index < frames_.size(); ++index) {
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
        return forgotten_ + frames_.size();
    }
    void Forget()
    {
        const std::lock_guard lock(mutex_);
        forgotten_ += frames_.size();
        frames_.clear();
        frames_.shrink_to_fit();
    }

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<FrameEnd> frames_;
    std::size_t forgotten_ = 0;
};

// The cell of each board's volume line that holds the volume, from its shadow content; empty for a
// board without one. Window thread only.
inline std::vector<tessel::ObjectLocalPtr<tessel::dom::Node>> FindVolumeCells(
    const tessel::ObjectLocalPtr<tessel::dom::Document>& document)
{
    std::vector<tessel::ObjectLocalPtr<tessel::dom::Node>> cells;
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
        cells.push_back(cell);
    }
    return cells;
}

// The text a cell shows.
inline std::wstring CellText(const tessel::ObjectLocalPtr<tessel::dom::Node>& cell)
{
    std::wstring text;
    for (auto child = cell ? cell->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (child->GetNodeType() == tessel::dom::NodeType::Text) {
            text += static_cast<const tessel::dom::CharacterData&>(*child).GetData();
        }
    }
    return text;
}

// A D2DRenderer that logs the end of every frame it draws with the volumes the boards show. The boards'
// volume cells are searched for once, and again only while one is missing or has left its board, so
// that a frame's log reads ten texts rather than searching the boards' trees.
class TimedRenderer final : public tessel::D2DRenderer {
public:
    TimedRenderer(win32::HWND host, FrameLog& log) : D2DRenderer(host), log_(log) {}

    void EndDraw() override
    {
        D2DRenderer::EndDraw();
        FrameEnd frame{Clock::now(), ThreadCpuTime(), {}};
        const auto gone = [](const tessel::ObjectLocalPtr<tessel::dom::Node>& cell) {
            return !cell || !cell->GetParentNode();
        };
        if (std::any_of(cells_.begin(), cells_.end(), gone) || cells_.empty()) {
            cells_ = FindVolumeCells(GetDocument());
        }
        for (const tessel::ObjectLocalPtr<tessel::dom::Node>& cell : cells_) {
            frame.volumes.push_back(CellText(cell));
        }
        log_.Add(std::move(frame));
    }

private:
    FrameLog& log_;
    std::vector<tessel::ObjectLocalPtr<tessel::dom::Node>> cells_;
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

    // The window thread's CPU time of a frame that paints the whole window; nothing when the window does
    // not answer.
    std::optional<std::chrono::nanoseconds> FullRepaintCpuTime()
    {
        std::chrono::nanoseconds cost{0};
        const bool answered = tools::RunOnWindow(*window_, [&] {
            // A frame that defers its paint leaves the whole window to the next one.
            renderer_->Draw(true);
            const std::chrono::nanoseconds start = ThreadCpuTime();
            renderer_->Draw(false);
            cost = ThreadCpuTime() - start;
        });
        return answered ? std::optional(cost) : std::nullopt;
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


// The stocks of the exchange, one per board, from both markets.
inline std::vector<tolm::sim::Instrument> Stocks(std::size_t count)
{
    std::vector<tolm::sim::Instrument> stocks;
    for (const tolm::sim::Instrument& each : tolm::sim::embeddedServer()->universe().instruments()) {
        if (each.kind == tolm::sim::InstrumentKind::Stock && stocks.size() < count) {
            stocks.push_back(each);
        }
    }
    return stocks;
}

// A ten-level book around the price with the volume given, as the exchange sends it.
inline std::shared_ptr<pricor::PricorDepthData> DepthRecord(double price, double tick, std::int64_t volume, std::mt19937& random)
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

// A whole number from 1 to most, as the benchmarks' options take it; none for any other text.
inline std::optional<int> WholeNumber(const char* text, long most)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > most) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Figures of one measurement, in ms, and the updates that never showed.
struct Figures {
    std::vector<double> values;
    int missed = 0;

    double Quantile(double q)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
    }
    double Maximum() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

// Pushes books to the one board of the page, which shows 600000 SH at a 100 ms period, one at a time at
// random phases of the period, each with the next sequence number as its volume, and adds to latency the
// time from each push to the end of the frame that shows its number.
inline void MeasurePushToScreen(BoardWindow& page, int pushes, std::int64_t& sequence, std::mt19937& random, Figures& latency)
{
    const auto server = tolm::sim::embeddedServer();
    const auto stock = std::find_if(server->universe().instruments().begin(), server->universe().instruments().end(),
                                    [](const auto& each) { return each.market == "SH" && each.code == "600000"; });
    std::uniform_int_distribution<int> phase(0, 99);
    for (int push = 0; push < pushes; ++push) {
        std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
        ++sequence;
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
    page.frames.Forget();
}

}  // namespace norvane::quoteboard_bench
