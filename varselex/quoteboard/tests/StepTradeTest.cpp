/*
 * Fires market records at a quote board and checks what its trade list and order-queue blocks then
 * show. The fixture brings up one board on SH 600000 first, because a record reaches the handler
 * that this board registered under its uuid. Kind 4 carries trades, one at a time or as a batch,
 * and kind 5 carries order queues. Each test then reads rendered texts, colours and lengths back
 * from the page, so it checks the output and not the board's internal state.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Queue = std::shared_ptr<dataservice::QXStepTradeQueue>;

// Builds a batch for the instrument the fixture shows. The copies into the key stop one character
// short of each array, which leaves its last character as the new record had it.
Queue MakeQueue(const std::vector<dataservice::QXStepTradeData>& trades)
{
    auto queue = std::make_shared<dataservice::QXStepTradeQueue>();
    std::strncpy(queue->key.exchange, "SH", sizeof(queue->key.exchange) - 1);
    std::strncpy(queue->key.code, "600000", sizeof(queue->key.code) - 1);
    queue->trades.assign(trades.begin(), trades.end());
    return queue;
}

// HH:MM:SS of a second of the day.
std::wstring TimeOf(int second)
{
    // Sixteen characters hold the eight of the text and its terminating zero. Second 34241, for
    // example, gives 34241 / 3600 = 9, 570 % 60 = 30 and 34241 % 60 = 41, so "09:30:41".
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return text;
}

// 09:30:00 as a second of the day, 34200; the loops add their counter to it to get one trade per
// second.
constexpr int kOpening = 9 * 3600 + 30 * 60;

class StepTradeTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a board that
    // did not load.
    void SetUp() override
    {
        QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"1");
        ASSERT_TRUE(page.Load());
        page.Show(0, L"SH", L"600000");
    }

    void Trade(const std::wstring& time, std::int64_t volume = 100, double price = 10.01, std::int16_t direction = 1)
    {
        // The assertion returns from this helper alone; the test that called it goes on, already
        // marked as failed.
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(time, price, volume, direction)));
    }
    // The times shown, top row first.
    std::vector<std::wstring> Times()
    {
        std::vector<std::wstring> times;
        for (const std::vector<std::wstring>& row : page.Rows(kTradeList)) {
            // A row without cells makes at() throw, which fails the test instead of reading past
            // the end.
            times.push_back(row.at(0));
        }
        return times;
    }
    // Turns the large-trade filter on at the threshold text.
    void FilterAt(const std::wstring& value)
    {
        page.OnBoard(0, [&](Query board) { board.Find(L".market-quotation-panel-content-right-input").Attr(L"value", value); });
        page.harness.harness().DrawFrame();
        ASSERT_TRUE(page.harness.Click(L".market-quotation-panel-content-right-filter-checkbox"));
        // Confirms that the click turned the filter on and not off, so the checkbox must be
        // unselected when this helper is called.
        ASSERT_TRUE(page.HasClass(L".market-quotation-panel-content-right-filter-checkbox", L"filter-checkbox-select"));
    }

    QuoteBoardPage page;
};

TEST_F(StepTradeTest, TradesOfOneMinuteShowTheirSecondsAndTheTopRowItsWholeTime)
{
    Trade(L"09:30:01");
    Trade(L"09:30:05", 200, 9.99, 2);
    Trade(L"09:31:00", 300, 10.00, 0);
    // A row shortens its time when the row above is of the same minute; 09:31:00 starts a new
    // minute and is written in full.
    EXPECT_EQ(Times(), (std::vector<std::wstring>{L"09:30:01", L":05", L"09:31:00"}));
    const std::vector<std::vector<std::wstring>> rows = page.Rows(kTradeList);
    EXPECT_EQ(rows[0][1], L"10.01");
    EXPECT_EQ(rows[0][2], L"100");
    // The child indexes are row, then cell: 0 is the time, 1 the price, 2 the volume.
    EXPECT_EQ(page.Colour(kTradeList, {0, 1}), kRiseColour);
    EXPECT_EQ(page.Colour(kTradeList, {0, 2}), kRiseColour);
    EXPECT_EQ(page.Colour(kTradeList, {1, 1}), kFallColour);
    EXPECT_EQ(page.Colour(kTradeList, {1, 2}), kFallColour);
    EXPECT_EQ(page.Colour(kTradeList, {2, 1}), kFlatColour);
    EXPECT_EQ(page.Colour(kTradeList, {2, 2}), kFlatColour);
    EXPECT_EQ(page.Colour(kTradeList, {0, 0}), kGreyColour);
    // A large order takes the large-order colour of its side.
    Trade(L"09:31:00", 500, 10.01, 1);
    Trade(L"09:31:01", 600, 10.01, 2);
    EXPECT_EQ(page.Colour(kTradeList, {3, 2}), "#AA46AA");
    EXPECT_EQ(page.Colour(kTradeList, {4, 2}), "#00876E");
    EXPECT_EQ(Times().back(), L":01");
    // A trade in the very second of the row above still shows its seconds; the cell is not left
    // blank.
    EXPECT_EQ(Times()[3], L":00");
}

// Hidden, the order-queue block leaves room for 40 rows of 2.5 %; shown, for 25 of 4.0 %. Trimming
// keeps the newest rows and gives the top one its whole time.
TEST_F(StepTradeTest, TheListHoldsFortyRowsWithoutTheQueuesAndTwentyFiveWithThem)
{
    // One trade more than the list holds: 09:30:00 drops out, and 09:30:01 moves to the top and
    // gets its hour and minute back.
    for (int second = 0; second < 41; ++second) {
        Trade(TimeOf(kOpening + second));
    }
    std::vector<std::wstring> times = Times();
    ASSERT_EQ(times.size(), 40u);
    EXPECT_EQ(times.front(), L"09:30:01");
    EXPECT_EQ(times[1], L":02");
    EXPECT_EQ(times.back(), L":40");
    EXPECT_EQ(page.Length(kTradeRow, cssom::CssPropertyName::Height), "2.5%");

    // Shows the order-queue block. The trade fired next brings the times to :01 up to :41, of
    // which the newest 25 are :17 to :41.
    page.Call(0, L"/subscribe-type-checkbox-order-list/change", L"true");
    Trade(TimeOf(kOpening + 41));
    times = Times();
    ASSERT_EQ(times.size(), 25u);
    EXPECT_EQ(times.front(), L"09:30:17");
    EXPECT_EQ(times.back(), L":41");
    EXPECT_EQ(page.Length(kTradeRow, cssom::CssPropertyName::Height), "4%");
}

TEST_F(StepTradeTest, TheFilterHidesTradesBelowItsThresholdAndCapsLongTexts)
{
    FilterAt(L"500");
    Trade(L"09:30:01", 499);
    Trade(L"09:30:02", 500);
    // The threshold is inclusive: 499 stays out and 500 is shown.
    EXPECT_EQ(Times(), std::vector<std::wstring>{L"09:30:02"});
    EXPECT_EQ(page.Rows(kTradeList)[0][2], L"500");

    // Clears the row of the first half, which Times() would otherwise return as well.
    page.OnBoard(0, [](Query board) { board.Find(kTradeList).Empty(); });
    // Puts the checkbox back to unselected, since FilterAt expects its click to select it.
    page.OnBoard(0, [](Query board) { board.Find(L".market-quotation-panel-content-right-filter-checkbox").Text(L"").RemoveClass(L"filter-checkbox-select"); });
    FilterAt(L"1234567890");
    Trade(L"09:30:03", 99999999);
    Trade(L"09:30:04", 100000000);
    // Taken at face value, 1234567890 would hide both trades. That the second one shows puts the
    // threshold in force above 99999999 and at most at 100000000.
    EXPECT_EQ(Times(), std::vector<std::wstring>{L"09:30:04"});
}

TEST_F(StepTradeTest, ABatchAtTheCapRecyclesTheOldestRowsAndIsLeftEmpty)
{
    for (int second = 0; second < 40; ++second) {
        Trade(TimeOf(kOpening + second));
    }
    // Three trades for a full list push out the three oldest rows, :00 to :02. The last trade also
    // crosses into a new minute.
    const Queue batch = MakeQueue({TradeData(L"09:30:40", 10.02, 1), TradeData(L"09:30:41", 10.03, 2),
                                   TradeData(L"09:31:00", 10.04, 3)});
    ASSERT_TRUE(page.Fire(0, 4, batch));
    // The handler takes the trades out of the very record that was fired, which the test still
    // shares.
    EXPECT_TRUE(batch->trades.empty());
    const std::vector<std::vector<std::wstring>> rows = page.Rows(kTradeList);
    ASSERT_EQ(rows.size(), 40u);
    // The top row, a single trade's, shows its whole time; the batch goes on from the last single trade.
    EXPECT_EQ(rows.front()[0], L"09:30:03");
    // Rows :03 to :39 are 37 in number, so the last single trade sits at index 36 and the batch
    // fills 37 to 39.
    EXPECT_EQ(rows[36][0], L":39");
    EXPECT_EQ(rows[37], (std::vector<std::wstring>{L":40", L"10.02", L"1"}));
    EXPECT_EQ(rows[38][0], L":41");
    EXPECT_EQ(rows[39][0], L"09:31:00");
}

TEST_F(StepTradeTest, ABatchOnAnEmptyListStartsWithTheWholeTimeAndFiltersItsTrades)
{
    FilterAt(L"100");
    const Queue batch = MakeQueue({TradeData(L"09:30:01", 10.01, 50), TradeData(L"09:30:02", 10.01, 100),
                                   TradeData(L"09:30:03", 10.01, 99), TradeData(L"09:30:04", 10.01, 150)});
    ASSERT_TRUE(page.Fire(0, 4, batch));
    EXPECT_TRUE(batch->trades.empty());
    // The whole time goes to the first row shown, not to the first trade received: 09:30:01 with
    // volume 50 is filtered out before it.
    EXPECT_EQ(Times(), (std::vector<std::wstring>{L"09:30:02", L":04"}));
}

TEST_F(StepTradeTest, OrderQueuesFillBothBlocksAndAnEmptyRecordChangesNothing)
{
    page.Call(0, L"/subscribe-type-checkbox-order-list/change", L"true");
    auto queue = std::make_shared<dataservice::QXOrderQueue>();
    std::strncpy(queue->key.exchange, "SH", sizeof(queue->key.exchange) - 1);
    std::strncpy(queue->key.code, "600000", sizeof(queue->key.code) - 1);
    // Side 1 is expected in the right block and side 2 in the left. Side 3 belongs to neither, and
    // nothing of it may show up in them.
    dataservice::OrderQueueEntry bid;
    bid.side = 1;
    bid.price = 9.99;
    bid.orderCount = 10000;
    bid.orders[0] = 12345;
    bid.orders[1] = 0;
    bid.orders[2] = 9999;
    // The last of the fifty cells, to catch a loop that stops early.
    bid.orders[49] = 7;
    dataservice::OrderQueueEntry ask;
    ask.side = 2;
    ask.price = 10.01;
    ask.orderCount = 9999;
    ask.orders[0] = 300;
    dataservice::OrderQueueEntry other;
    other.side = 3;
    other.price = 1;
    queue->data.entries = {bid, ask, other};
    // A planted text: its disappearance shows that the record cleared the cell, and its survival
    // further down shows that an empty record left it alone.
    page.OnBoard(0, [](Query board) { board.Find(L".market-quotation-panel-bottom-queue-number").Text(L"12"); });
    ASSERT_TRUE(page.Fire(0, 5, queue));

    const wchar_t* right = L".market-quotation-panel-bottom-right-top";
    EXPECT_EQ(page.Text(right, {1}), L"9.99");
    // The colour goes with the side, not with the price: the lower bid has the rise colour, the
    // higher ask the fall colour.
    EXPECT_EQ(page.Colour(right, {1}), kRiseColour);
    // From 10000 on, counts are shown in units of 万 with two decimals; 9999 stays a plain number.
    EXPECT_EQ(page.Text(right, {2}), L"1.00万");
    EXPECT_EQ(page.Text(right, {3}), L"前50笔");
    const wchar_t* bidCells = L".market-quotation-panel-bottom-right-queue";
    // Order volumes get one decimal, so 12345 becomes 1.2万, and a volume of 0 leaves its cell
    // blank.
    EXPECT_EQ(page.Text(bidCells, {0}), L"1.2万");
    EXPECT_EQ(page.Text(bidCells, {1}), L"");
    EXPECT_EQ(page.Text(bidCells, {2}), L"9999");
    EXPECT_EQ(page.Text(bidCells, {49}), L"7");
    const wchar_t* left = L".market-quotation-panel-bottom-left-top";
    EXPECT_EQ(page.Text(left, {1}), L"10.01");
    EXPECT_EQ(page.Colour(left, {1}), kFallColour);
    EXPECT_EQ(page.Text(left, {2}), L"9999");
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-left-queue", {0}), L"300");
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-queue-number"), L"");

    page.OnBoard(0, [](Query board) { board.Find(L".market-quotation-panel-bottom-queue-number").Text(L"12"); });
    queue->data.entries.clear();
    // Fire still returns true, so the handler was reached; it is the lack of entries that keeps
    // the earlier display.
    ASSERT_TRUE(page.Fire(0, 5, queue));
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-queue-number"), L"12");
    EXPECT_EQ(page.Text(right, {1}), L"9.99");
}

}  // namespace
}  // namespace norvane::tessel::test
