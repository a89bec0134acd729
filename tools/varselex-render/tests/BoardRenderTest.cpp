// Quote boards drawn by varselex-render on the simulated feed: what one board shows after a fixed run of
// the exchange's clock, the same pixels offscreen and in a real X window, a live board that moves, and
// the board's gear button, its list and its queue pane across a gear switch.
#include "DumpTree.h"
#include "RenderProgram.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr Rgb kGrow{0xFF, 0x5C, 0x5C};
constexpr Rgb kDrop{0x39, 0xE3, 0x65};
// The one-board page: the board (480 px wide at the default font size) with its head, and its order book.
constexpr int kBoardRight = 480;
constexpr int kHeadBottom = 26;
constexpr int kBookLeft = 0;
constexpr int kBookTop = 66;
constexpr int kBookRight = 270;
constexpr int kBookBottom = 316;

// The one-board page on 600000 SH.
std::vector<std::string> BoardPage(const fs::path& png, const std::vector<std::string>& more)
{
    std::vector<std::string> words{"--url", "/pages/one-board.html", "--size", "600x600", "--png", png.string(),
                                   "--feed", "sim", "--seed", "7",
                                   "--attr", "market-quotation-board:param-market=SH",
                                   "--attr", "market-quotation-board:param-key=600000SH"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// The one-board page with the step trades and the order queue shown, after the ticks.
std::vector<std::string> OneBoard(const fs::path& png, const std::vector<std::string>& more)
{
    std::vector<std::string> words{"--storage", "DisplayTransactionByTransaction=1", "--storage", "DisplayDelegateQueue=1",
                                   "--input", "click:#queue"};
    words.insert(words.end(), more.begin(), more.end());
    return BoardPage(png, words);
}

// The pixels of the rectangle within a small tolerance of the colour.
int PixelsOf(const PngImage& image, Rgb colour, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += Near(image.At(x, y), colour.r, colour.g, colour.b, 6) ? 1 : 0;
        }
    }
    return count;
}

// The prices of a block of order-book rows, top row first.
std::vector<double> Prices(const DumpNode* block)
{
    std::vector<double> prices;
    for (const DumpNode* row : block ? block->Elements() : std::vector<const DumpNode*>{}) {
        const std::vector<const DumpNode*> cells = row->Elements();
        EXPECT_EQ(cells.size(), 4u);
        prices.push_back(cells.size() > 1 ? std::atof(cells[1]->Text().c_str()) : 0);
    }
    return prices;
}

class BoardRenderTest : public ::testing::Test {
protected:
    const RenderProgram program{{0, 0}, {QUOTEBOARD_FIXTURE}};
};

// After 20 ticks the board shows the instrument's code and time, a ten-level book on the 0.01 tick with
// every bid below every ask, step trades with the full time at the top, and the order queue.
TEST_F(BoardRenderTest, OneBoardShowsTheSimulatedBook)
{
    const fs::path png = program.Work("board.png");
    const ProgramOutcome run = program.Render(OneBoard(png, {"--ticks", "20", "--dump"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::unique_ptr<DumpNode> dump = ReadDump(run.output);

    const DumpNode* top = dump->Find(".market-quotation-panel-content-left-top");
    ASSERT_NE(top, nullptr) << run.output;
    EXPECT_THAT(top->Text(), HasSubstr("SH600000"));
    const DumpNode* time = dump->Find(".market-quotation-panel-content-time-label");
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(std::regex_match(time->Text(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << time->Text();

    const std::vector<double> sells = Prices(dump->Find(".market-quotation-panel-content-left-pankou-sell"));
    const std::vector<double> buys = Prices(dump->Find(".market-quotation-panel-content-left-pankou-buy"));
    ASSERT_EQ(sells.size(), 10u);
    ASSERT_EQ(buys.size(), 10u);
    for (const std::vector<double>* side : {&sells, &buys}) {
        for (const double price : *side) {
            EXPECT_GT(price, 0);
            EXPECT_NEAR(price * 100, std::round(price * 100), 1e-6) << price;
        }
    }
    for (std::size_t row = 0; row + 1 < sells.size(); ++row) {
        EXPECT_GT(sells[row], sells[row + 1]) << "sell row " << row;
    }
    EXPECT_LT(*std::max_element(buys.begin(), buys.end()), *std::min_element(sells.begin(), sells.end()));

    const std::vector<const DumpNode*> trades = dump->FindAll("market-quotation-panel-content-right-list-row");
    ASSERT_GE(trades.size(), 2u);
    const DumpNode* firstTime = trades.front()->Find(".market-quotation-panel-content-right-list-row-time");
    ASSERT_NE(firstTime, nullptr);
    EXPECT_TRUE(std::regex_match(firstTime->Text(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << firstTime->Text();
    int queued = 0;
    for (const char* side : {".market-quotation-panel-bottom-left-queue", ".market-quotation-panel-bottom-right-queue"}) {
        const DumpNode* queue = dump->Find(side);
        ASSERT_NE(queue, nullptr) << side;
        EXPECT_EQ(queue->Elements().size(), 50u);
        for (const DumpNode* cell : queue->Elements()) {
            queued += cell->Text().empty() ? 0 : 1;
        }
    }
    EXPECT_GT(queued, 0);

    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    EXPECT_GT(PixelsOf(image, kGrow, kBookLeft, kBookTop, kBookRight, kBookBottom), 20);
    EXPECT_GT(PixelsOf(image, kDrop, kBookLeft, kBookTop, kBookRight, kBookBottom), 20);
}

// A stored background colour reaches the board before the page loads.
TEST_F(BoardRenderTest, StoredSettingsReachTheBoard)
{
    const fs::path png = program.Work("board.png");
    const ProgramOutcome run = program.Render(OneBoard(png, {"--storage", "Backgrand_Color=#203040"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    EXPECT_GT(PixelsOf(image, {0x20, 0x30, 0x40}, 0, 0, kBoardRight, 600), kBoardRight * 600 / 4);
}

// In a real X window the same seed and ticks draw the offscreen pixels; a live board moves inside its
// book while the frame around it stays.
TEST_F(BoardRenderTest, AWindowDrawsTheOffscreenPixelsAndALiveBoardMoves)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const ProgramOutcome offscreen = program.Render(OneBoard(program.Work("offscreen.png"), {"--ticks", "20"}));
    ASSERT_EQ(offscreen.code, 0) << offscreen.errors;
    const ProgramOutcome window = program.Render(OneBoard(program.Work("window.png"), {"--ticks", "20", "--window"}));
    ASSERT_EQ(window.code, 0) << window.errors;
    const PngImage offscreenImage(program.Work("offscreen.png"));
    const PngImage windowImage(program.Work("window.png"));
    ASSERT_TRUE(offscreenImage.IsRead() && windowImage.IsRead());
    EXPECT_EQ(DifferingPixels(offscreenImage, windowImage), 0);

    const ProgramOutcome live = program.Render(OneBoard(program.Work("live.png"), {"--window", "--live", "2"}));
    ASSERT_EQ(live.code, 0) << live.errors;
    const PngImage start(program.Work("live.png"));
    const PngImage end(program.Work("live-2.png"));
    ASSERT_TRUE(start.IsRead() && end.IsRead());
    int bookChanges = 0;
    int frameChanges = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 600; ++x) {
            const bool differs = !(start.At(x, y) == end.At(x, y));
            bookChanges += differs && x >= kBookLeft && x < kBookRight && y >= kBookTop && y < kBookBottom ? 1 : 0;
            // The board's head of buttons, and the page beside the board, hold no market data.
            frameChanges += differs && (y < kHeadBottom || x > kBoardRight + 1) ? 1 : 0;
        }
    }
    EXPECT_GT(bookChanges, 50);
    EXPECT_EQ(frameChanges, 0);
}

using Page = std::function<std::vector<std::string>(const fs::path& png, const std::vector<std::string>& more)>;

// The main form with the boards of 600000 SH and 000001 SZ restored from the saved list.
std::vector<std::string> MainForm(const fs::path& png, const std::vector<std::string>& more)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", "1280x720", "--png", png.string(),
                                   "--feed", "sim", "--seed", "7",
                                   "--storage", "SUBSCRIBE_QUOTE_LIST=SH600000,SZ000001,"};
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// The gear button in the board's head, its list opened below it (two items of 22 px) and the order-queue
// cells below the queue heads, on the one-board page.
constexpr int kGearLeft = 190;
constexpr int kGearTop = 2;
constexpr int kGearRight = 230;
constexpr int kGearBottom = 24;
constexpr const char* kTenGearsItem = "click:.market-quotation-panel-selected-position-item";
constexpr const char* kThousandGearsItem = "click:215:77";
constexpr int kListLeft = 190;
constexpr int kListTop = 40;
constexpr int kListRight = 256;
constexpr int kListBottom = 92;
constexpr Rgb kListFace{0x1B, 0x28, 0x36};
constexpr int kQueueTop = 450;
// The top of the main form's bottom bar.
constexpr int kMainFormBarTop = 684;
constexpr int kQueueBottom = 600;

// What the board's gear button, its list and the pane beside it draw, offscreen and in a real X window
// ("Window"). Every picture is kept as "<test>-<name>.png" in the build's folder of these tests.
class BoardGearTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
    }

    // The page (the one-board page unless given) drawn with the storage after the input and five ticks
    // of the exchange; null, failing the test, when the tool failed.
    std::unique_ptr<PngImage> Shot(const std::string& name, const std::vector<std::string>& storage,
                                   const std::string& input, const Page& page = BoardPage)
    {
        const fs::path folder = RENDER_TEST_PICTURES;
        fs::create_directories(folder);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        const fs::path png = folder / (test + "-" + name + ".png");
        std::vector<std::string> words{"--ticks", "5"};
        for (const std::string& item : storage) {
            words.insert(words.end(), {"--storage", item});
        }
        if (!input.empty()) {
            words.insert(words.end(), {"--input", input});
        }
        if (GetParam()) {
            words.push_back("--window");
        }
        const ProgramOutcome run = program.Render(page(png, words));
        EXPECT_EQ(run.code, 0) << run.errors;
        auto image = std::make_unique<PngImage>(png);
        EXPECT_TRUE(image->IsRead()) << png;
        return run.code == 0 && image->IsRead() ? std::move(image) : nullptr;
    }

    const RenderProgram program{{0, 0}, {QUOTEBOARD_FIXTURE}};
};

// The pixels where two pictures differ inside the rectangle.
int DifferingIn(const PngImage& one, const PngImage& other, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += one.At(x, y) == other.At(x, y) ? 0 : 1;
        }
    }
    return count;
}

// The pixels where two pictures of the one-board page differ inside the gear button.
int GearButtonDifference(const PngImage& one, const PngImage& other)
{
    return DifferingIn(one, other, kGearLeft, kGearTop, kGearRight, kGearBottom);
}

// At load the gear button draws the name of the stored gear, 千档 unless the item is "1": the same pixels
// as after a user chose that gear in the list, not the other gear's.
TEST_P(BoardGearTest, TheGearButtonDrawsTheStoredGear)
{
    const std::string choose = "click:#position,";
    const std::unique_ptr<PngImage> thousand = Shot("thousand-chosen", {"DisplaySnapshotGear=1"}, choose + kThousandGearsItem);
    const std::unique_ptr<PngImage> ten = Shot("ten-chosen", {"DisplaySnapshotGear=0"}, choose + kTenGearsItem);
    ASSERT_TRUE(thousand && ten);
    ASSERT_GT(GearButtonDifference(*thousand, *ten), 20) << "the two names look alike";
    struct Load {
        const char* item;
        const char* name;
        bool tenGears;
    } const loads[] = {{"DisplaySnapshotGear=", "load-empty", false}, {"DisplaySnapshotGear=0", "load-0", false},
                       {"DisplaySnapshotGear=1", "load-1", true}};
    for (const Load& load : loads) {
        SCOPED_TRACE(load.item);
        const std::unique_ptr<PngImage> shot = Shot(load.name, {load.item}, "");
        ASSERT_TRUE(shot);
        EXPECT_EQ(GearButtonDifference(*shot, load.tenGears ? *ten : *thousand), 0);
        EXPECT_GT(GearButtonDifference(*shot, load.tenGears ? *thousand : *ten), 20);
    }
}

// With the queue pane shown by its button and no stored subscription of the queue, a gear switch
// leaves the pane filled as before the switch, not empty.
TEST_P(BoardGearTest, TheQueuePaneStaysFilledAcrossAGearSwitch)
{
    const std::vector<std::string> storage = {"DisplayTransactionByTransaction=1", "DisplayDelegateQueue=0",
                                              "DisplaySnapshotGear=0"};
    const std::unique_ptr<PngImage> shown = Shot("queue", storage, "click:#queue");
    const std::unique_ptr<PngImage> switched =
        Shot("queue-switched", storage, std::string("click:#queue,click:#position,") + kTenGearsItem);
    ASSERT_TRUE(shown && switched);
    constexpr Rgb kBackground{0, 0, 0};
    const int before = shown->DifferingIn(0, kQueueTop, kBoardRight, kQueueBottom, kBackground, 60);
    const int after = switched->DifferingIn(0, kQueueTop, kBoardRight, kQueueBottom, kBackground, 60);
    EXPECT_GT(before, 1000) << "no queue before the switch";
    EXPECT_GT(after, before / 2) << "the queue pane is empty after the switch";
}

// A press outside the open gear list closes it: in the board's trade pane the page then draws what it
// draws after that press alone, and so it does after a press in the head menu's search box, whose
// history list opens where the gear list lay.
TEST_P(BoardGearTest, APressOutsideTheGearListClosesIt)
{
    const std::vector<std::string> storage = {"DisplaySnapshotGear=0"};
    const std::unique_ptr<PngImage> open = Shot("open", storage, "click:#position");
    ASSERT_TRUE(open);
    EXPECT_GT(PixelsOf(*open, kListFace, kListLeft, kListTop, kListRight, kListBottom), 1000)
        << "the list did not open";
    const std::unique_ptr<PngImage> pressed = Shot("pressed", storage, "click:400:300");
    const std::unique_ptr<PngImage> closed = Shot("closed", storage, "click:#position,click:400:300");
    ASSERT_TRUE(pressed && closed);
    EXPECT_EQ(DifferingPixels(*pressed, *closed), 0);

    const std::unique_ptr<PngImage> searched = Shot("main-searched", storage, "click:.quick-macro-content-center-input", MainForm);
    const std::unique_ptr<PngImage> left =
        Shot("main-left", storage, "click:#position,click:.quick-macro-content-center-input", MainForm);
    ASSERT_TRUE(searched && left);
    // The bottom bar's index line may still be on its way.
    EXPECT_EQ(DifferingIn(*searched, *left, 0, 0, 1280, kMainFormBarTop), 0);
}

INSTANTIATE_TEST_SUITE_P(Drawn, BoardGearTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Window" : "Offscreen"; });

}  // namespace
}  // namespace norvane::tessel::test
