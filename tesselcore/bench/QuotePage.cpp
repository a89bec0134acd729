/*
 * Generates the quote page with its sheets, finds nodes in the parsed result and provides the
 * surroundings a benchmark runs in. Both page variants take their rows from the same generator, so
 * the two engines get identical text. A QuoteSite writes the sheets to disk and creates the
 * ResourceLoader that ParseQuotePage relies on, so it has to be alive first. For cold runs, Run
 * starts this program with a flag, Requested decodes it in the new process, and Report's line
 * travels back through a pipe.
 */
#include "QuotePage.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace norvane::tessel::bench {

namespace {

const char* const kNames[] = {"浦发银行", "平安银行", "万科A",    "贵州茅台",
                              "中国平安", "招商银行", "宁德时代", "五粮液"};

std::string Rows(int rows, const char* rowClass, const char* cellClass)
{
    std::string html;
    // Only an estimate to avoid regrowing the string; row 0 takes 149 bytes.
    html.reserve(static_cast<std::size_t>(rows) * 160);
    for (int row = 0; row < rows; ++row) {
        html += "<div class=\"";
        html += rowClass;
        html += "\">";
        for (int cell = 0; cell < QuotePage::kCellsPerRow; ++cell) {
            html += "<div class=\"";
            html += cellClass;
            html += "\">" + QuotePage::CellText(row, cell) + "</div>";
        }
        html += "</div>\n";
    }
    return html;
}

}  // namespace

std::wstring QuotePage::Html(int rows, bool scrolling)
{
    return Utility::ConvertString(std::string("<html><head><link rel=\"stylesheet\" href=\"quotes.css\"/>") +
                                  (scrolling ? "<link rel=\"stylesheet\" href=\"scrolling.css\"/>" : "") +
                                  "</head><body>\n<div class=\"list\">\n" + Rows(rows, "row", "cell") +
                                  "</div></body></html>");
}

std::wstring QuotePage::Css()
{
    // The list must not shrink: 100 rows are 1800 px high in a viewport of 720, and the height
    // check wants all of it.
    return L"body { flex-direction: column; background-color: #101010; }\n"
           L".list { flex-direction: column; flex-shrink: 0; }\n"
           L".row { flex-direction: row; height: 18px; }\n"
           L".cell { width: 80px; height: 18px; color: #e0e0e0; }\n"
           L".picked { background-color: #203040; color: #ffffff; }\n"
           L".focused { background-color: #181818; }\n";
}

std::wstring QuotePage::ScrollingCss()
{
    return L"body { overflow-y: scroll; }\n";
}

std::string QuotePage::BlockHtml(int rows)
{
    return "<html><head><link rel=\"stylesheet\" href=\"quotes.css\"/></head><body>\n<div class=\"list\">\n" +
           Rows(rows, "row", "cell") + "</div></body></html>";
}

std::string QuotePage::BlockCss()
{
    // Rows writes no whitespace between cells, so the inline blocks stand without gaps, and nowrap
    // holds them on one line.
    return "body { margin: 0; background-color: #101010; font-size: 12px; }\n"
           ".list { display: block; }\n"
           ".row { display: block; height: 18px; white-space: nowrap; }\n"
           ".cell { display: inline-block; width: 80px; height: 18px; color: #e0e0e0; }\n";
}

std::string QuotePage::CellText(int row, int cell, int change)
{
    char text[32];
    switch (cell) {
    case 0:
        // Keeps the code at six digits, 600000 to 999999; row 400000 starts again at 600000.
        std::snprintf(text, sizeof text, "%06d", 600000 + row % 400000);
        return text;
    case 1:
        return kNames[row % (sizeof kNames / sizeof kNames[0])];
    case 2:
        // Row 3 gives 8.21, and with a change of 1 gives 8.22. Only the decimals move, so a change
        // of 100 brings back the first text.
        std::snprintf(text, sizeof text, "%d.%02d", 5 + row % 95, (row * 7 + change) % 100);
        return text;
    default:
        // Runs from -10.00% to +10.00% with the sign always written: row 3 gives 39 - 1000 = -961,
        // so -9.61%.
        std::snprintf(text, sizeof text, "%+.2f%%", ((row * 13 + change) % 2001 - 1000) / 100.0);
        return text;
    }
}

ObjectLocalPtr<dom::HtmlDocument> ParseQuotePage(int rows, bool scrolling)
{
    return ResourceLoader::GetInstance()->ParseHtml(QuotePage::Html(rows, scrolling), QuotePage::kUrl);
}

ObjectLocalPtr<dom::Element> QuoteList(const dom::HtmlDocument& document)
{
    return document.GetBody()->GetFirstChild().Cast<dom::Element>();
}

ObjectLocalPtr<dom::Element> QuoteRow(const dom::HtmlDocument& document, int row)
{
    ObjectLocalPtr<dom::Node> node = QuoteList(document)->GetFirstChild();
    // Counts siblings as rows, so the newline after each row in the source must not become a node
    // of its own. The row must exist, as the walk has no end test.
    for (int skipped = 0; skipped < row; ++skipped) {
        node = node->GetNextSibling();
    }
    return node.Cast<dom::Element>();
}

ObjectLocalPtr<dom::Text> QuoteCell(const dom::HtmlDocument& document, int row, int cell)
{
    ObjectLocalPtr<dom::Node> node = QuoteRow(document, row)->GetFirstChild();
    for (int skipped = 0; skipped < cell; ++skipped) {
        node = node->GetNextSibling();
    }
    return node->GetFirstChild().Cast<dom::Text>();
}

SilentQuoteRenderer::SilentQuoteRenderer()
{
    // The cast is unchecked and relies on the base class having made a RecordingRenderingContext.
    // The character width set on it is the one litehtml's container measures with.
    auto& context = static_cast<test::RecordingRenderingContext&>(*GetRenderingContext());
    context.SetRecording(false);
    context.SetDefaultCharacterWidth(QuotePage::kCharacterWidth);
    SetViewport(QuotePage::kViewportWidth, QuotePage::kViewportHeight, 1);
}

QuoteSite::QuoteSite()
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/quote-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    folder_ = pattern;
    // The bench folder matches the one in QuotePage::kUrl, so the page's relative sheet links name
    // files here.
    std::filesystem::create_directories(folder_ / "Resources" / "bench");
    // The temporary stream closes at the end of the statement, so the sheet is complete before the
    // loader exists.
    std::ofstream(folder_ / "Resources" / "bench" / "quotes.css") << Utility::ConvertString(QuotePage::Css());
    std::ofstream(folder_ / "Resources" / "bench" / "scrolling.css") << Utility::ConvertString(QuotePage::ScrollingCss());
    ResourceLoader::CreateInstance();
    ResourceLoader::GetInstance()->SetBaseUrl(Utility::ConvertString(folder_.string() + "/"));
}

QuoteSite::~QuoteSite()
{
    // The loader goes before the folder it was pointed at.
    ResourceLoader::ReleaseInstance();
    std::filesystem::remove_all(folder_);
}

std::optional<ColdRun::Request> ColdRun::Requested(int argc, char** argv)
{
    constexpr const char* kFlag = "--cold-run=";
    if (argc != 2 || std::strncmp(argv[1], kFlag, std::strlen(kFlag)) != 0) {
        return std::nullopt;
    }
    const std::string value = argv[1] + std::strlen(kFlag);
    const std::size_t comma = value.find(',');
    // "framework,1000" gives the job framework and 1000 rows. A missing comma or a count that is
    // no number becomes 0 and is turned down below.
    const int rows = comma == std::string::npos ? 0 : std::atoi(value.c_str() + comma + 1);
    if (rows < 1) {
        return std::nullopt;
    }
    return Request{value.substr(0, comma), rows};
}

void ColdRun::Report(double milliseconds)
{
    // Run reads the number from the start of the output, so a cold run must print nothing to
    // stdout before this.
    std::printf("%.6f\n", milliseconds);
    std::fflush(stdout);
}

std::optional<ColdRun::Figure> ColdRun::Run(const std::string& job, int rows)
{
    const std::string argument = "--cold-run=" + job + "," + std::to_string(rows);
    int output[2];
    if (pipe(output) != 0) {
        return std::nullopt;
    }
    // Puts this process's buffered output ahead of anything the child writes to stderr.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        // Makes argc 2 in the new process, as Requested demands.
        char* const arguments[] = {const_cast<char*>("cold-run"), const_cast<char*>(argument.c_str()), nullptr};
        execv("/proc/self/exe", arguments);
        // Reached only when execv fails. _exit skips the exit handlers copied from the parent, and
        // 127 marks the run as failed.
        _exit(127);
    }
    // The parent's write end has to be closed before reading, or the loop below would never see
    // the end of the output.
    close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t read = 0; child > 0 && (read = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(read));
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    // A failed fork is tested first, because wait4 with -1 would wait for any child.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        text.empty()) {
        return std::nullopt;
    }
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
    return Figure{std::strtod(text.c_str(), nullptr), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

}  // namespace norvane::tessel::bench
