// The board on the program's market backend and the simulated exchange inside the process: after a flood
// of pushed books, faster than the board's refresh period, the board shows the last one pushed.

#include "BoardPage.h"
#include "dataservice/service/DataService.h"
#include "tools/common/ProgramPageTool.h"
#include "varselex/testing/QuotePorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace norvane::quoteboard_bench {
namespace {

TEST(BoardFloodTest, AfterAFloodOfBooksTheBoardShowsTheLastPushed)
{
    tessel::test::TempProgramFolder program;
    tessel::test::UseQuotePorts(program, {0, 0});
    std::filesystem::copy(QUOTEBOARD_FIXTURE, program.Resources(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    constexpr int kPushes = 5000;
    std::wstring shown;
    const int code = tools::RunProgramPageTool("BoardFloodTest", program.Resources(), [&] {
        tools::SimulatedFeed feed(1, true);
        tessel::dataservice::GetDataService()->SetLocalStorageItem(L"RefreshSnapshotFrequencySH", L"1");
        BoardWindow page(L"/pages/one-board.html", 1000, 700);
        std::string error;
        if (!page.Show(0, "SH", "600000", "") || !feed.Settle(error) || !tools::SettleWindow(page.Window())) {
            ADD_FAILURE() << "the board does not show 600000 SH " << error;
            return 1;
        }
        const auto server = tolm::sim::embeddedServer();
        std::mt19937 random(3);
        for (int push = 1; push <= kPushes; ++push) {
            server->push("SH", "600000", pricor::kTypeDepthData, {DepthRecord(10.0, 0.01, push, random)});
        }
        if (!feed.Settle(error)) {
            ADD_FAILURE() << error;
            return 1;
        }
        const std::wstring last = std::to_wstring(kPushes);
        const std::optional<FrameEnd> frame =
            page.frames.WaitFor(0, [&](const FrameEnd& end) { return !end.volumes.empty() && end.volumes[0] == last; });
        // The last frame drawn, once the window has settled, still shows it.
        tools::SettleWindow(page.Window());
        const std::size_t frames = page.frames.Count();
        shown = page.frames.WaitFor(frames - 1, [](const FrameEnd&) { return true; })->volumes.at(0);
        return frame ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, std::to_wstring(kPushes));
}

}  // namespace
}  // namespace norvane::quoteboard_bench
