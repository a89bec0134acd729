// page-bench [--rows=N,...] [--once] [Google Benchmark flags]: the framework's pipeline on the generated
// quote list of 1,000, 10,000 and 100,000 rows: the parse and the first frame without painting (style,
// measure, layout) and painted into a 1280 x 720 surface in memory, then the frames of a live list in a
// body that scrolls it: one cell's text changed, one row appended at the end, one row removed from the
// end, a scroll by one row, a class toggled on one row and on the list, each followed by one painted
// frame, and a full repaint of the window. The
// frames' Time is the thread CPU time of the frame alone (its set-up, such as putting a removed row back,
// is left out, and counted in the CPU column); a table after them gives each frame's cost at the
// largest size over its cost at the smallest. First the cold figures: the parse and the first frame
// without painting as the one job of a fresh process, with that process's peak resident memory, beside
// litehtml's taken the same way. --once runs each benchmark one iteration and each cold run once.

#include "QuoteEngines.h"

#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace tessel = norvane::tessel;
using tessel::ObjectLocalPtr;
using tessel::bench::QuotePage;

// A D2D renderer drawing the page into a surface in memory of the window's size.
struct PaintedPage {
    explicit PaintedPage(int rows, bool scrolling = false)
        : host(win32::HostWindow::CreateOffscreen(static_cast<int>(QuotePage::kViewportWidth),
                                                  static_cast<int>(QuotePage::kViewportHeight))),
          renderer(new tessel::D2DRenderer(host.get())), document(tessel::bench::ParseQuotePage(rows, scrolling))
    {
        renderer->SetViewport(QuotePage::kViewportWidth, QuotePage::kViewportHeight, 1);
        renderer->SetDocument(document);
    }

    std::unique_ptr<win32::HostWindow> host;
    ObjectLocalPtr<tessel::D2DRenderer> renderer;
    ObjectLocalPtr<tessel::dom::HtmlDocument> document;
};

// The live list: the page in a scrolling body, drawn once.
struct LiveList : PaintedPage {
    explicit LiveList(int rows) : PaintedPage(rows, true), list(document->GetBody()->GetFirstChild())
    {
        renderer->Draw(false);
    }

    // A new row like the last one, appended, or the last row taken away.
    void Append() { appended = list->AppendChild(list->GetLastChild()->CloneNode(false, false, true)); }
    void Remove()
    {
        list->RemoveChild(appended);
        appended.Reset();
    }

    ObjectLocalPtr<tessel::dom::Node> list;
    ObjectLocalPtr<tessel::dom::Node> appended;
};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each iteration runs the set-up, then the frame, whose thread CPU time alone is the iteration's time.
template <typename SetUp, typename Frame>
void TimeFrames(benchmark::State& state, SetUp&& setUp, Frame&& frame)
{
    for (auto _ : state) {
        setUp();
        const double start = ThreadCpuSeconds();
        frame();
        state.SetIterationTime(ThreadCpuSeconds() - start);
    }
}

void Parse(benchmark::State& state)
{
    const std::wstring html = QuotePage::Html(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ObjectLocalPtr<tessel::dom::HtmlDocument> document =
            tessel::ResourceLoader::GetInstance()->ParseHtml(html, QuotePage::kUrl);
        benchmark::DoNotOptimize(document.Get());
        state.PauseTiming();
        document.Reset();
        state.ResumeTiming();
    }
}

void FirstFrameSilent(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ObjectLocalPtr<tessel::bench::SilentQuoteRenderer> renderer(new tessel::bench::SilentQuoteRenderer);
        renderer->SetDocument(tessel::bench::ParseQuotePage(static_cast<int>(state.range(0))));
        state.ResumeTiming();
        renderer->Draw(false);
        state.PauseTiming();
        renderer.Reset();
        state.ResumeTiming();
    }
}

void FirstFramePainted(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<PaintedPage>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        page->renderer->Draw(false);
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}

void CellChanged(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    LiveList page(rows);
    const int row = std::min(10, rows - 1);
    const ObjectLocalPtr<tessel::dom::Text> cell = tessel::bench::QuoteCell(*page.document, row, 2);
    int change = 0;
    TimeFrames(
        state, [] {},
        [&] {
            cell->SetData(tessel::Utility::ConvertString(QuotePage::CellText(row, 2, ++change)));
            page.renderer->Draw(false);
        });
}

void RowAppended(benchmark::State& state)
{
    LiveList page(static_cast<int>(state.range(0)));
    TimeFrames(
        state,
        [&] {
            if (page.appended) {
                page.Remove();
                page.renderer->Draw(false);
            }
        },
        [&] {
            page.Append();
            page.renderer->Draw(false);
        });
}

void RowRemoved(benchmark::State& state)
{
    LiveList page(static_cast<int>(state.range(0)));
    TimeFrames(
        state,
        [&] {
            page.Append();
            page.renderer->Draw(false);
        },
        [&] {
            page.Remove();
            page.renderer->Draw(false);
        });
}

void ScrolledByOneRow(benchmark::State& state)
{
    LiveList page(static_cast<int>(state.range(0)));
    const ObjectLocalPtr<tessel::dom::HtmlBodyElement> body = page.document->GetBody();
    const int row = static_cast<int>(QuotePage::kRowHeight);
    int step = row;
    TimeFrames(
        state,
        [&] {
            // Back and forth between the ends of the list.
            const float top = body->GetRenderState().Rare().scrollTop;
            if (top + static_cast<float>(step) > body->GetRenderState().Rare().scrollTopMax || top + step < 0) {
                step = -step;
            }
        },
        [&] {
            body->SetScrollTop(body->GetScrollTop() + step);
            page.renderer->Draw(false);
        });
}

// A class toggled on one element of the live list, each toggle followed by one painted frame; reports
// the nodes each frame restyled.
void ToggleClass(benchmark::State& state, const LiveList& page, tessel::dom::Element& element, const wchar_t* name)
{
    const std::int64_t styled = page.renderer->GetStyledNodeCount();
    TimeFrames(
        state, [] {},
        [&] {
            element.HasClass(name) ? element.RemoveClass(name) : element.AddClass(name);
            page.renderer->Draw(false);
        });
    state.counters["restyled"] = benchmark::Counter(static_cast<double>(page.renderer->GetStyledNodeCount() - styled),
                                                    benchmark::Counter::kAvgIterations);
}

// A row picked and unpicked, as a moving selection does: its background and text colour change.
void RowClassChanged(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    LiveList page(rows);
    ToggleClass(state, page, *tessel::bench::QuoteRow(*page.document, std::min(10, rows - 1)), L"picked");
}

// The list focused and unfocused: its background changes, nothing its rows inherit.
void ListClassChanged(benchmark::State& state)
{
    LiveList page(static_cast<int>(state.range(0)));
    ToggleClass(state, page, *tessel::bench::QuoteList(*page.document), L"focused");
}

void FullRepaint(benchmark::State& state)
{
    LiveList page(static_cast<int>(state.range(0)));
    // A frame that defers its paint leaves the whole window to the next one.
    TimeFrames(
        state, [&] { page.renderer->Draw(true); }, [&] { page.renderer->Draw(false); });
}

// The console's report, and after it each frame's time at the largest size over its time at the
// smallest.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    explicit FrameReporter(std::vector<std::string> frames) : ConsoleReporter(OO_Tabular), frames_(std::move(frames))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repeated runs report their median.
            if (!run.error_occurred &&
                (run.run_type == Run::RT_Iteration ? times_.count(Key(run)) == 0 : run.aggregate_name == "median")) {
                times_[Key(run)] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatios(const std::vector<int>& rows) const
    {
        if (rows.size() < 2) {
            return;
        }
        const std::string smallest = std::to_string(rows.front());
        const std::string largest = std::to_string(rows.back());
        std::printf("\nframe cost at %s rows over %s rows (thread CPU time of the frame)\n", largest.c_str(),
                    smallest.c_str());
        for (const std::string& frame : frames_) {
            const auto small = times_.find({frame, smallest});
            const auto large = times_.find({frame, largest});
            if (small != times_.end() && large != times_.end() && small->second > 0) {
                std::printf("%-18s %10.4f ms %10.4f ms %8.2f x\n", frame.c_str(), small->second, large->second,
                            large->second / small->second);
            }
        }
    }

private:
    static std::pair<std::string, std::string> Key(const Run& run)
    {
        return {run.run_name.function_name, run.run_name.args};
    }

    std::vector<std::string> frames_;
    std::map<std::pair<std::string, std::string>, double> times_;
};

// Takes "--rows=1000,10000" and "--once" out of the arguments Google Benchmark reads.
void ReadOwnArguments(int& argc, char** argv, std::vector<int>& rows, bool& once)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            rows.clear();
            for (const char* p = argv[i] + 7; *p != 0;) {
                char* end = nullptr;
                rows.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                if (rows.back() < 1 || end == p) {
                    std::fprintf(stderr, "page-bench: --rows takes positive counts, as in --rows=1000,10000\n");
                    std::exit(2);
                }
                p = *end == ',' ? end + 1 : end;
            }
        } else if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv)
{
    const tessel::bench::QuoteSite site;
    if (const auto request = tessel::bench::ColdRun::Requested(argc, argv)) {
        return tessel::bench::QuoteEngines::Serve(*request);
    }
    std::vector<int> rows{1000, 10000, 100000};
    bool once = false;
    ReadOwnArguments(argc, argv, rows, once);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    tessel::bench::QuoteEngines::PrintCold(rows, once ? 1 : 5);
    using Function = void (*)(benchmark::State&);
    const std::vector<std::pair<const char*, Function>> pipeline = {
        {"Parse", Parse},
        {"FirstFrameSilent", FirstFrameSilent},
        {"FirstFramePainted", FirstFramePainted},
    };
    const std::vector<std::pair<const char*, Function>> frames = {
        {"CellChanged", CellChanged}, {"RowAppended", RowAppended},   {"RowRemoved", RowRemoved},
        {"ScrolledByOneRow", ScrolledByOneRow}, {"RowClassChanged", RowClassChanged},
        {"ListClassChanged", ListClassChanged}, {"FullRepaint", FullRepaint},
    };
    std::vector<std::string> frameNames;
    for (const auto& [name, function] : frames) {
        frameNames.emplace_back(name);
    }
    const auto add = [&](const char* name, Function function, bool frame) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(name, function);
        registered->Unit(benchmark::kMillisecond);
        if (frame) {
            registered->UseManualTime();
        }
        for (const int count : rows) {
            registered->Arg(count);
        }
        if (once) {
            registered->Iterations(1);
        }
    };
    for (const auto& [name, function] : pipeline) {
        add(name, function, false);
    }
    for (const auto& [name, function] : frames) {
        add(name, function, true);
    }
    FrameReporter reporter(frameNames);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(rows);
    benchmark::Shutdown();
    return 0;
}
