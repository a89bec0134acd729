// The main form drawn by varselex-render with six saved boards on the simulated feed of the configured
// seed: every board the program restores shows its book, as the user sees it after a restart. The tool
// runs on one core, where the program's threads take turns as on a busy machine.
#include "DumpTree.h"
#include "RenderProgram.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Stocks and their convertible bonds of the configured universe, each market in turn.
const std::vector<std::string> kSaved = {"SH600000", "SH110111", "SZ000001", "SZ127926", "SH600027", "SH110522"};

// Boards keep their width, side by side from the list's start: at 1920 px the first four show whole, each
// one's order book in its left part.
constexpr int kBoardWidth = 480;
constexpr int kBoardsShown = 4;
constexpr int kBookRight = 360;
constexpr int kBookTop = 150;
constexpr int kBookBottom = 1050;

// The pixels of a board's order book in the colours of rising and falling prices.
int PricedPixels(const PngImage& image, int board)
{
    int count = 0;
    for (int y = kBookTop; y < kBookBottom; ++y) {
        for (int x = board * kBoardWidth; x < board * kBoardWidth + kBookRight; ++x) {
            const Rgb c = image.At(x, y);
            count += Near(c, 0xFF, 0x5C, 0x5C, 6) || Near(c, 0x39, 0xE3, 0x65, 6) ? 1 : 0;
        }
    }
    return count;
}

// The test process and the programs it starts on one core, for the life of the object.
class OneCore {
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof(all_), &all_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OneCore() { sched_setaffinity(0, sizeof(all_), &all_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

    bool Pinned() const { return pinned_; }

private:
    cpu_set_t all_{};
    bool pinned_ = false;
};

// The first price of the board's sell block: empty while no snapshot has reached it.
std::string FirstAsk(const DumpNode& board)
{
    const DumpNode* sell = board.Find(".market-quotation-panel-content-left-pankou-sell");
    const DumpNode* price = sell ? sell->Find(".market-quotation-panel-content-left-pankou-price") : nullptr;
    return price ? price->Text() : std::string();
}

TEST(MainFormRestore, SixSavedBoardsAllShowTheirBooks)
{
    const RenderProgram program({0, 0});
    std::string saved;
    for (const std::string& code : kSaved) {
        saved += code + ",";
    }
    const OneCore core;
    ASSERT_TRUE(core.Pinned());
    const fs::path png = program.Work("six.png");
    const ProgramOutcome run = program.RenderKeeping({"--url", "/client/main-form.html", "--size", "1920x1200", "--png",
                                                      png.string(), "--feed", "sim", "--storage",
                                                      "SUBSCRIBE_QUOTE_LIST=" + saved, "--dump"},
                                                     png, "varselex-render-six-boards.png");
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::unique_ptr<DumpNode> dump = ReadDump(run.output);
    const std::vector<const DumpNode*> boards = dump->FindAll("market-quotation-board");
    ASSERT_EQ(boards.size(), kSaved.size());
    for (std::size_t index = 0; index < kSaved.size(); ++index) {
        SCOPED_TRACE(kSaved[index]);
        const DumpNode* top = boards[index]->Find(".market-quotation-panel-content-left-top");
        ASSERT_NE(top, nullptr);
        EXPECT_THAT(top->Text(), HasSubstr(kSaved[index]));
        EXPECT_GT(std::atof(FirstAsk(*boards[index]).c_str()), 0) << "no snapshot reached the board";
    }
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    for (int board = 0; board < kBoardsShown; ++board) {
        EXPECT_GT(PricedPixels(image, board), 100) << kSaved[static_cast<std::size_t>(board)];
    }
}

}  // namespace
}  // namespace norvane::tessel::test
