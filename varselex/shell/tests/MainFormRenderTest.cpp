// The main form drawn by varselex-render on the simulated feed: the saved boards restored side by side
// with their books, a code typed into the first board, the same pixels in a real X window, live books
// that move, and the server settings' confirmation laid out in its box, offscreen and in a window.
#include "tools/varselex-render/tests/DumpTree.h"
#include "tools/varselex-render/tests/RenderProgram.h"
#include "tools/varselex-render/tests/TextBoxDump.h"

#include "tesselcore/testsupport/PngImage.h"

#include <marlet/sim/Universe.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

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

// The server settings' confirmation drawn offscreen or in a window, its question in its body.
void ExpectServerConfirmationWithItsQuestionInItsBody(const RenderProgram& program, bool window)
{
    const std::string name = window ? "server-confirm-window.png" : "server-confirm.png";
    const fs::path png = program.Work(name);
    const ProgramOutcome run = program.RenderKeeping(ServerConfirmation(png, window), png, "varselex-main-form-" + name);
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectQuestionInItsBody(png);
}

// Stocks of the simulated universe (seed 7), in the order of the saved list.
constexpr const char* kStocks[] = {"SH600000", "SZ000001", "SH600054", "SH600140", "SH600161", "SH600201"};
// The board frames' border colours, of a board without and with the focus.
constexpr Rgb kFrameEdge{0x1E, 0x2A, 0x36};
constexpr Rgb kFocusEdge{0xE0, 0xA0, 0x30};
// A row through the order books of the boards.
constexpr int kBookRow = 400;

std::string SavedList(int count)
{
    std::string list = "SUBSCRIBE_QUOTE_LIST=";
    for (int board = 0; board < count; ++board) {
        list += std::string(kStocks[board]) + ",";
    }
    return list;
}

// The main form of the given size with the first count stocks' boards restored and their step trades
// on, and the boxes of its texts.
std::vector<std::string> Boards(const fs::path& png, const std::string& size, int count, const std::vector<std::string>& more)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", size, "--png", png.string(), "--feed", "sim",
                                   "--seed", "7", "--ticks", "20", "--storage", SavedList(count),
                                   "--storage", "DisplayTransactionByTransaction=1", "--boxes"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

bool FrameEdgeAt(const PngImage& image, int x)
{
    const Rgb pixel = image.At(x, kBookRow);
    return Near(pixel, kFrameEdge.r, kFrameEdge.g, kFrameEdge.b, 2) || Near(pixel, kFocusEdge.r, kFocusEdge.g, kFocusEdge.b, 2);
}

// Each board of the list, scrolled by scroll, stands at its full width: its frame's left and right
// borders lie where a row of boards of that width puts them, wherever they show.
void ExpectFullWidthBoards(const PngImage& image, int count, int scroll)
{
    ASSERT_TRUE(image.IsRead());
    for (int board = 0; board < count; ++board) {
        for (const int edge : {board * kBoardWidth - scroll, (board + 1) * kBoardWidth - 1 - scroll}) {
            if (edge >= 0 && edge < image.Width()) {
                EXPECT_TRUE(FrameEdgeAt(image, edge)) << "board " << board << " has no border at x " << edge;
            }
        }
    }
}

// The board's step trades and order queues shown: the main form's one board in a window 1280 wide.
std::vector<std::string> QueueBoard(const fs::path& png, int height, bool window)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", "1280x" + std::to_string(height),
                                   "--png", png.string(), "--feed", "sim", "--seed", "7", "--ticks", "60",
                                   "--storage", "SUBSCRIBE_QUOTE_LIST=SH600000,", "--storage", "DisplayTransactionByTransaction=1",
                                   "--storage", "DisplayDelegateQueue=1", "--input", "click:#queue", "--boxes"};
    if (window) {
        words.push_back("--window");
    }
    return words;
}

// The board's step-trade volumes, coloured by the trade's side, at the right of its trade pane above the
// order queues, top row first.
std::vector<TextBox> TradeVolumes(const std::vector<TextBox>& texts)
{
    std::vector<TextBox> volumes;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(volumes), [](const TextBox& text) {
        return text.box.left >= 400 && text.box.left < 470 && text.box.top > 118 && text.box.bottom < 500;
    });
    std::sort(volumes.begin(), volumes.end(), [](const TextBox& a, const TextBox& b) { return a.box.top < b.box.top; });
    return volumes;
}

// 'r' for a rise-coloured pixel, 'g' for a fall-coloured one, else 0.
char HueOf(const Rgb& pixel)
{
    if (pixel.r > pixel.g + 40) {
        return 'r';
    }
    return pixel.g > pixel.r + 40 ? 'g' : 0;
}

// The pixels inside each trade row, between the midpoints to its neighbours, that bear the colour of a
// neighbour's volume rather than its own: ink that spilt from one row into the next.
int SpiltPixels(const PngImage& image, const std::vector<TextBox>& volumes)
{
    const auto centre = [&](std::size_t row) { return (volumes[row].box.top + volumes[row].box.bottom) / 2; };
    const auto hueOf = [&](const TextBox& text) {
        int rise = 0;
        int fall = 0;
        for (int y = static_cast<int>(text.shown.top); y < static_cast<int>(text.shown.bottom); ++y) {
            for (int x = static_cast<int>(text.box.left); x < static_cast<int>(text.box.right); ++x) {
                rise += HueOf(image.At(x, y)) == 'r' ? 1 : 0;
                fall += HueOf(image.At(x, y)) == 'g' ? 1 : 0;
            }
        }
        return rise >= fall ? 'r' : 'g';
    };
    int spilt = 0;
    for (std::size_t row = 0; row < volumes.size(); ++row) {
        const float top = row > 0 ? (centre(row - 1) + centre(row)) / 2 : volumes[row].box.top;
        const float bottom = row + 1 < volumes.size() ? (centre(row) + centre(row + 1)) / 2 : volumes[row].box.bottom;
        const char own = hueOf(volumes[row]);
        for (int y = static_cast<int>(std::ceil(top)); y < static_cast<int>(bottom); ++y) {
            for (int x = static_cast<int>(volumes[row].box.left); x <= static_cast<int>(volumes[row].box.right); ++x) {
                const char hue = HueOf(image.At(x, y));
                spilt += hue != 0 && hue != own ? 1 : 0;
            }
        }
    }
    return spilt;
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
    ExpectServerConfirmationWithItsQuestionInItsBody(program, false);
}

TEST_F(MainFormRender, AWindowServerConfirmationHoldsItsQuestionInItsBody)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    ExpectServerConfirmationWithItsQuestionInItsBody(program, true);
}

// Boards keep the width their settings give them, side by side in the list, which scrolls rather than
// squeezing them; no text of the page runs into another at any count of boards, in the maximised window
// of either screen or the restored one (nine tenths of it).
TEST_F(MainFormRender, BoardsKeepTheirWidthAndTheirTextsApartAtEveryCount)
{
    struct Case {
        std::string size;
        int count;
    };
    std::vector<Case> cases;
    for (const char* size : {"1920x1200", "1280x720"}) {
        for (int count = 1; count <= 6; ++count) {
            cases.push_back({size, count});
        }
    }
    cases.push_back({"1728x1080", 6});
    cases.push_back({"1152x648", 6});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size + " with " + std::to_string(c.count) + " boards");
        const fs::path png = program.Work("boards.png");
        const ProgramOutcome run = program.Render(Boards(png, c.size, c.count, {}));
        ASSERT_EQ(run.code, 0) << run.errors;
        const std::vector<TextBox> texts = ReadTextBoxes(run.output);
        EXPECT_GT(texts.size(), 40u * static_cast<std::size_t>(std::min(c.count, 3)));
        EXPECT_THAT(CrowdedTexts(texts), IsEmpty());
        const PngImage image(png);
        ExpectFullWidthBoards(image, c.count, 0);
    }
}

// In a real X window six boards draw the offscreen pixels; the wheel scrolls the list by 420 a notch as
// far as the sixth board, whose texts then show clear of each other; the restored window keeps them too.
TEST_F(MainFormRender, AWindowOfSixBoardsScrollsToTheSixthWithItsTextsApart)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const ProgramOutcome offscreen = program.Render(Boards(program.Work("offscreen.png"), "1920x1200", 6, {}));
    ASSERT_EQ(offscreen.code, 0) << offscreen.errors;
    const ProgramOutcome window = program.Render(Boards(program.Work("window.png"), "1920x1200", 6, {"--window"}));
    ASSERT_EQ(window.code, 0) << window.errors;
    const PngImage offscreenImage(program.Work("offscreen.png"));
    const PngImage windowImage(program.Work("window.png"));
    ASSERT_TRUE(offscreenImage.IsRead() && windowImage.IsRead());
    int differing = 0;
    for (int y = 0; y < 1200 - 28; ++y) {
        for (int x = 0; x < 1920; ++x) {
            differing += offscreenImage.At(x, y) == windowImage.At(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_THAT(CrowdedTexts(ReadTextBoxes(window.output)), IsEmpty());
    ExpectFullWidthBoards(windowImage, 6, 0);

    // Three notches go past the end: the list stops with the sixth board at its right edge.
    const fs::path scrolled = program.Work("scrolled.png");
    const ProgramOutcome wheeled =
        program.Render(Boards(scrolled, "1920x1200", 6, {"--window", "--input", "wheel:900:600:120,wheel:900:600:120"}));
    ASSERT_EQ(wheeled.code, 0) << wheeled.errors;
    const std::vector<TextBox> texts = ReadTextBoxes(wheeled.output);
    EXPECT_THAT(CrowdedTexts(texts), IsEmpty());
    ExpectFullWidthBoards(PngImage(scrolled), 6, 840);
    const ProgramOutcome end =
        program.Render(Boards(scrolled, "1920x1200", 6, {"--window", "--input", "wheel:900:600:120,wheel:900:600:120,wheel:900:600:120"}));
    ASSERT_EQ(end.code, 0) << end.errors;
    const std::vector<TextBox> last = ReadTextBoxes(end.output);
    EXPECT_THAT(CrowdedTexts(last), IsEmpty());
    const PngImage endImage(scrolled);
    const int farthest = 6 * kBoardWidth - static_cast<int>(endImage.Width());
    ExpectFullWidthBoards(endImage, 6, farthest);
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const TextBox& text) { return text.text == "SH600201"; }))
        << "the sixth board's code does not show";
    fs::create_directories(fs::temp_directory_path() / "varselex-shots");
    fs::copy_file(scrolled, fs::temp_directory_path() / "varselex-shots" / "main-form-six-scrolled.png",
                  fs::copy_options::overwrite_existing);

    const ProgramOutcome restored = program.Render(Boards(program.Work("restored.png"), "1728x1080", 6, {"--window"}));
    ASSERT_EQ(restored.code, 0) << restored.errors;
    EXPECT_THAT(CrowdedTexts(ReadTextBoxes(restored.output)), IsEmpty());
    ExpectFullWidthBoards(PngImage(program.Work("restored.png")), 6, 0);
}

// With the order queues shown the step-trade rows get a share of the list too small for a line of their
// text: each row clips its text, so no text runs into the next row, near 800 px of height as in a lower
// window, offscreen and in a real X window, where a row's volume ink keeps to its own row.
TEST_F(MainFormRender, QueueModeTradeRowsKeepTheirTextsInTheirRowsOffscreenAndInAWindow)
{
    for (const bool window : {false, true}) {
        if (window && std::getenv("DISPLAY") == nullptr) {
            continue;
        }
        SCOPED_TRACE(window ? "window" : "offscreen");
        const ProgramOutcome near800 = program.Render(QueueBoard(program.Work("queue-800.png"), 800, window));
        ASSERT_EQ(near800.code, 0) << near800.errors;
        const std::vector<TextBox> texts = ReadTextBoxes(near800.output);
        EXPECT_GE(TradeVolumes(texts).size(), 20u);
        EXPECT_THAT(CrowdedTexts(texts), IsEmpty());

        const fs::path low = program.Work("queue-720.png");
        const ProgramOutcome lower = program.Render(QueueBoard(low, 720, window));
        ASSERT_EQ(lower.code, 0) << lower.errors;
        const std::vector<TextBox> lowTexts = ReadTextBoxes(lower.output);
        const std::vector<TextBox> volumes = TradeVolumes(lowTexts);
        EXPECT_GE(volumes.size(), 20u);
        EXPECT_THAT(CrowdedTexts(lowTexts), IsEmpty());
        const PngImage image(low);
        ASSERT_TRUE(image.IsRead());
        EXPECT_EQ(SpiltPixels(image, volumes), 0);
    }
}

// Each board's head ends with the icon font's close glyph beside its buttons, drawn offscreen and in a
// real X window; a click on it there takes the board away.
TEST_F(MainFormRender, EveryBoardsHeadDrawsItsCloseGlyphAndAClickInAWindowClosesIt)
{
    constexpr const char* kCloseGlyph = "\xEE\x9A\xA6";
    constexpr Rgb kHead{0x14, 0x1C, 0x24};
    constexpr float kBoardsTop = 72;
    for (const bool window : {false, true}) {
        if (window && std::getenv("DISPLAY") == nullptr) {
            continue;
        }
        SCOPED_TRACE(window ? "window" : "offscreen");
        const fs::path png = program.Work("heads.png");
        const ProgramOutcome run = program.Render(Boards(png, "1280x720", 2, window ? std::vector<std::string>{"--window"}
                                                                                  : std::vector<std::string>{}));
        ASSERT_EQ(run.code, 0) << run.errors;
        const std::vector<TextBox> texts = ReadTextBoxes(run.output);
        const PngImage image(png);
        ASSERT_TRUE(image.IsRead());
        std::vector<const TextBox*> glyphs;
        for (const TextBox& text : texts) {
            // The title bar's close button draws the same glyph above the boards.
            if (text.text == kCloseGlyph && text.box.top >= kBoardsTop) {
                glyphs.push_back(&text);
            }
        }
        ASSERT_EQ(glyphs.size(), 2u);
        for (int board = 0; board < 2; ++board) {
            const TextBox& glyph = *glyphs[board];
            const auto help = std::find_if(texts.begin(), texts.end(), [&](const TextBox& text) {
                return text.text == "帮助" && text.box.left >= board * kBoardWidth && text.box.right <= (board + 1) * kBoardWidth;
            });
            ASSERT_NE(help, texts.end()) << board;
            EXPECT_GT(glyph.box.left, help->box.right) << board;
            EXPECT_LT(glyph.box.right, (board + 1) * kBoardWidth) << board;
            EXPECT_NEAR((glyph.box.top + glyph.box.bottom) / 2, (help->box.top + help->box.bottom) / 2, 2) << board;
            EXPECT_GT(image.DifferingIn(static_cast<int>(glyph.shown.left), static_cast<int>(glyph.shown.top),
                                        static_cast<int>(glyph.shown.right), static_cast<int>(glyph.shown.bottom), kHead),
                      10)
                << "no glyph drawn on board " << board;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        return;
    }
    const ProgramOutcome closed =
        program.Render(Boards(program.Work("closed.png"), "1280x720", 2, {"--window", "--dump", "--input", "click:.market-quotation-panel-close"}));
    ASSERT_EQ(closed.code, 0) << closed.errors;
    const std::unique_ptr<DumpNode> dump = ReadDump(closed.output);
    const std::vector<const DumpNode*> boards = dump->FindAll("market-quotation-board");
    ASSERT_EQ(boards.size(), 1u);
    ExpectBoard(boards[0], "SZ000001");
}

// A search that finds nothing lists one row whose text stands on one line inside its 26 px, in the head
// menu's search and in a board's code entry, offscreen and in a real X window: one band of light ink.
TEST_F(MainFormRender, TheNoResultRowOfEitherSearchKeepsItsTextOnOneLineOffscreenAndInAWindow)
{
    constexpr const char* kNoResult = "暂无搜索结果";
    for (const bool window : {false, true}) {
        if (window && std::getenv("DISPLAY") == nullptr) {
            continue;
        }
        for (const char* input : {".quick-macro-content-center-input", ".quick-macro-content-center-input1"}) {
            SCOPED_TRACE(std::string(window ? "window " : "offscreen ") + input);
            const fs::path png = program.Work("no-result.png");
            std::vector<std::string> more{"--input", std::string("click:") + input + ",text:99999"};
            if (window) {
                more.push_back("--window");
            }
            const ProgramOutcome run = program.Render(Boards(png, "1280x720", 1, more));
            ASSERT_EQ(run.code, 0) << run.errors;
            std::vector<TextBox> row;
            for (const TextBox& text : ReadTextBoxes(run.output)) {
                if (text.text == kNoResult) {
                    row.push_back(text);
                }
            }
            ASSERT_EQ(row.size(), 1u);
            EXPECT_THAT(CrowdedTexts(row), IsEmpty());
            EXPECT_LE(row[0].box.GetHeight(), 26);
            const PngImage image(png);
            ASSERT_TRUE(image.IsRead());
            int bands = 0;
            bool inked = false;
            // The lists' text colour, lighter than anything of the board below them.
            for (int y = static_cast<int>(row[0].box.top) - 4; y < static_cast<int>(row[0].box.top) + 30; ++y) {
                bool light = false;
                for (int x = static_cast<int>(row[0].box.left); x < static_cast<int>(row[0].box.right); ++x) {
                    const Rgb pixel = image.At(x, y);
                    light = light || std::min({pixel.r, pixel.g, pixel.b}) > 200;
                }
                bands += light && !inked ? 1 : 0;
                inked = light;
            }
            EXPECT_EQ(bands, 1);
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
