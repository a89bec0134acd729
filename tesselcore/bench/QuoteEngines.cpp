/*
 * Times one parse, style and layout of the same generated rows in the framework and in litehtml,
 * and prints how the two compare. PrintCold starts this program again for each measurement through
 * ColdRun::Run; in the new process Serve picks the engine by job name, runs its timing function
 * and reports the milliseconds back. Both timing functions do their set-up before the clock starts
 * and check the laid-out height after it is read, so neither counts. The framework's side goes
 * through the process's ResourceLoader, which has to exist by then; litehtml gets its sheet and
 * text widths from a container here.
 */
#include "QuoteEngines.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <litehtml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace norvane::tessel::bench {

namespace {

// Only what the page uses: the elements' displays and the body's.
constexpr const char* kMasterSheet =
    "html, body, div { display: block; } head, link, style, script, title { display: none; }";

// A container that measures every character QuotePage::kCharacterWidth wide, hands the page its one
// sheet and draws nothing.
class FixedMetricsContainer : public litehtml::document_container {
public:
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style, unsigned int,
                                   litehtml::font_metrics* metrics) override
    {
        // Ascent and descent add up to the height at any size: 12 gives 10 and 2, with an x-height
        // of 6.
        if (metrics != nullptr) {
            metrics->height = size;
            metrics->ascent = size - size / 6;
            metrics->descent = size / 6;
            metrics->x_height = size / 2;
        }
        // One handle serves all fonts, since text_width ignores it and delete_font has nothing to
        // release.
        return 1;
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override
    {
        int characters = 0;
        for (const char* c = text; *c != 0; ++c) {
            // Counts UTF-8 characters, not bytes, by passing over continuation bytes, whose top
            // two bits are 10. A name of four Chinese characters is 12 bytes long but measures 4 *
            // 7 = 28 px.
            characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        }
        return characters * static_cast<int>(QuotePage::kCharacterWidth);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override
    {
    }
    // Multiplies before dividing, because 96 / 72 alone would truncate to 1. 9 pt gives 12 px, and
    // 10 pt gives 13, the fraction dropped.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return static_cast<int>(QuotePage::kFontSize); }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& size) override
    {
        size.width = 0;
        size.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
    void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) override
    {
        // Whatever address is linked, the answer is the block sheet, so litehtml's run reads no
        // file for it.
        text = QuotePage::BlockCss();
    }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    void get_client_rect(litehtml::position& client) const override
    {
        client.x = 0;
        client.y = 0;
        client.width = static_cast<int>(QuotePage::kViewportWidth);
        client.height = static_cast<int>(QuotePage::kViewportHeight);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        // Null leaves it to litehtml to create its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(QuotePage::kViewportWidth);
        media.height = media.device_height = static_cast<int>(QuotePage::kViewportHeight);
        media.color = 8;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "CN";
    }
};

// The CPU time of the calling thread, page faults included: on a shared machine the wall clock also
// counts whatever else runs, and each engine does all its work in the one thread.
class ThreadClock {
public:
    ThreadClock() : start_(Now()) {}
    // Has to be called on the thread that built the clock, since the start was read from that
    // thread's CPU time. It can be read more than once and does not reset.
    double Milliseconds() const { return Now() - start_; }

private:
    static double Now()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Seconds and nanoseconds both become milliseconds: 2 s and 500,000 ns give 2000.5.
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    double start_;
};

// The height the page's rows take in each engine; a run that lays out something else is no comparison.
void CheckHeight(const char* engine, int height, int rows)
{
    // 1000 rows must come out 18000 px high, so kRowHeight and the row heights in both sheets have
    // to change together.
    const int expected = rows * static_cast<int>(QuotePage::kRowHeight);
    if (height != expected) {
        std::fprintf(stderr, "quote engines: %s laid %d rows out %d px high, not %d\n", engine, rows, height,
                     expected);
        // In a cold run this comes before Report, so the starting process gets a non-zero exit
        // code and no time.
        std::exit(1);
    }
}

// PrintCold sends these names and Serve compares against them. They must not hold a comma, because
// ColdRun::Requested ends the name at the first one.
constexpr const char* kFramework = "framework";
constexpr const char* kLitehtml = "litehtml";

}  // namespace

double QuoteEngines::TimeFramework(const std::wstring& html, int rows)
{
    // Built ahead of the clock, so setting up the renderer and its viewport is not timed.
    ObjectLocalPtr<SilentQuoteRenderer> renderer(new SilentQuoteRenderer);
    const ThreadClock clock;
    ObjectLocalPtr<dom::HtmlDocument> document = ResourceLoader::GetInstance()->ParseHtml(html, QuotePage::kUrl);
    renderer->SetDocument(document);
    renderer->Draw(false);
    const double elapsed = clock.Milliseconds();
    // Takes the body's first child to be the list, as QuoteList does, so QuotePage::Html must not
    // put another element in front of it.
    CheckHeight("the framework", static_cast<int>(document->GetBody()->GetFirstChild()->GetRenderState().height),
                rows);
    return elapsed;
}

double QuoteEngines::TimeLitehtml(const std::string& html, int rows)
{
    // The document keeps using the container it is given, so the container is declared first and
    // destroyed last.
    FixedMetricsContainer container;
    litehtml::context context;
    context.load_master_stylesheet(kMasterSheet);
    const ThreadClock clock;
    litehtml::document::ptr document = litehtml::document::createFromString(html.c_str(), &container, &context);
    document->render(static_cast<int>(QuotePage::kViewportWidth));
    const double elapsed = clock.Milliseconds();
    // This is the height of the whole document, so extra space that a sheet put around the rows
    // would fail the check.
    CheckHeight("litehtml", document->height(), rows);
    return elapsed;
}

int QuoteEngines::Serve(const ColdRun::Request& request)
{
    if (request.job == kFramework) {
        // The page text is generated before the timing function starts its clock. It is left out
        // of the time but still counts towards the process's peak memory.
        ColdRun::Report(TimeFramework(QuotePage::Html(request.rows), request.rows));
    } else if (request.job == kLitehtml) {
        ColdRun::Report(TimeLitehtml(QuotePage::BlockHtml(request.rows), request.rows));
    } else {
        std::fprintf(stderr, "quote engines: no cold run '%s'\n", request.job.c_str());
        // Nothing has gone to stdout, and the non-zero code makes ColdRun::Run return no figure.
        return 2;
    }
    return 0;
}

void QuoteEngines::PrintCold(const std::vector<int>& sizes, int runs)
{
    std::printf("cold: one parse, style and layout in a fresh process, thread CPU ms, best of %d each\n", runs);
    std::printf("%8s %14s %14s %7s %14s %14s %7s\n", "rows", "framework ms", "litehtml ms", "ratio", "framework MiB",
                "litehtml MiB", "ratio");
    for (const int rows : sizes) {
        // Starts so high that the first figure replaces both values. runs has to be at least 1, or
        // these would be printed themselves.
        ColdRun::Figure ours{1e300, 1e300};
        ColdRun::Figure theirs{1e300, 1e300};
        for (int run = 0; run < runs; ++run) {
            const bool oursFirst = run % 2 == 0;
            // Run 0 goes framework then litehtml, run 1 litehtml then framework. ColdRun::Run
            // returns only once its process has ended, so the two never compete with each other.
            for (const bool framework : {oursFirst, !oursFirst}) {
                const std::optional<ColdRun::Figure> figure = ColdRun::Run(framework ? kFramework : kLitehtml, rows);
                if (!figure) {
                    std::fprintf(stderr, "quote engines: the cold run of %s at %d rows failed\n",
                                 framework ? kFramework : kLitehtml, rows);
                    std::exit(1);
                }
                ColdRun::Figure& best = framework ? ours : theirs;
                // Time and memory are minimised separately, so a printed pair may come from two
                // different runs.
                best.milliseconds = std::min(best.milliseconds, figure->milliseconds);
                best.peakMiB = std::min(best.peakMiB, figure->peakMiB);
            }
        }
        // The ratios are framework over litehtml: 30 ms against 20 ms prints 1.50, and below 1 the
        // framework needed less.
        std::printf("%8d %14.2f %14.2f %7.2f %14.1f %14.1f %7.2f\n", rows, ours.milliseconds, theirs.milliseconds,
                    ours.milliseconds / theirs.milliseconds, ours.peakMiB, theirs.peakMiB, ours.peakMiB / theirs.peakMiB);
    }
    std::fflush(stdout);
}

}  // namespace norvane::tessel::bench
