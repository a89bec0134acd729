/*
 * Checks which market data calls a quote board makes on a fake backend when its key, its stored
 * settings, the login status or its place in the page change. A typical test loads a page, changes
 * something on a board and compares either the recorded calls in order or the set of subscriptions
 * still held. Both identify a board by its uuid plus a kind from 2 to 5, so boards on one
 * instrument stay apart. The call log grows until it is cleared, so a test clears it before the
 * step it wants to look at alone. Two tests differ: one takes the backend away before the board
 * loads, the other builds elements on threads without a page.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The call texts of the fake for one board.
std::string Tick(const std::string& operation, const std::wstring& uuid, int kind, const std::string& market,
                 const std::string& code)
{
    // The kind appears twice because it is part of the key and also an argument of its own: uuid U
    // with kind 3 on SH 600000 gives "SubscribeTickData(U/3, 3, SH, 600000)".
    return operation + "(" + Utility::ConvertString(uuid) + "/" + std::to_string(kind) + ", " + std::to_string(kind) + ", " +
           market + ", " + code + ")";
}

// A board cancels kinds 2 to 5 in rising order whatever it had subscribed, so the expected list
// has four calls even when only kind 3 was held.
std::vector<std::string> CancelAll(const std::wstring& uuid, const std::string& market, const std::string& code)
{
    std::vector<std::string> calls;
    for (int kind = 2; kind <= 5; ++kind) {
        calls.push_back(Tick("UnsubscribeTickData", uuid, kind, market, code));
    }
    return calls;
}

// The subscription calls since the last ClearCalls, in order.
std::vector<std::string> TickCalls(QuoteBoardPage& page)
{
    std::vector<std::string> calls;
    // Both names are collected in one pass to keep their relative order; reading the log once per
    // name would lose whether the cancels came before the new subscription.
    for (const Call& call : page.backends.market->Log().Calls()) {
        if (call.name == "SubscribeTickData" || call.name == "UnsubscribeTickData") {
            calls.push_back(call.Text());
        }
    }
    return calls;
}

// Four handler setters give five registrations, since the snapshot handler is set under kind 2 and
// again under kind 3, while the step trade and step trade queue handlers share kind 4. ElementsAre
// checks the order as well.
TEST(QuoteBoardSubscriptions, TheFirstConnectionRegistersTheFourHandlersUnderTheBoardsKeys)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    const std::string uuid = Utility::ConvertString(page.Uuid(0));
    std::vector<std::string> registered;
    for (const Call& call : page.backends.market->Log().Calls()) {
        // The prefix picks out the handler registrations and leaves other calls of the load, such
        // as SetRefreshFrequency, out of the comparison.
        if (call.name.starts_with("SetQX")) {
            registered.push_back(call.Text());
        }
    }
    EXPECT_THAT(registered, ElementsAre("SetQXSnapShotEventHandler(" + uuid + "/2)", "SetQXSnapShotEventHandler(" + uuid + "/3)",
                                        "SetQXStepTradeEventHandler(" + uuid + "/4)",
                                        "SetQXStepTradeQueueEventHandler(" + uuid + "/4)",
                                        "SetQXOrderQueueEventHandler(" + uuid + "/5)"));
    // A reconnection registers nothing again and reads no settings.
    page.backends.market->Log().Clear();
    // The same board element is taken out and put back, so it connects a second time without being
    // constructed again. The log was cleared just before, so a call found below can only come from
    // this step.
    page.harness.OnShown(L".quotation-list", [](Query list) {
        Query board = list.Children(L"market-quotation-board").Detach();
        list.Append(board);
    });
    page.harness.harness().DrawFrame();
    EXPECT_THAT(page.Calls("SetQXSnapShotEventHandler"), IsEmpty());
    EXPECT_THAT(page.Calls("SetRefreshFrequency"), IsEmpty());
}

// Exactly one snapshot kind is expected per case: gear "1" gives kind 2, and an empty item, "0" or
// "2" gives kind 3. Step trades add kind 4 and the order queue adds kind 5 only for the text "1";
// "true" does not count.
TEST(QuoteBoardSubscriptions, TheSettingsChooseTheKindsSubscribed)
{
    struct Case {
        const wchar_t* gear;
        const wchar_t* stepTrade;
        const wchar_t* orderQueue;
        std::vector<int> kinds;
    } const cases[] = {
        {L"", L"", L"", {3}},        {L"1", L"", L"", {2}},          {L"0", L"1", L"", {3, 4}},
        {L"1", L"1", L"1", {2, 4, 5}}, {L"", L"0", L"1", {3, 5}},    {L"2", L"true", L"0", {3}},
    };
    for (const Case& test : cases) {
        QuoteBoardPage page;
        // The items are stored before Load and Show, so the very first subscription of the board
        // already has to follow them.
        QuoteBoardPage::Store(L"DisplaySnapshotGear", test.gear);
        QuoteBoardPage::Store(L"DisplayTransactionByTransaction", test.stepTrade);
        QuoteBoardPage::Store(L"DisplayDelegateQueue", test.orderQueue);
        ASSERT_TRUE(page.Load());
        page.Show(0, L"SH", L"600000");
        std::vector<std::string> expected;
        // The kinds are listed in the order of the expected calls: the snapshot first, then 4,
        // then 5. With "1" in all three items that is 2, 4, 5.
        for (const int kind : test.kinds) {
            expected.push_back(Tick("SubscribeTickData", page.Uuid(0), kind, "SH", "600000"));
        }
        EXPECT_THAT(page.Calls("SubscribeTickData"), ElementsAreArray(expected))
            << Utility::ConvertString(test.gear) << "/" << Utility::ConvertString(test.stepTrade) << "/"
            << Utility::ConvertString(test.orderQueue);
    }
}

// The four cancels carry the old market and code and have to come before the single subscription
// of the new pair, so this test compares the full ordered list.
TEST(QuoteBoardSubscriptions, AKeyChangeCancelsThePreviousPairAndSubscribesTheNewOne)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    const std::wstring uuid = page.Uuid(0);
    page.ClearCalls();
    page.Show(0, L"SZ", L"000001", L"平安银行");
    std::vector<std::string> expected = CancelAll(uuid, "SH", "600000");
    expected.push_back(Tick("SubscribeTickData", uuid, 3, "SZ", "000001"));
    EXPECT_EQ(TickCalls(page), expected);
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {0}), L"SZ000001");
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {1}), L"平安银行");
    // The set shows what is still held after the calls: one entry of kind 3 for SZ 000001, with
    // nothing left of SH 600000.
    EXPECT_EQ(page.backends.market->Subscriptions(),
              (std::set<FakeMarketBackend::Subscription>{{{uuid, 3}, 3, "SZ", "000001"}}));

    // A market change alone moves the subscription market, not the pair that is shown.
    page.ClearCalls();
    page.SetAttr(0, L"param-market", L"SH");
    page.Broadcast(L"/quotation-board/seetting-change", L"");
    expected = CancelAll(uuid, "SH", "000001");
    expected.push_back(Tick("SubscribeTickData", uuid, 3, "SH", "000001"));
    EXPECT_EQ(TickCalls(page), expected);
    // The snapshot carries SZ 000001, the pair on display before the market attribute changed, and
    // the time label must still take its time.
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot("SZ", "000001")));
    EXPECT_EQ(page.Text(kTimeLabel), L"09:30:05");
}

// Covers several attributes arriving in one change set: when the key is among them, the focus
// attribute of the same set has no effect on the selection mark.
TEST(QuoteBoardSubscriptions, AChangeSetWithTheKeyHandlesTheKeyOnly)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    // Going to false first makes the following true a change of value, whatever the attribute was
    // after the load.
    page.SetAttr(0, L"focus-symbol", L"false");
    page.SetAttr(0, L"focus-symbol", L"true");
    ASSERT_TRUE(page.HasClass(L"#selected-symbol", L"selected-symbol-selected"));
    EXPECT_TRUE(page.HasClass(L".market-quotation-panel-frame", L"market-quotation-panel-frame-border"));
    EXPECT_EQ(page.Attr(0, L"is-focus"), L"true");
    page.backends.market->FireConnect(2);
    // The key is the code followed by the market, so "600000SH" leads to a subscription with
    // market SH and code 600000. The focus value false in this set must not remove the selected
    // class.
    page.SetAttrs(0, {{L"param-market", L"SH"}, {L"param-key", L"600000SH"}, {L"focus-symbol", L"false"}});
    EXPECT_TRUE(page.HasClass(L"#selected-symbol", L"selected-symbol-selected"));
    EXPECT_THAT(page.Calls("SubscribeTickData"), ElementsAre(Tick("SubscribeTickData", page.Uuid(0), 3, "SH", "600000")));
    // An empty key subscribes nothing.
    page.ClearCalls();
    // Clearing the key still cancels the four kinds of the previous pair; only the new
    // subscription is left out.
    page.SetAttr(0, L"param-key", L"");
    EXPECT_THAT(page.Calls("SubscribeTickData"), IsEmpty());
    EXPECT_EQ(TickCalls(page), CancelAll(page.Uuid(0), "SH", "600000"));
}

TEST(QuoteBoardSubscriptions, SettingsAndLoginStatusCancelAndSubscribeAgain)
{
    QuoteBoardPage page;
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    const std::wstring uuid = page.Uuid(0);
    // The expected list for a full round: four cancels, then kind 3. It is used as it stands for
    // the settings change and gets one more entry for the login.
    std::vector<std::string> again = CancelAll(uuid, "SH", "600000");
    again.push_back(Tick("SubscribeTickData", uuid, 3, "SH", "600000"));

    page.ClearCalls();
    page.Broadcast(L"/quotation-board/seetting-change", L"");
    EXPECT_EQ(TickCalls(page), again);

    page.ClearCalls();
    // Status "1" cancels and subscribes nothing, so the set is empty afterwards; status "12" below
    // brings the subscriptions back.
    EXPECT_EQ(page.Call(0, L"/bottom-menu/login-status-change", L"1"), L"");
    EXPECT_EQ(TickCalls(page), CancelAll(uuid, "SH", "600000"));
    EXPECT_TRUE(page.backends.market->Subscriptions().empty());

    // The login back subscribes the step trades of the pane on screen too, which the settings do not.
    page.ClearCalls();
    page.Call(0, L"/bottom-menu/login-status-change", L"12");
    // Kind 4 is expected after kind 3, which makes five or more calls in the log but only two
    // subscriptions held, since four of the calls are cancels.
    again.push_back(Tick("SubscribeTickData", uuid, 4, "SH", "600000"));
    EXPECT_EQ(TickCalls(page), again);
    EXPECT_EQ(page.backends.market->Subscriptions().size(), 2u);
}

// The gear button names the gear that the board subscribes by the stored item, at load and after the
// settings change, not the template's 十档.
TEST(QuoteBoardSubscriptions, TheGearButtonNamesTheGearTheBoardSubscribes)
{
    struct Case {
        const wchar_t* gear;
        int kind;
        const wchar_t* label;
    } const cases[] = {{L"", 3, L"千档"}, {L"0", 3, L"千档"}, {L"1", 2, L"十档"}, {L"2", 3, L"千档"}};
    // Label and kind are checked together in each case, so the button cannot name one gear while
    // the board subscribes the other.
    for (const Case& test : cases) {
        SCOPED_TRACE(Utility::ConvertString(test.gear));
        QuoteBoardPage page;
        QuoteBoardPage::Store(L"DisplaySnapshotGear", test.gear);
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.Text(L"#position"), test.label);
        page.Show(0, L"SH", L"600000");
        EXPECT_THAT(page.Calls("SubscribeTickData"), ElementsAre(Tick("SubscribeTickData", page.Uuid(0), test.kind, "SH", "600000")));

        // The second half stores the opposite gear, so label and kind both have to change. Gear
        // "2" starts at kind 3 with 千档; storing "1" moves it to kind 2 with 十档.
        const bool ten = test.kind == 2;
        QuoteBoardPage::Store(L"DisplaySnapshotGear", ten ? L"0" : L"1");
        page.ClearCalls();
        // Storing an item alone is not the trigger here; the broadcast makes the loaded board read
        // it again and subscribe anew.
        page.Broadcast(L"/quotation-board/seetting-change", L"");
        EXPECT_EQ(page.Text(L"#position"), ten ? L"千档" : L"十档");
        EXPECT_THAT(page.Calls("SubscribeTickData"), ElementsAre(Tick("SubscribeTickData", page.Uuid(0), ten ? 3 : 2, "SH", "600000")));
    }
}

// A gear switch and a login that comes back subscribe the step trades and the order queue of the panes
// on screen, whatever the settings subscribe, and the queue pane shows what arrives; a pane taken off
// the screen is not subscribed again.
TEST(QuoteBoardSubscriptions, AResubscriptionServesThePanesOnScreen)
{
    QuoteBoardPage page(false, 1000);
    // With both items at "0" the settings ask for neither kind 4 nor kind 5, so these kinds can
    // only come from the panes that are on screen.
    QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"0");
    QuoteBoardPage::Store(L"DisplayDelegateQueue", L"0");
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    const std::wstring uuid = page.Uuid(0);
    const auto subscribed = [&](std::initializer_list<int> kinds) {
        std::set<FakeMarketBackend::Subscription> expected;
        for (const int kind : kinds) {
            expected.insert({{uuid, kind}, kind, "SH", "600000"});
        }
        return expected;
    };
    // The queue button brings kind 5 and the step trade checkbox brings kind 4, next to the
    // snapshot kind 3 from the load.
    ASSERT_TRUE(page.harness.Click(L"#queue"));
    page.Call(0, L"/subscribe-type-checkbox-step-trade/change", L"true");
    ASSERT_EQ(page.backends.market->Subscriptions(), subscribed({3, 4, 5}));

    page.ChooseGear(0);
    EXPECT_EQ(page.backends.market->Subscriptions(), subscribed({3, 4, 5}));
    auto queue = std::make_shared<dataservice::QXOrderQueue>();
    // The order queue takes over the key of a default snapshot, and it is then fired under kind 5,
    // the kind of the order queue handler.
    queue->key = MakeSnapshot()->key;
    dataservice::OrderQueueEntry bid;
    bid.side = 1;
    bid.price = 9.99;
    bid.orderCount = 3;
    // The first order volume, 700, is the text expected in the first queue cell below.
    bid.orders[0] = 700;
    queue->data.entries.push_back(bid);
    ASSERT_TRUE(page.Fire(0, 5, queue));
    EXPECT_EQ(page.Text(L".market-quotation-panel-bottom-right-queue", {0}), L"700");

    page.Call(0, L"/bottom-menu/login-status-change", L"1");
    EXPECT_TRUE(page.backends.market->Subscriptions().empty());
    page.Call(0, L"/bottom-menu/login-status-change", L"12");
    EXPECT_EQ(page.backends.market->Subscriptions(), subscribed({3, 4, 5}));

    // The second press takes the queue pane off the screen, so the next gear switch leaves out
    // kind 5 but keeps kind 4 for the step trades.
    ASSERT_TRUE(page.harness.Click(L"#queue"));
    page.ChooseGear(1);
    EXPECT_EQ(page.backends.market->Subscriptions(), subscribed({3, 4}));
}

TEST(QuoteBoardSubscriptions, TwoBoardsOnOneInstrumentHoldSubscriptionsOfTheirOwn)
{
    QuoteBoardPage page(false, 1200);
    ASSERT_TRUE(page.Load(2));
    page.Show(0, L"SH", L"600000");
    page.Show(1, L"SH", L"600000");
    const std::wstring first = page.Uuid(0);
    const std::wstring second = page.Uuid(1);
    ASSERT_NE(first, second);
    // Market, code and kind are equal in both entries; only the uuid in the key differs, and that
    // keeps the set from merging them into one.
    EXPECT_EQ(page.backends.market->Subscriptions(),
              (std::set<FakeMarketBackend::Subscription>{{{first, 3}, 3, "SH", "600000"}, {{second, 3}, 3, "SH", "600000"}}));
    // Removing one board cancels its own subscription only.
    page.harness.OnShown(L"market-quotation-board", [](Query boards) { boards.Eq(1).Detach(); });
    page.harness.harness().DrawFrame();
    EXPECT_EQ(page.backends.market->Subscriptions(),
              (std::set<FakeMarketBackend::Subscription>{{{first, 3}, 3, "SH", "600000"}}));
}

TEST(QuoteBoardSubscriptions, ABoardOfAnotherQuoteSiteRegistersAndSubscribesNothing)
{
    QuoteBoardPage page;
    // The quote site has to be stored before Load, because the registrations checked here would
    // otherwise happen while the board connects.
    QuoteBoardPage::Store(L"LOGIN_QUOTE_SITE_SHOW", L"其他行情");
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    // UnsubscribeTickData is in the list too: setting a key on such a board must not even cancel.
    for (const char* operation : {"SetQXSnapShotEventHandler", "SetQXStepTradeEventHandler", "SetQXStepTradeQueueEventHandler",
                                  "SetQXOrderQueueEventHandler", "SetRefreshFrequency", "SubscribeTickData",
                                  "UnsubscribeTickData"}) {
        EXPECT_THAT(page.Calls(operation), IsEmpty()) << operation;
    }
    // Fire returns false because the board registered no snapshot handler that the event could
    // reach.
    EXPECT_FALSE(page.Fire(0, 3, MakeSnapshot()));
}

TEST(QuoteBoardSubscriptions, WithoutABackendTheBoardLogsAndKeepsItsState)
{
    QuoteBoardPage page;
    // The library is shut down after the page has set up its fakes and before Load, so the board
    // is constructed with no backend to find.
    dataservice::ShutdownLibrary();
    ASSERT_TRUE(page.Load());
    EXPECT_FALSE(page.log.Find("MarketQuotationBoardElement::MarketQuotationBoardElement").empty());
    EXPECT_FALSE(page.log.Find("ptrDornMarketbackEnd is empty!").empty());
    EXPECT_FALSE(page.log.Find("MarketQuotationBoardElement::PushData").empty());
    page.SetAttrs(0, {{L"param-market", L"SH"}, {L"param-key", L"600000SH"}});
    EXPECT_FALSE(page.log.Find("MarketQuotationBoardElement::SubscribeDornQuatation").empty());
    // The pair is shown although the subscription failed: the key "600000SH" still becomes the
    // label SH600000.
    EXPECT_EQ(page.Text(L".market-quotation-panel-content-left-top", {0}), L"SH600000");
}

// Boards of several main windows are made on their own window threads at once; every one stores the
// backend that the code-entry search uses.
TEST(QuoteBoardSubscriptions, BoardsMadeOnSeveralThreadsAtOnceShareOneBackend)
{
    const FakeBackends backends;
    const TempProgramFolder program;
    const std::wstring style = L".market-quotation-panel-frame { width: 100%; }";
    const std::wstring markup = L"<div class=\"market-quotation-panel-frame\"></div>";
    std::vector<std::thread> threads;
    // Four threads add to this counter at once, so it is atomic. It is read only after the joins,
    // when 4 threads times 25 boards must have given 100.
    std::atomic<int> made = 0;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            for (int board = 0; board < 25; ++board) {
                const ObjectLocalPtr<MarketQuotationBoardElement> element(
                    new MarketQuotationBoardElement(L"market-quotation-board", style, markup));
                // A board that sees a different backend, or none, adds 0 and leaves the total
                // below 100.
                made += MarketQuotationBoardElement::SharedMarketBackend() == backends.market ? 1 : 0;
            }
        });
    }
    // The threads use the style, the markup and the fakes by reference, so they must be joined
    // before these locals go out of scope.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(made, 100);
}

}  // namespace
}  // namespace norvane::tessel::test
