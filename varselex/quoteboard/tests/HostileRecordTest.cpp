/*
 * Feeds a quote board NaN, infinities, 32-bit extremes, oversized batches and very short time
 * texts, then reads the painted cells back through the page helper. The fixture first brings the
 * board to a normal painted state, so the tests see both what a bad value shows and what the board
 * still holds from before it. Records go in by number: 3 carries a snapshot, 4 trades and 5 an
 * order queue. Each test ends with the shared check that a normal snapshot still paints, which
 * would catch bad values kept as the last volume or previous close.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace norvane::tessel::test {
namespace {

using Snapshot = std::shared_ptr<dataservice::QXSnapShot>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What a feed that cannot be trusted may send; each record is followed by a good snapshot, which must
// paint as on a board that never saw the bad one.
class HostileRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before Load, so the setting is already in local storage when the board is
        // created.
        QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"1");
        ASSERT_TRUE(page.Load());
        page.Show(0, L"SH", L"600000");
        // Gives the board a previous close of 10.00 and a first volume at each level, which the
        // later records are compared with.
        ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    }

    // A good snapshot with a last price of its own paints every line again.
    void ExpectGoodSnapshotPaints()
    {
        const Snapshot good = MakeSnapshot();
        good->data.lastPrice = 10.30;
        // A volume other than the usual 100 makes the book differ from the one painted before, so
        // the levels are written again. As 111 is above 100, bid 1 must show a plus.
        good->data.bidVolume[0] = 111;
        ASSERT_TRUE(page.Fire(0, 3, good));
        EXPECT_EQ(page.Text(L"#newest-data", {1}), L"10.30");
        // 10.30 - 10.00 = +0.30, which a NaN or infinite previous close kept from a bad record
        // could not give.
        EXPECT_EQ(page.Text(L"#newest-data", {2}), L"+0.30");
        EXPECT_EQ(page.Colour(L"#newest-data", {1}), kRiseColour);
        EXPECT_EQ(BidLevel(page, 1).price, L"9.99");
        EXPECT_EQ(BidLevel(page, 1).volume, L"111");
        EXPECT_EQ(BidLevel(page, 1).sign, L"+");
        EXPECT_EQ(BidLevel(page, 1).priceColour, kFallColour);
        EXPECT_EQ(AskLevel(page, 1).price, L"10.01");
        EXPECT_EQ(AskLevel(page, 1).priceColour, kRiseColour);
        EXPECT_EQ(AskLevel(page, 10).price, L"10.10");
        EXPECT_EQ(page.Text(L"#positive-stock-money-volume", {1}), L"12.35亿");
        EXPECT_EQ(page.Text(L"#open-close-price", {3}), L"10.00");
    }

    QuoteBoardPage page;
};

TEST_F(HostileRecordTest, PricesAndAmountsThatAreNoNumbersShowDashes)
{
    struct Case {
        const char* name;
        // Changes a good snapshot in place, so a case differs from a normal record just in the
        // fields it sets.
        std::function<void(dataservice::QXSnapShotData&)> spoil;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"NaN bid",
         [](dataservice::QXSnapShotData& data) { data.bidPrice[0] = kNaN; },
         [this] {
             EXPECT_EQ(BidLevel(page, 1).price, L"-");
             // The two sides of a level are judged as a pair: the unreadable bid also blanks ask
             // 1, although its own price of 10.01 is fine.
             EXPECT_EQ(AskLevel(page, 1).price, L"-");
             EXPECT_EQ(BidLevel(page, 1).priceColour, kFlatColour);
         }},
        {"infinite ask",
         [](dataservice::QXSnapShotData& data) { data.askPrice[4] = -kInfinity; },
         [this] {
             EXPECT_EQ(AskLevel(page, 5).price, L"-");
             EXPECT_EQ(AskLevel(page, 5).changeColour, kFlatColour);
             // Index 4 is level 5. Level 6, at 10.01 + 5 * 0.01 = 10.06, shows that the dashes do
             // not spread to the next level.
             EXPECT_EQ(AskLevel(page, 6).price, L"10.06");
         }},
        {"NaN previous close",
         [](dataservice::QXSnapShotData& data) { data.preClosePrice = kNaN; },
         [this] {
             // Coloured against the last good previous close.
             EXPECT_EQ(page.Text(L"#newest-data", {2}), L"+0.05");
             EXPECT_EQ(page.Colour(L"#newest-data", {1}), kRiseColour);
         }},
        {"infinite previous close",
         [](dataservice::QXSnapShotData& data) { data.preClosePrice = kInfinity; },
         [this] { EXPECT_EQ(page.Text(L"#open-close-price", {3}), L"10.00"); }},
        {"NaN last price",
         [](dataservice::QXSnapShotData& data) { data.lastPrice = kNaN; },
         [this] {
             // Change and percent are worked out from the last price, so they fall back together
             // with it, in the flat colour.
             EXPECT_EQ(page.Text(L"#newest-data", {1}), L"-");
             EXPECT_EQ(page.Text(L"#newest-data", {3}), L"-");
             EXPECT_EQ(page.Colour(L"#newest-data", {2}), kFlatColour);
         }},
        {"infinite amount and range",
         [](dataservice::QXSnapShotData& data) {
             // These fields feed separate lines, so they can be spoiled together and each line
             // must still fall back on its own.
             data.amount = kInfinity;
             data.highPrice = kNaN;
             data.openPrice = kInfinity;
             data.avgAskPrice = kNaN;
             data.upperLimitPrice = kNaN;
         },
         [this] {
             EXPECT_EQ(page.Text(L"#positive-stock-money-volume", {1}), L"-");
             EXPECT_EQ(page.Text(L"#max-min-price", {1}), L"-");
             EXPECT_EQ(page.Text(L"#open-close-price", {1}), L"-");
             EXPECT_EQ(page.Text(L".avgsellvalue"), L"-");
             EXPECT_EQ(page.Colour(L".avgsellvalue"), kFlatColour);
             EXPECT_EQ(page.Text(L"#limit-price", {1}), L"-");
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new record for each case keeps the spoiled field of one out of the next.
        const Snapshot bad = MakeSnapshot();
        test.spoil(bad->data);
        ASSERT_TRUE(page.Fire(0, 3, bad));
        test.expect();
        // The cases share one board, so this also puts it back into a normal state before the next
        // bad record.
        ExpectGoodSnapshotPaints();
    }
}

TEST_F(HostileRecordTest, ExtremeVolumesAtOnePriceAreComparedInSixtyFourBits)
{
    Snapshot record = MakeSnapshot();
    // Sets the starting point: the volume painted last at 9.99 is now -2147483648.
    record->data.bidVolume[0] = std::numeric_limits<std::int32_t>::min();
    ASSERT_TRUE(page.Fire(0, 3, record));
    record = MakeSnapshot();
    record->data.bidVolume[0] = std::numeric_limits<std::int32_t>::max();
    ASSERT_TRUE(page.Fire(0, 3, record));
    EXPECT_EQ(BidLevel(page, 1).sign, L"+");
    // 2147483647 - (-2147483648) = 4294967295, which does not fit a signed 32-bit integer.
    EXPECT_EQ(BidLevel(page, 1).amount, L"4294967295");
    EXPECT_EQ(BidLevel(page, 1).changeColour, kRiseColour);
    record = MakeSnapshot();
    record->data.bidVolume[0] = std::numeric_limits<std::int32_t>::min();
    ASSERT_TRUE(page.Fire(0, 3, record));
    EXPECT_EQ(BidLevel(page, 1).sign, L"-");
    // The fall is as large as the rise; the sign cell carries the minus and the amount stays
    // positive.
    EXPECT_EQ(BidLevel(page, 1).amount, L"4294967295");
    ExpectGoodSnapshotPaints();
}

TEST_F(HostileRecordTest, HugeBatchesAndQueuesEndInTheCapAndShortTimesShowWhole)
{
    auto batch = std::make_shared<dataservice::QXStepTradeQueue>();
    std::strncpy(batch->key.exchange, "SH", sizeof(batch->key.exchange) - 1);
    std::strncpy(batch->key.code, "600000", sizeof(batch->key.code) - 1);
    for (int index = 0; index < 100000; ++index) {
        // The minute moves on after 6000 trades, so index 99999 gives 30 + 16 = 46. The volume is
        // the index, which tells later which trade a row shows.
        batch->trades.push_back(TradeData(L"09:" + std::to_wstring(30 + index / 6000 % 30) + L":00", 10.01, index));
    }
    ASSERT_TRUE(page.Fire(0, 4, batch));
    // The trades are taken out of the record on delivery, so the batch cannot be used again below.
    EXPECT_TRUE(batch->trades.empty());
    std::vector<std::vector<std::wstring>> rows = page.Rows(kTradeList);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows.back().at(2), L"99999");
    // The newest 40 trades stay, oldest first: 99999 - 39 = 99960.
    EXPECT_EQ(rows.front().at(2), L"99960");
    EXPECT_EQ(rows.front().at(0), L"09:46:00");
    // Minute 46 starts at index 96000, so all 40 rows fall into it: the first shows the whole
    // time, the last just its seconds.
    EXPECT_EQ(rows.back().at(0), L":00");

    auto queue = std::make_shared<dataservice::QXOrderQueue>();
    std::strncpy(queue->key.exchange, "SH", sizeof(queue->key.exchange) - 1);
    std::strncpy(queue->key.code, "600000", sizeof(queue->key.code) - 1);
    for (int index = 0; index < 10000; ++index) {
        dataservice::OrderQueueEntry entry;
        // Even indexes go to side 1 and odd ones to side 2, so their last entries are 9998 and
        // 9999.
        entry.side = 1 + index % 2;
        entry.price = 10 + index * 0.001;
        entry.orderCount = index;
        for (int order = 0; order < 50; ++order) {
            entry.orders[order] = index % 2 == 0 ? std::numeric_limits<std::int32_t>::max() : -order;
        }
        queue->data.entries.push_back(entry);
    }
    ASSERT_TRUE(page.Fire(0, 5, queue));
    // The last entry of a side is the one shown, with side 1 on the right and side 2 on the left.
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-right-top", {2}), L"9998");
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-left-top", {2}), L"9999");
    // 2147483647 / 10000 = 214748.3647, shown here with one decimal.
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-right-queue", {0}), L"214748.4万");
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-left-queue", {3}), L"-3");

    // These texts have no hour and minute to leave out, so they show as they came, the empty one
    // included.
    for (const wchar_t* time : {L"9", L"", L"93"}) {
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(time, 10.01, 100)));
        EXPECT_EQ(page.Rows(kTradeList).back().at(0), time);
    }
    ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:31:01", 10.01, 100)));
    EXPECT_EQ(page.Rows(kTradeList).back().at(0), L"09:31:01");
    ExpectGoodSnapshotPaints();
}

}  // namespace
}  // namespace norvane::tessel::test
