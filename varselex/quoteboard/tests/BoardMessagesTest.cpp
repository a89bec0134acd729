/*
 * Drives quote boards inside a test page and compares what they show, which tick kinds they
 * subscribe and what they broadcast. A test opens the page through the fixture, acts by click,
 * command, attribute or broadcast, and then reads the page back. The fake market's call log and
 * the recorder both pile up entries, so a test empties them after its setup; otherwise the setup's
 * own calls and broadcasts would be counted with those of the action. Tick kind 3 carries
 * snapshots, 4 step trades and 5 order queues.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "dataservice/service/DataService.h"
#include "platform/win32/Process.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kCheckbox = L".market-quotation-panel-content-right-filter-checkbox";
constexpr const wchar_t* kFilterInput = L".market-quotation-panel-content-right-input";

// The broadcasts of the data service while it lives, as "uri param".
class BroadcastRecorder {
public:
    BroadcastRecorder()
    {
        dataservice::GetDataService()->SetBroadcastEventHandler(L"~recorder", [this](const std::wstring& uri, const std::wstring& param) {
            // The lock lets the handler add a message on one thread while Take reads and empties
            // the list on another.
            const std::lock_guard lock(mutex_);
            heard_.push_back(Utility::ConvertString(uri + L" " + param));
        });
    }
    // The handler captures this, so the group has to be removed before the mutex and the list are
    // destroyed. A destructor body runs ahead of the destruction of the members, which gives that
    // order.
    ~BroadcastRecorder() { dataservice::GetDataService()->RemoveGroup(L"~recorder"); }

    // The broadcasts that start with the uri, since the last call.
    std::vector<std::string> Take(const std::string& uri)
    {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> taken;
        for (const std::string& message : heard_) {
            // The added space makes the whole uri match: "/a" takes "/a x" but not "/a-b x". An
            // empty uri becomes a lone space, which no message with a real uri starts with, so
            // Take("") serves to empty the recorder.
            if (message.starts_with(uri + " ")) {
                taken.push_back(message);
            }
        }
        // Messages of other uris are dropped here too, not kept for a later call. Two calls in a
        // row for different uris therefore leave the second with nothing from before the first.
        heard_.clear();
        return taken;
    }

private:
    // Guards heard_, which both the broadcast handler and Take change.
    std::mutex mutex_;
    std::vector<std::string> heard_;
};

// Returns the subscribe and unsubscribe calls of the first board for one tick kind, in the order
// they were logged, so a test can tell a drop followed by a renewal from the reverse. The log is
// read but not emptied: a second call returns the earlier entries again.
std::vector<std::string> KindCalls(QuoteBoardPage& page, int kind)
{
    std::vector<std::string> calls;
    const std::string key = Utility::ConvertString(page.Uuid(0)) + "/" + std::to_string(kind);
    for (const Call& call : page.backends.market->Log().Calls()) {
        // The name is tested first because at(0) throws on a call logged without arguments. The
        // key joins board and kind, as in "<uuid>/4", so the calls of a second board are left out.
        if ((call.name == "SubscribeTickData" || call.name == "UnsubscribeTickData") && call.arguments.at(0) == key) {
            calls.push_back(call.name);
        }
    }
    return calls;
}

class BoardMessagesTest : public ::testing::Test {
protected:
    // Shows SH 600000 on board 0 whatever the count; a test with two boards has to fill board 1
    // itself. A failed ASSERT returns from this method alone, and the calling test carries on.
    void Open(int boards = 1)
    {
        ASSERT_TRUE(page.Load(boards));
        page.Show(0, L"SH", L"600000");
    }
    // Writes the value attribute directly instead of typing into the input, then draws a frame so
    // that the board can react before the test reads the page.
    void SetFilterValue(const std::wstring& value)
    {
        page.OnBoard(0, [&](Query board) { board.Find(kFilterInput).Attr(L"value", value); });
        page.harness.harness().DrawFrame();
    }

    // A member of the fixture, so each test gets a page of its own and no settings or calls carry
    // over through it.
    QuoteBoardPage page{false, 1600};
};

TEST_F(BoardMessagesTest, ClearQuoteClearsOnlyTheBoardsOfItsMarket)
{
    Open(2);
    page.Show(1, L"SZ", L"000001");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot("SH", "600000")));
    ASSERT_TRUE(page.Fire(1, 3, MakeSnapshot("SZ", "000001")));
    page.Broadcast(L"/quotation-board/clear-quote", L"SZ");
    EXPECT_EQ(page.Text(kTimeLabel, {}, 0), L"09:30:05");
    EXPECT_EQ(BidLevel(page, 1, 0).price, L"9.99");
    EXPECT_EQ(page.Text(kTimeLabel, {}, 1), L"");
    EXPECT_EQ(BidLevel(page, 1, 1).price, L"");
    EXPECT_EQ(page.Text(L"#newest-data", {1}, 1), L"");
    // The cleared maps make the next snapshot new again.
    ASSERT_TRUE(page.Fire(1, 3, MakeSnapshot("SZ", "000001")));
    EXPECT_EQ(BidLevel(page, 1, 1).sign, L"+");
    EXPECT_EQ(BidLevel(page, 1, 1).amount, L"100");
    // Other uris change nothing.
    page.Broadcast(L"/route-table/quote-save", L"SZ");
    // SH is the market of board 0, so a board that went by the parameter and ignored the uri would
    // lose the level checked next.
    page.Broadcast(L"/unknown", L"SH");
    EXPECT_EQ(BidLevel(page, 1, 0).price, L"9.99");
}

TEST_F(BoardMessagesTest, ClickingTradeTwiceRestoresTheLayoutAndSubscribesStepTradesAgain)
{
    // Stored ahead of Open so that the load already finds the step-trade pane switched on and the
    // first click on the button hides it.
    QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"1");
    Open();
    // Drops the calls made by loading and showing, leaving those of the two clicks.
    page.ClearCalls();
    ASSERT_TRUE(page.harness.Click(L"#trade"));
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-right"));
    EXPECT_FALSE(page.HasClass(L"#trade", L"market-quotation-panel-opt-selected"));
    EXPECT_EQ(page.Length(L".market-quotation-panel-content-left", CssPropertyName::Width), "100%");
    EXPECT_EQ(page.Attr(0, L"focus-symbol"), L"true");
    ASSERT_TRUE(page.harness.Click(L"#trade"));
    EXPECT_FALSE(page.IsHidden(L".market-quotation-panel-content-right"));
    EXPECT_TRUE(page.HasClass(L"#trade", L"market-quotation-panel-opt-selected"));
    EXPECT_EQ(page.Length(L".market-quotation-panel-content-left", CssPropertyName::Width), "58%");
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-left-head-button"));
    // The log holds both clicks: hiding the pane gives up kind 4 and showing it asks for the kind
    // again, with no further call in between.
    EXPECT_THAT(KindCalls(page, 4), ElementsAre("UnsubscribeTickData", "SubscribeTickData"));
    // The total guards against a renewal that adds a subscription beside the old one: two are held
    // after the round trip.
    EXPECT_EQ(page.backends.market->Subscriptions().size(), 2u);
}

TEST_F(BoardMessagesTest, TheQueueButtonShowsTheBlockTrimsTheListAndSubscribesTheQueue)
{
    Open();
    for (int second = 0; second < 30; ++second) {
        // Starting at 10 keeps the seconds at two digits. The thirty trades run from 09:30:10 to
        // 09:30:39.
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:" + std::to_wstring(10 + second), 10.01, 100)));
    }
    page.ClearCalls();
    ASSERT_TRUE(page.harness.Click(L"#queue"));
    EXPECT_FALSE(page.IsHidden(L".market-quotation-panel-bottom"));
    EXPECT_EQ(page.Length(L".market-quotation-panel-content", CssPropertyName::Height), "70%");
    // Thirty rows are cut to 25 from the old end: 09:30:10 to 09:30:14 go and 09:30:15 becomes the
    // first. The row height follows from the same number, 100% / 25 = 4%.
    EXPECT_EQ(page.Rows(kTradeList).size(), 25u);
    EXPECT_EQ(page.Rows(kTradeList).front().at(0), L"09:30:15");
    EXPECT_EQ(page.Length(kTradeRow, CssPropertyName::Height), "4%");
    EXPECT_THAT(KindCalls(page, 5), ElementsAre("SubscribeTickData"));
    ASSERT_TRUE(page.harness.Click(L"#queue"));
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-bottom"));
    EXPECT_EQ(page.Length(L".market-quotation-panel-content", CssPropertyName::Height), "100%");
    // The log was not emptied between the clicks, so the subscription of the first click stands
    // before the cancellation of the second.
    EXPECT_THAT(KindCalls(page, 5), ElementsAre("SubscribeTickData", "UnsubscribeTickData"));
}

TEST_F(BoardMessagesTest, APositionItemWithTheCurrentTextDoesNothing)
{
    QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"0");
    Open();
    page.ChooseGear(1);
    EXPECT_EQ(page.Text(L"#position"), L"千档");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    // The first choice of the gear is setup. Emptying the log here makes the next check speak of
    // the repeated choice alone.
    page.ClearCalls();
    page.ChooseGear(1);
    // A real change of gear empties the board, as the choice of gear 0 below shows. The time still
    // standing proves that the repeated choice stopped before that step.
    EXPECT_EQ(page.Text(kTimeLabel), L"09:30:05");
    EXPECT_THAT(page.Calls("SubscribeTickData"), IsEmpty());
    page.ChooseGear(0);
    EXPECT_EQ(page.Text(L"#position"), L"十档");
    EXPECT_EQ(page.Text(kTimeLabel), L"");
    EXPECT_EQ(page.Calls("SubscribeTickData").size(), 1u);
}

// The gear list floats over the board as its other lists do: a press anywhere outside it closes it,
// in the board or beside it, and a press on the gear button opens it afresh.
TEST_F(BoardMessagesTest, APressOutsideTheGearListClosesIt)
{
    constexpr const wchar_t* kOptions = L".market-quotation-panel-selected-position-options";
    Open();
    const std::optional<Rect> book = page.harness.BoxOf(kBuyBlock);
    ASSERT_TRUE(book);
    // The first press lands in the middle of the bid block, inside the board; the second at (1500,
    // 300), beside it.
    const std::vector<std::pair<float, float>> presses = {{(book->left + book->right) / 2, (book->top + book->bottom) / 2},
                                                          {1500, 300}};
    // Both passes open the list by the button, so the second one also proves that a list closed by
    // an outside press can be opened again.
    for (const auto& [x, y] : presses) {
        ASSERT_TRUE(page.harness.Click(L"#position"));
        ASSERT_EQ(page.Count(kOptions), 1);
        EXPECT_FALSE(page.IsHidden(kOptions));
        page.harness.MouseDown(x, y);
        page.harness.MouseUp(x, y);
        // The count tells removal from hiding: a list that was merely hidden would still be found
        // and give 1.
        EXPECT_EQ(page.Count(kOptions), 0) << x << "," << y;
    }
    // The list chooses as before once it is open again.
    page.ChooseGear(0);
    EXPECT_EQ(page.Text(L"#position"), L"十档");
    EXPECT_EQ(page.Count(kOptions), 0);
}

TEST_F(BoardMessagesTest, TheFilterFollowsItsValueAndItsCheckBox)
{
    // Created before Open so that it also hears what loading and showing broadcast; the last check
    // covers the whole test.
    BroadcastRecorder broadcasts;
    Open();
    // A value of 0 disables the box, and its click does nothing.
    SetFilterValue(L"0");
    EXPECT_TRUE(page.HasClass(kCheckbox, L"market-quotation-panel-content-right-filter-checkbox-disable"));
    ASSERT_TRUE(page.harness.Click(kCheckbox));
    EXPECT_FALSE(page.HasClass(kCheckbox, L"filter-checkbox-select"));

    // A value other than 0 enables the box but does not tick it. The click after it turns the
    // filter on.
    SetFilterValue(L"100");
    EXPECT_FALSE(page.HasClass(kCheckbox, L"market-quotation-panel-content-right-filter-checkbox-disable"));
    ASSERT_TRUE(page.harness.Click(kCheckbox));
    EXPECT_TRUE(page.HasClass(kCheckbox, L"filter-checkbox-select"));
    EXPECT_EQ(page.Text(kCheckbox), L"\xE6A4");
    // 150 is not below the filter value of 100, so the trade is listed although the filter is on.
    ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:00", 10.01, 150)));
    ASSERT_EQ(page.Rows(kTradeList).size(), 1u);
    // The same value again empties the list and keeps the filter on.
    SetFilterValue(L"100");
    EXPECT_TRUE(page.HasClass(kCheckbox, L"filter-checkbox-select"));
    EXPECT_TRUE(page.Rows(kTradeList).empty());
    // Another value switches it off.
    SetFilterValue(L"200");
    EXPECT_FALSE(page.HasClass(kCheckbox, L"filter-checkbox-select"));
    EXPECT_EQ(page.Text(kCheckbox), L"");
    // The same volume of 150 is below the new value of 200. Its row appears because the changed
    // value switched the filter off, not because it passes.
    ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:01", 10.01, 150)));
    EXPECT_EQ(page.Rows(kTradeList).size(), 1u);
    // The quick code entry is not open: no focus-in.
    EXPECT_THAT(broadcasts.Take("/market-quota-board/focus-in"), IsEmpty());
}

TEST_F(BoardMessagesTest, TheCheckBoxAnnouncesTheFocusWhileTheQuickCodeEntryIsShown)
{
    BroadcastRecorder broadcasts;
    Open();
    // A bare element with the class and show="true" stands in for the open entry; no real entry is
    // needed for the board to announce the focus.
    page.harness.OnShown(L".main-frame", [](Query frame) {
        frame.Append(Query(std::wstring(L"<div class=\"quick-macro\" show=\"true\"></div>")));
    });
    // Without a value other than 0 the box is disabled and the two clicks would do nothing.
    SetFilterValue(L"100");
    ASSERT_TRUE(page.harness.Click(kCheckbox));
    ASSERT_TRUE(page.harness.Click(kCheckbox));
    // Ticking and unticking both announce. The parameter is empty, so the recorder's "uri param"
    // form ends in a space.
    EXPECT_THAT(broadcasts.Take("/market-quota-board/focus-in"),
                ElementsAre("/market-quota-board/focus-in ", "/market-quota-board/focus-in "));
}

TEST_F(BoardMessagesTest, HelpWithoutTheManualLogsUnfocusesAndAnnouncesTheFocusedBoards)
{
    BroadcastRecorder broadcasts;
    std::vector<std::string> opened;
    // Replaces the opener of the whole process, so that the click records its target instead of
    // starting a program. Returning true reports success to the caller.
    win32::SetShellOpener([&opened](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    Open(2);
    page.Show(1, L"SZ", L"000001");
    page.SetAttr(1, L"focus-symbol", L"true");
    page.SetAttr(0, L"focus-symbol", L"true");
    // Setting the focus attributes can broadcast on its own account; those messages must not be
    // mistaken for the answer to the click.
    broadcasts.Take("");
    ASSERT_TRUE(page.harness.Click(L"#help"));
    EXPECT_EQ(page.log.Find("《岚川证券行情查看器使用手册》文件不存在！").size(), 1u);
    EXPECT_FALSE(page.log.Find("MarketQuotationBoardElement::OnHelpBtnClick").empty());
    EXPECT_EQ(page.Attr(0, L"focus-symbol"), L"false");
    // Both boards were marked as focused. The click takes the mark from board 0, so the single
    // announcement names the instrument of board 1.
    EXPECT_THAT(broadcasts.Take("/send-set-focus"), ElementsAre("/send-set-focus SZ000001"));
    EXPECT_TRUE(opened.empty());

    const std::filesystem::path manual = std::filesystem::current_path() / "岚川证券行情查看器使用手册.docx";
    // The stream is a temporary and closes at the end of this statement, so the manual is on disk
    // before the second click looks for it.
    std::ofstream(manual) << "manual";
    ASSERT_TRUE(page.harness.Click(L"#help"));
    EXPECT_THAT(opened, ElementsAre(manual.string()));
    // The opener refers to the local vector and must not stay installed once that is gone.
    win32::SetShellOpener(nullptr);
}

TEST_F(BoardMessagesTest, AContentPressAnnouncesTheBoardOnlyWithAWholeMarketAndCode)
{
    BroadcastRecorder broadcasts;
    Open();
    page.SetAttr(0, L"focus-symbol", L"true");
    broadcasts.Take("");
    const Rect content = page.harness.BoxOf(L".market-quotation-panel-content-left").value_or(Rect());
    page.harness.MouseDown(content.left + 20, content.top + 100);
    page.harness.MouseUp(content.left + 20, content.top + 100);
    EXPECT_THAT(broadcasts.Take("/send-set-focus"), ElementsAre("/send-set-focus SH600000"));

    // The market stays and the code becomes empty. Half an instrument is not announced, where a
    // plain join would have sent "SH".
    page.SetAttrs(0, {{L"param-market", L"SH"}, {L"param-key", L""}});
    broadcasts.Take("");
    page.harness.MouseDown(content.left + 20, content.top + 100);
    page.harness.MouseUp(content.left + 20, content.top + 100);
    EXPECT_THAT(broadcasts.Take("/send-set-focus"), IsEmpty());
}

TEST_F(BoardMessagesTest, TheCommandsShowAndHideTheirPanesAndLines)
{
    Open();
    page.Call(0, L"/subscribe-type-checkbox-step-trade/change", L"false");
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-right"));
    EXPECT_FALSE(page.IsHidden(L".market-quotation-panel-content-left-head-button"));
    EXPECT_EQ(page.Length(L".market-quotation-panel-content-left", CssPropertyName::Width), "100%");
    // The class of the button is left to the button.
    EXPECT_TRUE(page.HasClass(L"#trade", L"market-quotation-panel-opt-selected"));
    page.Call(0, L"/subscribe-type-checkbox-step-trade/change", L"true");
    EXPECT_FALSE(page.IsHidden(L".market-quotation-panel-content-right"));
    // The false and true commands together leave the same pair of calls as two clicks on the trade
    // button.
    EXPECT_THAT(KindCalls(page, 4), ElementsAre("UnsubscribeTickData", "SubscribeTickData"));

    page.Call(0, L"/is-show-converted", L"false");
    EXPECT_TRUE(page.IsHidden(L"#positive-stock-premium-rate"));
    page.Call(0, L"/is-show-converted", L"true");
    EXPECT_FALSE(page.IsHidden(L"#positive-stock-premium-rate"));
    EXPECT_EQ(page.Text(L"#positive-stock-premium-rate", {0}), L"转债");

    page.SetAttr(0, L"param-remarks", L"true");
    EXPECT_FALSE(page.IsHidden(L".market-quotation-panel-content-stock-name-remarks"));
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-stock-name-remarks"), L"注");
    page.SetAttr(0, L"param-remarks", L"false");
    EXPECT_TRUE(page.IsHidden(L".market-quotation-panel-content-stock-name-remarks"));

    page.SetAttr(0, L"param-name", L"新名字");
    // The name comes from the param-name attribute set just before. The parameter "x" reaches the
    // log line but not the board.
    page.Call(0, L"/change-stock-name", L"x");
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {1}), L"新名字");
    EXPECT_EQ(page.log.Find("change-stock-name when trade date change: 新名字, wstrParam: x").size(), 1u);

    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    page.Call(0, L"/send-clear-board", L"");
    EXPECT_EQ(page.Text(kTimeLabel), L"");
}

}  // namespace
}  // namespace norvane::tessel::test
