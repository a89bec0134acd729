#pragma once

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/testsupport/SilentRenderer.h"

#include <filesystem>
#include <optional>
#include <string>

namespace norvane::tessel::bench {

// The generated quote list the framework benchmarks run on: a column of rows, each of four 80 px
// cells (code, name, price, change), styled by one linked sheet, which also has the classes of a
// picked row and of a focused list. The framework gets flex rows; the
// comparison engine the same rows as blocks of inline-block cells.
class QuotePage {
public:
    static constexpr const wchar_t* kUrl = L"/bench/quotes.html";
    static constexpr int kCellsPerRow = 4;
    static constexpr float kViewportWidth = 1280;
    static constexpr float kViewportHeight = 720;
    static constexpr float kRowHeight = 18;
    // The fixed text metrics both engines measure with in the runs without real fonts.
    static constexpr float kCharacterWidth = 7;
    static constexpr float kFontSize = 12;

    // With scrolling, the body also links the sheet that makes it scroll its overflow.
    static std::wstring Html(int rows, bool scrolling = false);
    static std::wstring Css();
    static std::wstring ScrollingCss();
    static std::string BlockHtml(int rows);
    static std::string BlockCss();
    // The text of one cell; change counts the edits a benchmark made to it.
    static std::string CellText(int row, int cell, int change = 0);
};

// The page of rows rows parsed by the resource loader of the process.
ObjectLocalPtr<dom::HtmlDocument> ParseQuotePage(int rows, bool scrolling = false);
// The list element of the parsed page, one row of it and the text node of one cell.
ObjectLocalPtr<dom::Element> QuoteList(const dom::HtmlDocument& document);
ObjectLocalPtr<dom::Element> QuoteRow(const dom::HtmlDocument& document, int row);
ObjectLocalPtr<dom::Text> QuoteCell(const dom::HtmlDocument& document, int row, int cell);

// A renderer that styles, measures and lays out a page with the fixed text metrics and paints nothing,
// with the viewport of the page.
class SilentQuoteRenderer : public test::SilentRenderer {
public:
    SilentQuoteRenderer();
};

// A temporary base folder whose Resources hold the page's sheets, given to a fresh resource loader of
// the process for as long as the object lives.
class QuoteSite {
public:
    QuoteSite();
    ~QuoteSite();
    QuoteSite(const QuoteSite&) = delete;
    QuoteSite& operator=(const QuoteSite&) = delete;

private:
    std::filesystem::path folder_;
};

// One timed job run in a fresh process: the benchmark program started anew with "--cold-run=NAME,ROWS"
// runs nothing but the job, so that its first touches of memory and one-time set-up count.
class ColdRun {
public:
    struct Figure {
        double milliseconds;
        double peakMiB;
    };
    // The job the program was started for, when its arguments are only a cold run's.
    struct Request {
        std::string job;
        int rows;
    };

    static std::optional<Request> Requested(int argc, char** argv);
    // Hands the job's time to the program that started it.
    static void Report(double milliseconds);
    // Starts this program anew on the job; nothing when it failed.
    static std::optional<Figure> Run(const std::string& job, int rows);
};

}  // namespace norvane::tessel::bench
