// The main form drawn by varselex-render on the simulated feed: the saved boards restored side by side
// with their books, a code typed into the first board, the same pixels in a real X window, live books
// that move, and the server settings' confirmation laid out in its box, offscreen and in a window.
#include "tools/varselex-render/tests/DumpTree.h"
#include "tools/varselex-render/tests/RenderProgram.h"

#include "tesselcore/testsupport/PngImage.h"

#include <marlet/sim/Universe.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr Rgb kGrow{0xFF, 0x5C, 0x5C};
constexpr Rgb kDrop{0x39, 0xE3, 0x65};
// Each board is 480 px wide below the 72 px title bar; its order book's ten sell and ten buy rows lie at
// (0, 70) to (270, 540) of it.
constexpr int kBoardWidth = 480;
constexpr int kBookLeft = 0;
constexpr int kBookTop = 72 + 70;
constexpr int kBookRight = 270;
constexpr int kBookBottom = 72 + 540;
constexpr int kStatusBarTop = 692;

std::vector<std::string> MainForm(const fs::path& png, const std::vector<std::string>& more)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", "1280x720", "--png", png.string(),
                                   "--feed", "sim", "--seed", "7", "--ticks", "20",
                                   "--storage", "SUBSCRIBE_QUOTE_LIST=SH600000,SZ000001,"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

int PixelsOf(const PngImage& image, Rgb colour, int board)
{
    int count = 0;
    for (int y = kBookTop; y < kBookBottom; ++y) {
        for (int x = kBookLeft; x < kBookRight; ++x) {
            count += Near(image.At(board * kBoardWidth + x, y), colour.r, colour.g, colour.b, 6) ? 1 : 0;
        }
    }
    return count;
}

// The prices of an order-book block, top row first.
std::vector<double> Prices(const DumpNode* block)
{
    std::vector<double> prices;
    for (const DumpNode* row : block ? block->Elements() : std::vector<const DumpNode*>{}) {
        const std::vector<const DumpNode*> cells = row->Elements();
        prices.push_back(cells.size() > 1 ? std::atof(cells[1]->Text().c_str()) : 0);
    }
    return prices;
}

// The board's header and whether both of its books hold ten priced rows.
void ExpectBoard(const DumpNode* board, const std::string& header)
{
    ASSERT_NE(board, nullptr);
    const DumpNode* top = board->Find(".market-quotation-panel-content-left-top");
    ASSERT_NE(top, nullptr);
    EXPECT_THAT(top->Text(), HasSubstr(header));
    for (const char* side : {".market-quotation-panel-content-left-pankou-sell", ".market-quotation-panel-content-left-pankou-buy"}) {
        const std::vector<double> prices = Prices(board->Find(side));
        ASSERT_EQ(prices.size(), 10u) << header << side;
        for (const double price : prices) {
            EXPECT_GT(price, 0) << header << side;
        }
    }
}

// The rows of the server settings' confirmation box, read from its pixels: its body (the box's own
// background down its left padding), its title's text, its question's text and its confirm button.
struct ConfirmRows {
    int boxTop = -1;
    int boxBottom = -1;
    int titleBottom = -1;
    int questionTop = -1;
    int questionBottom = -1;
    int buttonTop = -1;
};

// A run of rows: the first row where the test holds becomes the top, the last one the bottom.
void Extend(int y, bool holds, int& top, int& bottom)
{
    if (holds) {
        top = top < 0 ? y : top;
        bottom = y;
    }
}

bool Bright(Rgb c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The box of 360 x 142 opens in the middle of the 1280 x 720 window: the title "提示" at its left, the
// question and the two buttons centred.
ConfirmRows ReadConfirmBox(const PngImage& image)
{
    ConfirmRows rows;
    int titleTop = -1;
    for (int y = 250; y < 470; ++y) {
        Extend(y, Near(image.At(470, y), 0x2A, 0x3B, 0x4D, 2), rows.boxTop, rows.boxBottom);
        bool title = false;
        for (int x = 470; x < 520; ++x) {
            title = title || Bright(image.At(x, y));
        }
        Extend(y, title, titleTop, rows.titleBottom);
        bool button = false;
        bool text = false;
        for (int x = 530; x < 750; ++x) {
            button = button || Near(image.At(x, y), 0x3A, 0x5C, 0x80, 2);
            text = text || Bright(image.At(x, y));
        }
        int buttonBottom = -1;
        Extend(y, button, rows.buttonTop, buttonBottom);
        // The question is the text above the buttons.
        Extend(y, text && rows.buttonTop < 0, rows.questionTop, rows.questionBottom);
    }
    return rows;
}

// The question lies in the box's body: below the title, above the buttons, which sit in the lower half.
void ExpectQuestionInItsBody(const fs::path& png)
{
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    const ConfirmRows rows = ReadConfirmBox(image);
    SCOPED_TRACE(png.filename().string() + ": box " + std::to_string(rows.boxTop) + "-" + std::to_string(rows.boxBottom) +
                 ", title to " + std::to_string(rows.titleBottom) + ", question " + std::to_string(rows.questionTop) +
                 "-" + std::to_string(rows.questionBottom) + ", buttons from " + std::to_string(rows.buttonTop));
    ASSERT_GE(rows.boxTop, 0);
    EXPECT_EQ(rows.boxBottom - rows.boxTop + 1, 140) << "the box inside its border";
    ASSERT_GE(rows.titleBottom, 0);
    ASSERT_GE(rows.questionTop, 0);
    ASSERT_GE(rows.buttonTop, 0);
    EXPECT_GT(rows.questionTop, rows.titleBottom + 4);
    EXPECT_LT(rows.questionBottom, rows.buttonTop - 4);
    EXPECT_GT(rows.buttonTop, (rows.boxTop + rows.boxBottom) / 2);
}

// The server settings opened from the status bar's "设置" at the window's lower right, then their save
// button, which asks for confirmation.
std::vector<std::string> ServerConfirmation(const fs::path& png, bool window)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", "1280x720", "--png", png.string(),
                                   "--feed", "sim", "--seed", "7",
                                   "--input", "click:1258:706,click:.server-setting-save-button"};
    if (window) {
        words.emplace_back("--window");
    }
    return words;
}

class MainFormRender : public ::testing::Test {
protected:
    const RenderProgram program{{0, 0}};
};

TEST_F(MainFormRender, TheSavedBoardsShowTheirBooksSideBySide)
{
    const fs::path png = program.Work("main-form.png");
    const ProgramOutcome run = program.Render(MainForm(png, {"--dump"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::unique_ptr<DumpNode> dump = ReadDump(run.output);
    const std::vector<const DumpNode*> boards = dump->FindAll("market-quotation-board");
    ASSERT_EQ(boards.size(), 2u) << run.output;
    ExpectBoard(boards[0], "SH600000");
    ExpectBoard(boards[1], "SZ000001");
    const DumpNode* version = dump->Find(".frame-version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->Text(), std::string("行情查看器V") + VARSELEX_VERSION);

    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    fs::copy_file(png, fs::temp_directory_path() / "varselex-main-form-render.png", fs::copy_options::overwrite_existing);
    for (const int board : {0, 1}) {
        SCOPED_TRACE(board);
        EXPECT_GT(PixelsOf(image, kGrow, board) + PixelsOf(image, kDrop, board), 40);
    }
}

TEST_F(MainFormRender, ACodeTypedIntoTheFirstBoardSwitchesItAlone)
{
    // A stock of the simulated universe that no board shows.
    const tolm::sim::Universe universe(7);
    std::string code;
    for (const tolm::sim::Instrument& instrument : universe.instruments()) {
        if (code.empty() && instrument.kind == tolm::sim::InstrumentKind::Stock && instrument.market == "SH" &&
            instrument.code != "600000") {
            code = instrument.code;
        }
    }
    ASSERT_FALSE(code.empty());
    const fs::path png = program.Work("main-form-typed.png");
    const ProgramOutcome run =
        program.Render(MainForm(png, {"--dump", "--input", "click:.quick-macro-content-center-input1,text:" + code + ",key:13"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    fs::copy_file(png, fs::temp_directory_path() / "varselex-main-form-typed.png", fs::copy_options::overwrite_existing);
    const std::unique_ptr<DumpNode> dump = ReadDump(run.output);
    const std::vector<const DumpNode*> boards = dump->FindAll("market-quotation-board");
    ASSERT_EQ(boards.size(), 2u) << run.output;
    ExpectBoard(boards[0], "SH" + code);
    ExpectBoard(boards[1], "SZ000001");
}

TEST_F(MainFormRender, AWindowDrawsTheOffscreenPixelsAndLiveBooksMove)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const ProgramOutcome offscreen = program.Render(MainForm(program.Work("offscreen.png"), {}));
    ASSERT_EQ(offscreen.code, 0) << offscreen.errors;
    const ProgramOutcome window = program.Render(MainForm(program.Work("window.png"), {"--window"}));
    ASSERT_EQ(window.code, 0) << window.errors;
    const PngImage offscreenImage(program.Work("offscreen.png"));
    const PngImage windowImage(program.Work("window.png"));
    ASSERT_TRUE(offscreenImage.IsRead() && windowImage.IsRead());
    // The status bar rotates its index strip by the wall clock; everything above it is the same.
    int differing = 0;
    for (int y = 0; y < kStatusBarTop; ++y) {
        for (int x = 0; x < 1280; ++x) {
            differing += offscreenImage.At(x, y) == windowImage.At(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);

    std::vector<std::string> live{"--url", "/client/main-form.html", "--size", "1280x720", "--png", program.Work("live.png").string(),
                                  "--feed", "sim", "--seed", "7", "--storage", "SUBSCRIBE_QUOTE_LIST=SH600000,SZ000001,",
                                  "--window", "--live", "2"};
    const ProgramOutcome run = program.Render(live);
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage start(program.Work("live.png"));
    const PngImage end(program.Work("live-2.png"));
    ASSERT_TRUE(start.IsRead() && end.IsRead());
    fs::copy_file(program.Work("live-2.png"), fs::temp_directory_path() / "varselex-main-form-live-2.png",
                  fs::copy_options::overwrite_existing);
    for (const int board : {0, 1}) {
        int changes = 0;
        for (int y = kBookTop; y < kBookBottom; ++y) {
            for (int x = kBookLeft; x < kBookRight; ++x) {
                changes += start.At(board * kBoardWidth + x, y) == end.At(board * kBoardWidth + x, y) ? 0 : 1;
            }
        }
        EXPECT_GT(changes, 50) << board;
    }
}

TEST_F(MainFormRender, TheServerConfirmationHoldsItsQuestionInItsBody)
{
    const fs::path png = program.Work("server-confirm.png");
    const ProgramOutcome run =
        program.RenderKeeping(ServerConfirmation(png, false), png, "varselex-main-form-server-confirm.png");
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectQuestionInItsBody(png);
}

TEST_F(MainFormRender, AWindowServerConfirmationHoldsItsQuestionInItsBody)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const fs::path png = program.Work("server-confirm-window.png");
    const ProgramOutcome run =
        program.RenderKeeping(ServerConfirmation(png, true), png, "varselex-main-form-server-confirm-window.png");
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectQuestionInItsBody(png);
}

}  // namespace
}  // namespace norvane::tessel::test
