/*
 * Fires snapshots at quote boards and compares the painted cells with worked-out texts and
 * colours: the ten levels per side, the newest price, the range and limit lines, and the bond
 * line. A board remembers the volumes it painted and the previous close, so the order of snapshots
 * within a test matters and many expectations rest on the step before. The fixture shows one
 * stock; tests that need boards without a past or several at once build their own page. The bond
 * tests add a list of bonds, loaded before the page, and collect the last-price events that reach
 * the body.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/HeadMenu.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondTable.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {
namespace {

using Snapshot = std::shared_ptr<dataservice::QXSnapShot>;

// One board on SH 600000 (two price decimals), connected and subscribed.
class OrderBookTest : public ::testing::Test {
protected:
    // Nothing is painted yet when a test begins: the first snapshot a test fires is the first one
    // its board sees.
    void SetUp() override
    {
        ASSERT_TRUE(page.Load());
        page.Show(0, L"SH", L"600000");
    }

    // A failed assertion ends this helper but not the test that called it, so the checks after it
    // still run and may fail as well.
    void Paint(const Snapshot& snapshot) { ASSERT_TRUE(page.Fire(0, 3, snapshot)); }

    QuoteBoardPage page;
};

TEST_F(OrderBookTest, TheFirstSnapshotMarksEveryLevelNewAndColoursPricesAgainstThePreviousClose)
{
    Paint(MakeSnapshot());
    // With nothing remembered, the whole volume of 100 counts as a rise. The price colour is a
    // separate matter: 9.99 is below the previous close of 10.00, so it has the fall colour beside
    // a change in the rise colour.
    const LevelView bid1 = BidLevel(page, 1);
    EXPECT_EQ(bid1.price, L"9.99");
    EXPECT_EQ(bid1.volume, L"100");
    EXPECT_EQ(bid1.sign, L"+");
    EXPECT_EQ(bid1.amount, L"100");
    EXPECT_EQ(bid1.priceColour, kFallColour);
    EXPECT_EQ(bid1.changeColour, kRiseColour);
    const LevelView ask1 = AskLevel(page, 1);
    EXPECT_EQ(ask1.price, L"10.01");
    EXPECT_EQ(ask1.priceColour, kRiseColour);
    // The asks climb from 10.01 by 0.01 a level, so level 10 is 10.01 + 9 * 0.01 = 10.10 with a
    // volume of 10 * 100.
    EXPECT_EQ(AskLevel(page, 10).price, L"10.10");
    EXPECT_EQ(AskLevel(page, 10).volume, L"1000");
    // The labels stay as the template has them.
    EXPECT_EQ(page.Text(kSellBlock, {9, 0}), L"卖一");
    EXPECT_EQ(page.Text(kBuyBlock, {0, 0}), L"买一");
    EXPECT_EQ(page.Text(kTimeLabel), L"09:30:05");
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {0}), L"SH600000");
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {1}), L"浦发银行");
}

// Bid level 3 at one price, volume by volume: the change against the volume painted last there.
TEST_F(OrderBookTest, TheChangeCellShowsTheVolumeChangeAtTheSamePrice)
{
    // The steps run on one board and build on each other: 500 is new, 800 - 500 = 300 is a rise,
    // and 500 - 800 is a fall of 300. They cannot be reordered or run alone without new expected
    // values.
    struct Step {
        std::int32_t volume;
        const wchar_t* sign;
        const wchar_t* amount;
        const char* colour;
    } const steps[] = {
        {500, L"+", L"500", kRiseColour},
        {800, L"+", L"300", kRiseColour},
        {500, L"-", L"300", kFallColour},
        // Emptied, the colour stays from the step before.
        {0, L"", L"", kFallColour},
        {21473000, L"+", L"21473000", kRiseColour},
        // A rise to this volume shows nothing, the colour stays.
        {21473638, L"", L"", kRiseColour},
    };
    for (const Step& step : steps) {
        const Snapshot snapshot = MakeSnapshot();
        // Index 2 is level 3. The other levels stay at their usual volumes, so this is the one
        // level that moves.
        snapshot->data.bidVolume[2] = step.volume;
        Paint(snapshot);
        const LevelView bid3 = BidLevel(page, 3);
        EXPECT_EQ(bid3.sign, step.sign) << step.volume;
        EXPECT_EQ(bid3.amount, step.amount) << step.volume;
        EXPECT_EQ(bid3.changeColour, step.colour) << step.volume;
        // A volume of 0 leaves its cell empty instead of showing the digit.
        EXPECT_EQ(bid3.volume, step.volume == 0 ? L"" : std::to_wstring(step.volume));
    }
    // A new price at level 3 is new: its whole volume.
    const Snapshot moved = MakeSnapshot();
    // The usual price here is 9.97. Volumes are remembered by price and not by level, so at 9.50
    // there is nothing to compare with and the change is +700, not a fall from 21473638.
    moved->data.bidPrice[2] = 9.5;
    moved->data.bidVolume[2] = 700;
    Paint(moved);
    const LevelView bid3 = BidLevel(page, 3);
    EXPECT_EQ(bid3.price, L"9.50");
    EXPECT_EQ(bid3.sign, L"+");
    EXPECT_EQ(bid3.amount, L"700");
    EXPECT_EQ(bid3.changeColour, kRiseColour);
}

TEST_F(OrderBookTest, InvalidLevelsShowDashesInTheFlatColourAndZeroPricesAGreyDash)
{
    // The largest double and the smallest positive normal one both stand for a price that is not
    // there. The second is above 0, so a plain test for zero would let it through.
    for (const double invalid : {DBL_MAX, 2.2250738585072014e-308}) {
        const Snapshot snapshot = MakeSnapshot();
        snapshot->data.bidPrice[3] = invalid;
        // A price of 0 is a different case from an invalid one: the level is empty, so just the
        // price cell has a dash, in grey, and the other cells are blank.
        snapshot->data.askPrice[9] = 0;
        snapshot->data.askVolume[9] = 0;
        Paint(snapshot);
        // Just the bid price of level 4 was spoiled, yet both sides of the level must show dashes.
        for (const LevelView& level : {BidLevel(page, 4), AskLevel(page, 4)}) {
            EXPECT_EQ(level.price, L"-") << invalid;
            EXPECT_EQ(level.volume, L"-");
            EXPECT_EQ(level.sign, L"-");
            EXPECT_EQ(level.priceColour, kFlatColour);
            EXPECT_EQ(level.changeColour, kFlatColour);
        }
        const LevelView empty = AskLevel(page, 10);
        EXPECT_EQ(empty.price, L"-");
        EXPECT_EQ(empty.priceColour, kGreyColour);
        EXPECT_EQ(empty.volume, L"");
        EXPECT_EQ(empty.sign, L"");
        EXPECT_EQ(empty.amount, L"");
        // Level 5 at 9.99 - 4 * 0.01 = 9.95 shows that the level below is still painted.
        EXPECT_EQ(BidLevel(page, 5).price, L"9.95");
    }
}

TEST_F(OrderBookTest, AnUnchangedBookLeavesTheCellsAloneAndTheRestIsPaintedAgain)
{
    Paint(MakeSnapshot());
    // Writes a marker over the price of bid 1. It survives as long as the board does not write its
    // levels again, which makes a skipped repaint visible.
    page.OnBoard(0, [](Query board) { board.Find(kBuyBlock).Children().Eq(0).Children().Eq(1).Text(L"untouched"); });
    const Snapshot later = MakeSnapshot();
    later->data.lastPrice = 10.20;
    // The timestamp is in milliseconds, so 3000 moves the time label from 09:30:05 to 09:30:08.
    later->data.timestamp += 3000;
    Paint(later);
    EXPECT_EQ(BidLevel(page, 1).price, L"untouched");
    EXPECT_EQ(page.Text(L"#newest-data", {1}), L"10.20");
    EXPECT_EQ(page.Text(kTimeLabel), L"09:30:08");

    // One volume going from 1000 to 1001 at level 10 is enough to write the whole book again: the
    // marker at bid 1 is replaced, and level 10 shows +1.
    later->data.bidVolume[9] = 1001;
    Paint(later);
    EXPECT_EQ(BidLevel(page, 1).price, L"9.99");
    EXPECT_EQ(BidLevel(page, 10).sign, L"+");
    EXPECT_EQ(BidLevel(page, 10).amount, L"1");
}

// Each case on a board of its own, which has never seen a previous close.
TEST(QuoteBoardNewestLine, ShowsChangeAndPercentAgainstThePreviousClose)
{
    // The change is last minus previous close and the percent is that change over the previous
    // close: 10.50 - 10.00 = 0.50, or 5.00%. Price and change use the decimals of the instrument,
    // three for 510300, while the percent keeps two. A previous close of 0 leaves nothing to
    // compare with, so both show a dash in the flat colour. No change still carries a plus sign.
    struct Case {
        const char* market;
        const char* code;
        double last;
        double previousClose;
        std::vector<std::wstring> texts;
        const char* colour;
    } const cases[] = {
        {"SH", "600000", 10.00, 10.00, {L"10.00", L"+0.00", L"+0.00%"}, kFlatColour},
        {"SH", "510300", 10.00, 10.00, {L"10.000", L"+0.000", L"+0.00%"}, kFlatColour},
        {"SH", "600000", 10.50, 10.00, {L"10.50", L"+0.50", L"+5.00%"}, kRiseColour},
        {"SH", "600000", 9.50, 10.00, {L"9.50", L"-0.50", L"-5.00%"}, kFallColour},
        {"SZ", "000001", 9.876, 0, {L"9.88", L"-", L"-"}, kFlatColour},
    };
    const int count = static_cast<int>(std::size(cases));
    // The page is wide because the boards stand side by side in one row.
    QuoteBoardPage page(false, 2600, 700);
    ASSERT_TRUE(page.Load(count));
    for (int board = 0; board < count; ++board) {
        const Case& test = cases[board];
        page.Show(board, Utility::ConvertString(std::string(test.market)), Utility::ConvertString(std::string(test.code)));
        const Snapshot snapshot = MakeSnapshot(test.market, test.code);
        snapshot->data.lastPrice = test.last;
        snapshot->data.preClosePrice = test.previousClose;
        ASSERT_TRUE(page.Fire(board, 3, snapshot));
        EXPECT_EQ((std::vector<std::wstring>{page.Text(L"#newest-data", {1}, board), page.Text(L"#newest-data", {2}, board),
                                             page.Text(L"#newest-data", {3}, board)}),
                  test.texts)
            << test.code << " " << test.last;
        EXPECT_EQ(page.Colour(L"#newest-data", {1}, board), test.colour) << test.code << " " << test.last;
        EXPECT_EQ(page.Colour(L"#newest-data", {3}, board), test.colour);
    }
}

TEST_F(OrderBookTest, TheLimitRangeAndOpeningLinesFollowTheirRules)
{
    Snapshot snapshot = MakeSnapshot();
    snapshot->data.upperLimitPrice = 100000;
    // A lower limit of 0 blanks both limit cells, although the upper limit has a value.
    snapshot->data.lowerLimitPrice = 0;
    Paint(snapshot);
    EXPECT_EQ(page.Text(L"#limit-price", {1}), L"-");
    EXPECT_EQ(page.Text(L"#limit-price", {3}), L"-");
    EXPECT_EQ(page.Text(L"#max-min-price", {1}), L"10.20");
    EXPECT_EQ(page.Colour(L"#max-min-price", {1}), kRiseColour);
    EXPECT_EQ(page.Text(L"#max-min-price", {3}), L"9.70");
    EXPECT_EQ(page.Colour(L"#max-min-price", {3}), kFallColour);
    EXPECT_EQ(page.Text(L"#open-close-price", {1}), L"9.80");
    EXPECT_EQ(page.Text(L"#open-close-price", {3}), L"10.00");
    // The amount 1234567890 is 12.35 hundred millions and the volume 123456789 is 1.23. The totals
    // below follow the same scale: 9999 stays whole, and 250000 is 25.00 ten-thousands.
    EXPECT_EQ(page.Text(L"#positive-stock-money-volume", {1}), L"12.35亿");
    EXPECT_EQ(page.Text(L"#positive-stock-money-volume", {3}), L"1.23亿");
    EXPECT_EQ(page.Text(L".totalsellvalue"), L"9999");
    EXPECT_EQ(page.Text(L".totalbuyvalue"), L"25.00万");
    EXPECT_EQ(page.Text(L".avgsellvalue"), L"10.10");
    EXPECT_EQ(page.Colour(L".avgsellvalue"), kRiseColour);
    EXPECT_EQ(page.Colour(L".avgbuyvalue"), kFallColour);

    snapshot = MakeSnapshot();
    snapshot->data.upperLimitPrice = 100000;
    // With a lower limit above 0 the same upper limit is shown, so it was not the large number
    // that hid it.
    snapshot->data.lowerLimitPrice = 0.01;
    snapshot->data.highPrice = 0;
    snapshot->data.lowPrice = 9.10;
    snapshot->data.openPrice = 0;
    Paint(snapshot);
    EXPECT_EQ(page.Text(L"#limit-price", {1}), L"100000.00");
    EXPECT_EQ(page.Text(L"#limit-price", {3}), L"0.01");
    // A high of 0 leaves the range line as it was.
    EXPECT_EQ(page.Text(L"#max-min-price", {1}), L"10.20");
    // The new low of 9.10 is not painted either: the high decides for both cells of the range
    // line. An opening price of 0 likewise leaves 9.80 in place.
    EXPECT_EQ(page.Text(L"#max-min-price", {3}), L"9.70");
    EXPECT_EQ(page.Text(L"#open-close-price", {1}), L"9.80");

    snapshot = MakeSnapshot();
    snapshot->data.highPrice = 10.00;
    Paint(snapshot);
    // A high equal to the previous close is neither a rise nor a fall.
    EXPECT_EQ(page.Colour(L"#max-min-price", {1}), kFlatColour);
}

TEST_F(OrderBookTest, SnapshotsOfAnotherInstrumentChangeNothing)
{
    // One pair differs in the code and the other in the market, so the board has to compare both.
    for (const auto& [market, code] : {std::pair<std::string, std::string>{"SH", "600001"}, {"SZ", "600000"}}) {
        ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot(market, code)));
        EXPECT_EQ(page.Text(kTimeLabel), L"") << market << code;
        EXPECT_EQ(BidLevel(page, 1).price, L"");
    }
    // Nor did they touch the maps or the previous close: the first own snapshot is all new.
    const Snapshot own = MakeSnapshot();
    // With no previous close of its own the change must be a dash. Had the board kept the 10.00 of
    // the other instruments, it would show +0.05 here.
    own->data.preClosePrice = 0;
    Paint(own);
    EXPECT_EQ(BidLevel(page, 1).sign, L"+");
    EXPECT_EQ(page.Text(L"#newest-data", {2}), L"-");
}

TEST(QuoteBoardRemoval, ARecordDeliveredAfterItsBoardWasRemovedChangesNothing)
{
    // Both boards show the same stock, so a record meant for the removed one would also fit the
    // one that stays.
    QuoteBoardPage page(false, 1200);
    ASSERT_TRUE(page.Load(2));
    page.Show(0, L"SH", L"600000");
    page.Show(1, L"SH", L"600000");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    // Read before the removal, because afterwards the board can no longer be found by its index.
    const std::wstring removed = page.Uuid(1);
    std::vector<std::wstring> events;
    page.harness.OnShown(L"body", [&events](Query body) {
        body.Custom(L"/main-form/last-price", [&events](ObjectLocalPtr<dom::Event>) { events.push_back(L"heard"); });
    });
    page.harness.OnShown(L"market-quotation-board", [](Query boards) { boards.Eq(1).Detach(); });
    page.harness.harness().DrawFrame();
    // Leaving the page makes the board cancel its tick data at the backend, seen in the call log
    // once a frame is drawn.
    EXPECT_FALSE(page.backends.market->Log().TextsOf("UnsubscribeTickData").empty());

    // The backend keeps the removed board's handlers; what it hands them goes nowhere.
    const Snapshot later = MakeSnapshot();
    later->data.lastPrice = 11.00;
    EXPECT_TRUE(page.backends.market->Fire(dataservice::UI_Key{removed, 3}, later));
    EXPECT_TRUE(page.backends.market->Fire(dataservice::UI_Key{removed, 4}, MakeTrade(L"09:30:00", 10.01, 100)));
    // Lets work that was queued by the two records run first, so a late paint or event would still
    // be seen by the checks below.
    page.harness.RunUntilIdle();
    EXPECT_TRUE(events.empty());
    // The board that stays keeps 10.05, not the 11.00 sent under the other board's key.
    EXPECT_EQ(page.Text(L"#newest-data", {1}, 0), L"10.05");
    int boards = 0;
    page.harness.OnShown(L"market-quotation-board", [&boards](Query found) { boards = found.GetLength(); });
    EXPECT_EQ(boards, 1);
}

// The bond list of the tests: bond 113001 of stock 600000 with a conversion price, and bond 123001 of
// stock 000001 without one.
class BondListTest : public OrderBookTest {
protected:
    // Replaces the base set-up instead of extending it: the bond list has to be loaded before the
    // page, and each test chooses its own instrument. The stream is a temporary that closes at the
    // end of its statement, so the file is complete when it is read.
    void SetUp() override
    {
        std::ofstream(page.program.File("/config/BondsInfo"))
            << R"([{"bondCode":"113001","secCode":"600000","conversionPrice":"5.2","market":"上交所"},)"
               R"({"bondCode":"123001","secCode":"000001","conversionPrice":"","market":"深交所"}])";
        // The bond list is one object for the whole process, so entries from an earlier test are
        // dropped before loading. TearDown clears it again for the tests that follow.
        BondInformation::GetInstance()->Clear();
        BondInformation::GetInstance()->GetBondsInfo();
        ASSERT_TRUE(page.Load());
        page.harness.OnShown(L"body", [this](Query body) {
            body.Custom(L"/main-form/last-price", [this](ObjectLocalPtr<dom::Event> event) {
                events.push_back(dynamic_cast<const dom::CustomEvent*>(event.Get())->GetParam());
            });
        });
    }
    void TearDown() override { BondInformation::GetInstance()->Clear(); }

    // Parameters of the last-price events in the order they arrived, as JSON text.
    std::vector<std::wstring> events;
};

TEST_F(BondListTest, ABondBoardShowsItsPremiumAndAStockOutsideTheListAGreyDashPair)
{
    page.Show(0, L"SH", L"113001");
    page.Call(0, L"/is-show-converted", L"true");
    Snapshot snapshot = MakeSnapshot("SH", "113001");
    snapshot->data.lastPrice = 10.5;
    // Rounded to two decimals this is 3.46%, and being above 0 it takes the rise colour.
    snapshot->data.premiumRate = 3.456;
    Paint(snapshot);
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {0}), L"正股");
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {1}), L"600000");
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {3}), L"3.46%");
    EXPECT_EQ(page.Colour(L"#positive-stock-premium-rate", {3}), kRiseColour);
    EXPECT_EQ(page.Colour(L"#positive-stock-premium-rate", {1}), kGreyColour);
    // One snapshot sends one event. It names the related stock, not the bond on the board, and
    // carries the bond's last price with six decimals.
    ASSERT_EQ(events.size(), 1u);
    const std::shared_ptr<Json> message = Json::Parse(events.back());
    EXPECT_EQ(message->GetString(L"/code", L""), L"600000");
    EXPECT_EQ(message->GetString(L"/last-price", L""), L"10.500000");

    page.Show(0, L"SH", L"600001");
    Paint(MakeSnapshot("SH", "600001"));
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {0}), L"转债");
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {1}), L"");
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {3}), L"--");
    EXPECT_EQ(page.Colour(L"#positive-stock-premium-rate", {3}), kGreyColour);
    ASSERT_EQ(events.size(), 2u);
    // The event is sent even without a related bond, with an empty code. The fallback of x tells
    // an empty code from an absent one.
    EXPECT_EQ(Json::Parse(events.back())->GetString(L"/code", L"x"), L"");
}

TEST_F(BondListTest, TheRelatedCodeIsTheBondsStockOrTheStocksBond)
{
    EXPECT_EQ(MarketQuotationBoardElement::GetRelatedCode(L"113001"), L"600000");
    EXPECT_EQ(MarketQuotationBoardElement::GetRelatedCode(L"600000"), L"113001");
    EXPECT_EQ(MarketQuotationBoardElement::GetRelatedCode(L"000001"), L"123001");
    EXPECT_EQ(MarketQuotationBoardElement::GetRelatedCode(L"600001"), L"");
    // A bond without a conversion price has no premium.
    page.Show(0, L"SZ", L"123001");
    page.Call(0, L"/is-show-converted", L"true");
    Snapshot snapshot = MakeSnapshot("SZ", "123001");
    // The record does carry a rate; the missing conversion price in the bond list is what turns
    // the cell into dashes.
    snapshot->data.premiumRate = 3.456;
    Paint(snapshot);
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {3}), L"--");
    EXPECT_EQ(page.Colour(L"#positive-stock-premium-rate", {3}), kGreyColour);
}

// A stock of several bonds is related to its numerically largest bond, wherever the list names it: its
// board's bond line and last-price event and the head menu's linked subscription agree.
TEST_F(BondListTest, AStockOfSeveralBondsIsRelatedToItsLargestBond)
{
    // The largest bond comes last for 600000 (110023, then 110111) but first for 000001 (127926,
    // then 127119), so taking simply the first or the last match would fail one of the two.
    const std::string list = R"([{"bondCode":"110023","secCode":"600000","conversionPrice":"5.2","market":"上交所"},)"
                             R"({"bondCode":"127926","secCode":"000001","conversionPrice":"9","market":"深交所"},)"
                             R"({"bondCode":"110111","secCode":"600000","conversionPrice":"5.4","market":"上交所"},)"
                             R"({"bondCode":"127119","secCode":"000001","conversionPrice":"8","market":"深交所"}])";
    std::ofstream(page.program.File("/config/BondsInfo")) << list;
    // SetUp has already loaded the shorter list, so it is cleared before the new file is read.
    BondInformation::GetInstance()->Clear();
    BondInformation::GetInstance()->GetBondsInfo();
    const std::vector<std::pair<std::string, std::string>> stocks = {{"SH", "600000"}, {"SZ", "000001"}};
    const std::vector<std::wstring> bonds = {L"110111", L"127926"};
    for (std::size_t index = 0; index < stocks.size(); ++index) {
        const auto& [market, stock] = stocks[index];
        SCOPED_TRACE(stock);
        page.Show(0, Utility::ConvertString(market), Utility::ConvertString(stock));
        page.Call(0, L"/is-show-converted", L"true");
        Paint(MakeSnapshot(market, stock));
        EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {0}), L"转债");
        EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {1}), bonds[index]);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(Json::Parse(events.back())->GetString(L"/code", L""), bonds[index]);
        // The head menu looks the bond up through its own function, which must give the same
        // answer as the board or the two would follow different bonds.
        EXPECT_EQ(GetRelationCode(Utility::ConvertString(stock)), bonds[index]);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
