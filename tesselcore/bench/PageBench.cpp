// page-bench [--rows=N,...] [--once] [Google Benchmark flags]: the framework's pipeline on the generated
// quote list of 1,000, 10,000 and 100,000 rows: the parse, the first frame without painting (style,
// measure, layout), the first frame painted into a 1280 x 720 surface in memory, one cell's text changed
// followed by one painted frame, a class toggled on one row and on the list followed by one painted
// frame, and a full repaint of the window. First the cold figures: the parse and
// the first frame without painting as the one job of a fresh process, with that process's peak
// resident memory, beside litehtml's taken the same way. --once runs each benchmark one iteration and
// each cold run once.

#include "QuoteEngines.h"

#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace tessel = norvane::tessel;
using tessel::ObjectLocalPtr;
using tessel::bench::QuotePage;

// A D2D renderer drawing the page into a surface in memory of the window's size.
struct PaintedPage {
    explicit PaintedPage(int rows)
        : host(win32::HostWindow::CreateOffscreen(static_cast<int>(QuotePage::kViewportWidth),
                                                  static_cast<int>(QuotePage::kViewportHeight))),
          renderer(new tessel::D2DRenderer(host.get())), document(tessel::bench::ParseQuotePage(rows))
    {
        renderer->SetViewport(QuotePage::kViewportWidth, QuotePage::kViewportHeight, 1);
        renderer->SetDocument(document);
    }

    std::unique_ptr<win32::HostWindow> host;
    ObjectLocalPtr<tessel::D2DRenderer> renderer;
    ObjectLocalPtr<tessel::dom::HtmlDocument> document;
};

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
    PaintedPage page(rows);
    page.renderer->Draw(false);
    const int row = std::min(10, rows - 1);
    const ObjectLocalPtr<tessel::dom::Text> cell = tessel::bench::QuoteCell(*page.document, row, 2);
    int change = 0;
    for (auto _ : state) {
        cell->SetData(tessel::Utility::ConvertString(QuotePage::CellText(row, 2, ++change)));
        page.renderer->Draw(false);
    }
}

// A class toggled on one element, followed by one painted frame; reports the nodes each frame restyled.
void ToggleClass(benchmark::State& state, const std::function<ObjectLocalPtr<tessel::dom::Element>(
                                              const tessel::dom::HtmlDocument&, int rows)>& element,
                 const wchar_t* name)
{
    const int rows = static_cast<int>(state.range(0));
    PaintedPage page(rows);
    page.renderer->Draw(false);
    const ObjectLocalPtr<tessel::dom::Element> toggled = element(*page.document, rows);
    const std::int64_t styledBefore = page.renderer->GetStyledNodeCount();
    for (auto _ : state) {
        toggled->HasClass(name) ? toggled->RemoveClass(name) : toggled->AddClass(name);
        page.renderer->Draw(false);
    }
    state.counters["restyled"] = benchmark::Counter(
        static_cast<double>(page.renderer->GetStyledNodeCount() - styledBefore), benchmark::Counter::kAvgIterations);
}

// A row picked and unpicked, as a moving selection does: its background and text colour change.
void RowClassChanged(benchmark::State& state)
{
    ToggleClass(
        state, [](const tessel::dom::HtmlDocument& document, int rows) {
            return tessel::bench::QuoteRow(document, std::min(10, rows - 1));
        },
        L"picked");
}

// The list focused and unfocused: its background changes, nothing its rows inherit.
void ListClassChanged(benchmark::State& state)
{
    ToggleClass(
        state, [](const tessel::dom::HtmlDocument& document, int) { return tessel::bench::QuoteList(document); },
        L"focused");
}

void FullRepaint(benchmark::State& state)
{
    PaintedPage page(static_cast<int>(state.range(0)));
    page.renderer->Draw(false);
    for (auto _ : state) {
        // A frame that defers its paint leaves the whole window to the next one.
        state.PauseTiming();
        page.renderer->Draw(true);
        state.ResumeTiming();
        page.renderer->Draw(false);
    }
}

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
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> benchmarks = {
        {"Parse", Parse},
        {"FirstFrameSilent", FirstFrameSilent},
        {"FirstFramePainted", FirstFramePainted},
        {"CellChanged", CellChanged},
        {"RowClassChanged", RowClassChanged},
        {"ListClassChanged", ListClassChanged},
        {"FullRepaint", FullRepaint},
    };
    for (const auto& [name, function] : benchmarks) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(name, function);
        registered->Unit(benchmark::kMillisecond);
        for (const int count : rows) {
            registered->Arg(count);
        }
        if (once) {
            registered->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
