// litehtml-compare [--rows=N,...] [--runs=R]: parses, styles and lays out the generated quote list in
// the framework (the first frame without painting, with fixed 7 px text metrics) and in litehtml (its
// rows as blocks of inline-block cells, a container with the same metrics), alternating in one
// process, and prints the best time of each, the ratio framework / litehtml per size and the peak
// resident memory of a process that ran each once.

#include "QuotePage.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <litehtml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace tessel = norvane::tessel;
using tessel::ObjectLocalPtr;
using tessel::bench::QuotePage;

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
        if (metrics != nullptr) {
            metrics->height = size;
            metrics->ascent = size - size / 6;
            metrics->descent = size / 6;
            metrics->x_height = size / 2;
        }
        return 1;
    }
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override
    {
        int characters = 0;
        for (const char* c = text; *c != 0; ++c) {
            characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
        }
        return characters * static_cast<int>(QuotePage::kCharacterWidth);
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                   const litehtml::position&) override
    {
    }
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

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed)
{
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The height the page's rows take in each engine; a run that lays out something else is no comparison.
void CheckHeight(const char* engine, int height, int rows)
{
    if (height != rows * 18) {
        std::fprintf(stderr, "litehtml-compare: %s laid %d rows out %d px high, not %d\n", engine, rows, height,
                     rows * 18);
        std::exit(1);
    }
}

double RunOurs(const std::wstring& html, int rows)
{
    ObjectLocalPtr<tessel::bench::SilentQuoteRenderer> renderer(new tessel::bench::SilentQuoteRenderer);
    const Clock::time_point start = Clock::now();
    ObjectLocalPtr<tessel::dom::HtmlDocument> document =
        tessel::ResourceLoader::GetInstance()->ParseHtml(html, QuotePage::kUrl);
    renderer->SetDocument(document);
    renderer->Draw(false);
    const double elapsed = Milliseconds(Clock::now() - start);
    CheckHeight("the framework", static_cast<int>(document->GetBody()->GetFirstChild()->GetRenderState().height),
                rows);
    return elapsed;
}

double RunLitehtml(const std::string& html, int rows)
{
    FixedMetricsContainer container;
    litehtml::context context;
    context.load_master_stylesheet(kMasterSheet);
    const Clock::time_point start = Clock::now();
    litehtml::document::ptr document = litehtml::document::createFromString(html.c_str(), &container, &context);
    document->render(static_cast<int>(QuotePage::kViewportWidth));
    const double elapsed = Milliseconds(Clock::now() - start);
    CheckHeight("litehtml", document->height(), rows);
    return elapsed;
}

void OursOnce(int rows)
{
    RunOurs(QuotePage::Html(rows), rows);
}

void LitehtmlOnce(int rows)
{
    RunLitehtml(QuotePage::BlockHtml(rows), rows);
}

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
    std::vector<int> sizes{1000, 10000};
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
    const tessel::bench::QuoteSite site;
    std::printf("%8s %14s %14s %7s %14s %14s\n", "rows", "framework ms", "litehtml ms", "ratio", "framework MiB",
                "litehtml MiB");
    for (const int rows : sizes) {
        const double oursMemory = tessel::bench::PeakResidentMiB(OursOnce, rows);
        const double theirMemory = tessel::bench::PeakResidentMiB(LitehtmlOnce, rows);
        const std::wstring ours = QuotePage::Html(rows);
        const std::string theirs = QuotePage::BlockHtml(rows);
        double oursBest = 1e300;
        double theirBest = 1e300;
        for (int run = 0; run < runs; ++run) {
            oursBest = std::min(oursBest, RunOurs(ours, rows));
            theirBest = std::min(theirBest, RunLitehtml(theirs, rows));
        }
        std::printf("%8d %14.2f %14.2f %7.2f %14.1f %14.1f\n", rows, oursBest, theirBest, oursBest / theirBest,
                    oursMemory, theirMemory);
    }
    return 0;
}
