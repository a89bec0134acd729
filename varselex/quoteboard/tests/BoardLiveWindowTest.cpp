// The one-board page in a real X window on the simulated exchange running in real time, through the
// program's market backend inside the process: once the step-trade list holds its cap and trades kept
// coming, the window draws its rows in time order, the row with the whole time at the top.

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tools/common/PageInput.h"
#include "tools/common/PageToolSupport.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/RenderTool.h"
#include "tools/common/SimulatedFeed.h"
#include "varselex/testing/QuotePorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The list's cap with the order-queue block hidden.
constexpr int kCap = 40;
// How far the top row's time moves on after the list is full: every trade since then recycled a row.
constexpr int kSecondsAfterCap = 8;
constexpr auto kPoll = std::chrono::milliseconds(250);
constexpr auto kLimit = std::chrono::seconds(150);

// A step-trade row as the last frame placed it.
struct DrawnRow {
    Rect box;
    // The row's whole time and the time it shows.
    std::wstring time;
    std::wstring shown;

    bool operator==(const DrawnRow&) const = default;
};

// The rows of the board's list in document order with their boxes and times, and the box of the first
// row's time cell; empty while a change waits for its frame. Window thread only.
struct DrawnList {
    std::vector<DrawnRow> rows;
    Rect timeCell;

    bool operator==(const DrawnList&) const = default;
};

DrawnList ReadList(const ObjectLocalPtr<dom::Document>& document)
{
    constexpr std::uint64_t kPending = dom::NodeState::StyleDirty | dom::NodeState::ChildStyleDirty |
                                       dom::NodeState::LayoutDirty | dom::NodeState::ChildLayoutDirty;
    DrawnList list;
    const ObjectLocalPtr<dom::Node> found =
        document ? tools::FindElement(document, L".market-quotation-panel-content-right-list") : nullptr;
    if (!found || document->GetRenderState().Has(kPending)) {
        return list;
    }
    const Query rows = Query(found).Children();
    for (int index = 0; index < rows.GetLength(); ++index) {
        const Query time = rows.Eq(index).Children().Eq(0);
        list.rows.push_back(DrawnRow{rows.Eq(index).OffsetRect(), time.Attr(L"TimeStamp"), time.Text()});
        if (index == 0) {
            list.timeCell = time.OffsetRect();
        }
    }
    return list;
}

// The pixels of each row's time cell, top row first, that are not the commonest colour of the cells.
std::vector<int> TimeInk(const PngImage& image, const std::vector<DrawnRow>& drawn, const Rect& cell)
{
    std::map<int, int> colours;
    const auto key = [](Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; };
    const int left = static_cast<int>(cell.left);
    const int right = static_cast<int>(cell.right);
    for (const DrawnRow& row : drawn) {
        for (int y = static_cast<int>(row.box.top); y < static_cast<int>(row.box.bottom); ++y) {
            for (int x = left; x < right; ++x) {
                ++colours[key(image.At(x, y))];
            }
        }
    }
    const int background =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    std::vector<int> ink;
    for (const DrawnRow& row : drawn) {
        int count = 0;
        for (int y = static_cast<int>(row.box.top); y < static_cast<int>(row.box.bottom); ++y) {
            for (int x = left; x < right; ++x) {
                count += key(image.At(x, y)) == background ? 0 : 1;
            }
        }
        ink.push_back(count);
    }
    return ink;
}

// The seconds of the day of an HH:MM:SS time; -1 for any other text.
int Seconds(const std::wstring& time)
{
    if (time.size() != 8 || time[2] != L':' || time[5] != L':') {
        return -1;
    }
    return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 + std::stoi(time.substr(6, 2));
}

TEST(BoardLiveWindowTest, AFullStepTradeListIsDrawnInTimeOrderWhileTradesKeepComing)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    // Beside the test program, so that the picture can be looked at afterwards.
    const fs::path png = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "quoteboard-drawn" / "live-window.png";
    fs::create_directories(png.parent_path());
    TempProgramFolder program;
    UseQuotePorts(program, {0, 0});
    fs::copy(QUOTEBOARD_FIXTURE, program.Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    DrawnList drawn;
    int waitedAfterCap = -1;
    const int code = tools::RunProgramPageTool("BoardLiveWindowTest", program.Resources(), [&] {
        tools::SimulatedFeed feed(7, false);
        dataservice::GetDataService()->SetLocalStorageItem(L"DisplayTransactionByTransaction", L"1");
        tools::RenderArguments arguments;
        arguments.root = program.Resources();
        arguments.url = L"/pages/one-board.html";
        arguments.width = 400;
        arguments.height = 600;
        arguments.png = png.parent_path() / "live-window-start.png";
        arguments.window = true;
        tools::RenderSteps steps;
        steps.afterLoad = [&](tools::RenderedPage& page, std::string& error) {
            const bool answered = tools::RunOnWindow(page.window, [&] {
                const ObjectLocalPtr<dom::Node> board = tools::FindElement(page.document(), L"#board-0");
                if (auto* element = dynamic_cast<dom::Element*>(board.Get())) {
                    element->SetAttribute(L"param-market", L"SH");
                    element->SetAttribute(L"param-key", L"600000SH");
                }
            });
            return answered && feed.Settle(error) && tools::SettleWindow(page.window);
        };
        // Until the top row's time moved on after the list was full, then a picture of rows that did
        // not change while it was taken.
        steps.afterCapture = [&](tools::RenderedPage& page, std::string& error) {
            int fullAt = -1;
            for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kLimit;
                 std::this_thread::sleep_for(kPoll)) {
                DrawnList before;
                DrawnList after;
                if (!tools::RunOnWindow(page.window, [&] { before = ReadList(page.document()); })) {
                    error = "the window did not answer in time";
                    return false;
                }
                if (static_cast<int>(before.rows.size()) < kCap) {
                    continue;
                }
                const int top = Seconds(before.rows.front().time);
                fullAt = fullAt < 0 ? top : fullAt;
                if (top - fullAt < kSecondsAfterCap) {
                    continue;
                }
                if (!page.writePng(png, error) ||
                    !tools::RunOnWindow(page.window, [&] { after = ReadList(page.document()); })) {
                    return false;
                }
                if (before == after) {
                    drawn = before;
                    waitedAfterCap = top - fullAt;
                    return true;
                }
            }
            error = "the step-trade list did not fill and move on in time";
            return false;
        };
        return tools::RenderPage("BoardLiveWindowTest", arguments, steps) ? 0 : 1;
    });
    ASSERT_EQ(code, 0);
    ASSERT_EQ(static_cast<int>(drawn.rows.size()), kCap);
    EXPECT_GE(waitedAfterCap, kSecondsAfterCap);

    // Top to bottom as drawn: the rows one below the other, their times never going back, and the top
    // row showing its whole time.
    std::vector<DrawnRow> byTop = drawn.rows;
    std::stable_sort(byTop.begin(), byTop.end(), [](const DrawnRow& a, const DrawnRow& b) { return a.box.top < b.box.top; });
    for (std::size_t row = 1; row < byTop.size(); ++row) {
        SCOPED_TRACE("drawn row " + std::to_string(row));
        EXPECT_EQ(byTop[row].box.top, byTop[row - 1].box.bottom);
        EXPECT_GE(Seconds(byTop[row].time), Seconds(byTop[row - 1].time))
            << Utility::ConvertString(byTop[row - 1].time) << " above " << Utility::ConvertString(byTop[row].time);
    }
    EXPECT_EQ(byTop.front().shown, byTop.front().time);
    EXPECT_EQ(Utility::ConvertString(byTop.front().shown).size(), 8u);

    // In the window's pixels, the top row's time, eight characters, holds more ink than the seconds
    // most rows show.
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    std::vector<int> ink = TimeInk(image, byTop, drawn.timeCell);
    const int top = ink.front();
    std::nth_element(ink.begin(), ink.begin() + static_cast<std::ptrdiff_t>(ink.size() / 2), ink.end());
    const int median = ink[ink.size() / 2];
    EXPECT_GT(median, 0);
    EXPECT_GT(top, 2 * median) << "top row " << top << " against the median " << median;
}

}  // namespace
}  // namespace norvane::tessel::test
