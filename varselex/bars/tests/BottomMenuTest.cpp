/*
 * Drives the status bar of the main form on a test page and checks what it asks of the market
 * backend and what it puts on screen. A test prepares storage and the login backend, loads the
 * page, then sends statuses, quotes, notices or broadcasts and moves a clock forward by hand. What
 * comes out is read back as texts, classes, hints, events, log lines and the recorded subscription
 * calls. That call record grows through a test, a full pass adding seven calls, so a later pass is
 * cut out by its starting index. Events, by contrast, are gone once read, so each read covers what
 * happened since the one before.
 */
#include "BottomMenuPage.h"

#include "tesselcore/ui/UI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "operation kind market code" of the calls, uuids left out.
std::vector<std::string> Shapes(const std::vector<TickCall>& calls)
{
    // The order of the calls is kept and the uuid dropped, so two passes that differ in nothing
    // but their ids give equal lists.
    std::vector<std::string> shapes;
    for (const TickCall& call : calls) {
        shapes.push_back(call.operation + " " + call.kind + " " + call.market + " " + call.code);
    }
    return shapes;
}

// The ids stand in call order, so comparing two of these lists also checks that subscriptions are
// given up in the order they were made.
std::vector<std::string> Ids(const std::vector<TickCall>& calls)
{
    std::vector<std::string> ids;
    for (const TickCall& call : calls) {
        ids.push_back(call.uuid);
    }
    return ids;
}

// A notice content of the given length in bytes.
std::string Content(std::size_t bytes)
{
    // One byte per character, so the length is exact in bytes; the notice test depends on this at
    // its limit between 45 and 46.
    return std::string(bytes, 'x');
}

// The calls from index first to the end. With 14 calls recorded, From(calls, 7) gives the second
// pass, and From(calls, 14) is empty. The index must not exceed the size, since the range would
// then begin beyond the end of the vector.
std::vector<TickCall> From(const std::vector<TickCall>& calls, std::size_t first)
{
    return std::vector<TickCall>(calls.begin() + static_cast<long>(first), calls.end());
}

// A full pass: five subscriptions of kind 6 for the index quotes, then two of kind 7 for the
// notices. The order matters, as whole lists are compared. The five index codes stand in the order
// of the strip's slots 0 to 4, the slot numbers the tests give to PushIndex.
const std::vector<std::string> kSubscribePass = {
    "SubscribeTickData 6 SH 000001", "SubscribeTickData 6 SZ 399001", "SubscribeTickData 6 SZ 399006",
    "SubscribeTickData 6 SH 000688", "SubscribeTickData 6 SZ 399005", "SubscribeTickData 7 SH 000001",
    "SubscribeTickData 7 SZ 399001"};
// The same seven targets in the same order as the subscribing pass, which lets the ids of both
// passes be compared position by position.
const std::vector<std::string> kUnsubscribePass = {
    "UnsubscribeTickData 6 SH 000001", "UnsubscribeTickData 6 SZ 399001", "UnsubscribeTickData 6 SZ 399006",
    "UnsubscribeTickData 6 SH 000688", "UnsubscribeTickData 6 SZ 399005", "UnsubscribeTickData 7 SH 000001",
    "UnsubscribeTickData 7 SZ 399001"};

// Each test gets a page of its own, set up but not loaded, because storage and expiry date have to
// be in place before Load. Tests that run through several settings build a further BottomMenuPage
// for each case instead of loading this one again.
class BottomMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The account shown at the left of the bar comes from this session entry.
        page.Service()->SetSessionStorageItem(L"login-account", L"u1001");
        // The tests' today is 2025-06-15, so this expiry lies far beyond the last month and no
        // validity reminder mixes with the hints a test counts.
        page.backends.login->SetL2ExpireDate("20261231");
    }
    // The last market backend call.
    std::string LastMarketCall() const { return page.backends.market->Log().Calls().back().name; }

    BottomMenuPage page;
};

// Goes through connect, loss, connect and loss. Each step adds one pass of seven calls, so the
// passes start at the indices 0, 7, 14 and 21 of the record.
TEST_F(BottomMenuTest, EveryPassSubscribesWithFreshIdsUnsubscribesTheCurrentOnesAndEndsWithResetToken)
{
    ASSERT_TRUE(page.Load());
    const std::vector<TickCall> first = page.TickCalls();
    EXPECT_EQ(Shapes(first), kSubscribePass);
    EXPECT_EQ(LastMarketCall(), "ResetToken");
    EXPECT_EQ(page.CountOf("ResetToken"), 1);
    const std::vector<std::string> firstIds = Ids(first);
    // Seven different ids in the set means that no two subscriptions of the pass share one.
    EXPECT_EQ(std::set<std::string>(firstIds.begin(), firstIds.end()).size(), 7U);
    // The handlers are registered under the subscribers' keys.
    EXPECT_EQ(page.backends.market->Log().CallsOf("SetQXIndexEventHandler").size(), 5U);
    // Five index handlers and two notice handlers, one for each of the seven subscriptions.
    EXPECT_EQ(page.backends.market->Log().CallsOf("SetPushNotifySnapshotEventHandler").size(), 2U);

    page.Status(1);
    const std::vector<TickCall> lost = From(page.TickCalls(), 7);
    EXPECT_EQ(Shapes(lost), kUnsubscribePass);
    // An unsubscription has to name the id its subscription was made with; a fresh id here would
    // leave the old subscription standing.
    EXPECT_EQ(Ids(lost), Ids(first));
    EXPECT_EQ(LastMarketCall(), "ResetToken");

    page.Status(12);
    const std::vector<TickCall> again = From(page.TickCalls(), 14);
    EXPECT_EQ(Shapes(again), kSubscribePass);
    // No id of the first pass may come back in the second.
    for (const std::string& id : Ids(again)) {
        EXPECT_EQ(std::count(firstIds.begin(), firstIds.end(), id), 0) << id;
    }
    EXPECT_EQ(LastMarketCall(), "ResetToken");
    // Load, loss and reconnection are three passes, and each ends with one ResetToken.
    EXPECT_EQ(page.CountOf("ResetToken"), 3);

    page.Status(1);
    // The second loss gives up the ids of the second pass, so the bar must have replaced the ids
    // it remembered from the first.
    EXPECT_EQ(Ids(From(page.TickCalls(), 21)), Ids(again));
}

// Out of the page the window keeps none of the bar's timers; back in, it rotates, ticks and hears the
// trade-date change again.
TEST_F(BottomMenuTest, TakenOutOfThePageTheBarUnsubscribesAndBackInItRunsAsBefore)
{
    ASSERT_TRUE(page.Load());
    page.PushNotice("SH", "kept notice", Content(60));
    // Starts the three-minute schedule while the bar is still in the page, so that there is a
    // running timer for the removal to end.
    page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
    page.harness.RunUntilIdle();
    const std::vector<TickCall> first = page.TickCalls();
    // Holds the bar while it is out of the page, so that the same element can be appended again
    // further down.
    Query detached;
    page.harness.OnShown(BottomMenuPage::kHost, [&](Query bar) { detached = bar.Detach(); });
    page.harness.RunUntilIdle();
    const std::vector<TickCall> gone = From(page.TickCalls(), 7);
    EXPECT_EQ(Shapes(gone), kUnsubscribePass);
    EXPECT_EQ(Ids(gone), Ids(first));

    // Out of its broadcast group, and the schedule started before is gone with the timers.
    page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
    page.harness.RunUntilIdle();
    // Three minutes is when the schedule would first subscribe the notices again. A timer that
    // outlived the removal, or a broadcast still heard, would show as extra calls.
    page.Advance(180000);
    // Seven calls from the load and seven from the removal, and nothing after them.
    EXPECT_EQ(page.TickCalls().size(), 14U);

    page.harness.OnShown(L".main-frame", [&](Query frame) { frame.Append(detached); });
    page.harness.harness().DrawFrame();
    EXPECT_EQ(Shapes(From(page.TickCalls(), 14)), kSubscribePass);
    page.PushIndex(0, "000001", 3010, 3000);
    // Three seconds cover one turn of the quote strip, every 2 s, and one of the notice ticker,
    // every 3 s.
    page.Advance(3000);
    EXPECT_EQ(page.Text(L".menu-bottom-market-price"), "3010.00");
    // This notice was pushed before the bar was taken out, so the notices already received have to
    // survive the removal.
    EXPECT_EQ(page.NoticeStrip(), "kept notice");
    page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
    page.harness.RunUntilIdle();
    page.Advance(180000);
    // 14 calls up to the removal, 7 for the new pass on return, and 4 for the schedule's first
    // turn, which unsubscribes and subscribes the two notices: 25.
    EXPECT_EQ(page.TickCalls().size(), 25U);
}

// A stored quote site can hold back the pass at load. With 其他行情 the load makes no subscription,
// and the first status 12 makes it instead.
TEST_F(BottomMenuTest, TheQuoteSiteDecidesWhetherTheFirstConnectSubscribes)
{
    struct Case {
        const wchar_t* site;
        bool subscribesAtOnce;
    } const cases[] = {{L"", true}, {L"霁舟行情", true}, {L"其他行情", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.site));
        BottomMenuPage sitePage;
        // The site is stored before Load, because the decision falls while the page loads.
        sitePage.Service()->SetLocalStorageItem(L"LOGIN_QUOTE_SITE_SHOW", c.site);
        ASSERT_TRUE(sitePage.Load());
        EXPECT_EQ(Shapes(sitePage.TickCalls()), c.subscribesAtOnce ? kSubscribePass : std::vector<std::string>());
        // ResetToken is called once at load even in the case where nothing is subscribed.
        EXPECT_EQ(sitePage.CountOf("ResetToken"), 1);
        if (!c.subscribesAtOnce) {
            sitePage.Status(12);
            EXPECT_EQ(Shapes(sitePage.TickCalls()), kSubscribePass);
        }
    }
}

// A fall is green and a rise is red. The first case falls by 12.3456 from 3000, giving 2987.65,
// -12.35 and -12.3456 / 3000 = -0.41%. A last price of 0 is no trade yet: the previous close
// 3100.456 is shown as 3100.46, with zero changes, no percent sign and white text.
TEST_F(BottomMenuTest, TheStripShowsSignedChangesInTheirColours)
{
    struct Case {
        double last;
        double pre;
        const char* shown;
        const wchar_t* colour;
    } const cases[] = {
        {3000 - 12.3456, 3000, "2987.65 -12.35 -0.41%", L"font-color-green"},
        {2505, 2500, "2505.00 +5.00 +0.20%", L"font-color-red"},
        {0, 3100.456, "3100.46 0.00 0.00", L"font-color-white"},
    };
    ASSERT_TRUE(page.Load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        page.PushIndex(0, "000001", c.last, c.pre);
        // One turn of the strip. Slot 0 alone has a quote, so the strip stays there and draws its
        // newest values at each turn.
        page.Advance(2000);
        EXPECT_EQ(page.Quote(), c.shown);
        EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "上证综指");
        // All three classes are checked, so a colour left over from the case before fails the
        // test. The comparison with a std::wstring compares the characters and not the two
        // pointers.
        for (const wchar_t* colour : {L"font-color-green", L"font-color-red", L"font-color-white"}) {
            EXPECT_EQ(page.HasClass(L".menu-bottom-market-data", colour), colour == std::wstring(c.colour))
                << Utility::ConvertString(colour);
        }
    }
}

// The strip moves to the next slot at each turn, but stays where it is when that slot has no quote
// yet. It doesn't skip ahead: slot 4 has a quote here and is still not reached before slot 3.
TEST_F(BottomMenuTest, TheStripRotatesEveryTwoSecondsAndWaitsOnASlotWithoutAQuote)
{
    ASSERT_TRUE(page.Load());
    // Slot 1 alone: nothing until slot 0 has a quote.
    page.PushIndex(1, "399001", 10010, 10000);
    // Two turns pass with slot 0 empty. Slot 1 has a quote, but the strip begins at slot 0 and so
    // shows nothing.
    page.Advance(4000);
    EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "");
    EXPECT_EQ(page.Text(L".menu-bottom-market-price"), "");

    page.PushIndex(0, "000001", 3010, 3000);
    page.PushIndex(2, "399006", 2010, 2000);
    page.PushIndex(4, "399005", 5010, 5000);
    // A code outside the strip changes nothing.
    page.PushIndex(3, "600000", 10, 9);
    // Stops 1 ms short of the next turn; the first round of the loop adds that millisecond, which
    // pins the interval to exactly 2000 ms.
    page.Advance(1999);
    EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "");
    std::vector<std::string> names;
    for (int tick = 0; tick < 5; ++tick) {
        page.Advance(tick == 0 ? 1 : 2000);
        names.push_back(page.Text(L".menu-bottom-market-name") + " " + page.Text(L".menu-bottom-market-price"));
    }
    // Slots 0, 1 and 2, then 2 twice more while slot 3 has no quote.
    EXPECT_THAT(names, ElementsAre("上证综指 3010.00", "深证成指 10010.00", "创业板指 2010.00", "创业板指 2010.00",
                                   "创业板指 2010.00"));

    // Slot 3's first quote moves the strip on.
    page.PushIndex(3, "000688", 1010, 1000);
    // With its quote in place slot 3 is shown at the next turn, then slot 4, and after the last
    // slot the strip begins again at slot 0.
    page.Advance(2000);
    EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "科创板指");
    page.Advance(2000);
    EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "中小100指");
    page.Advance(2000);
    EXPECT_EQ(page.Text(L".menu-bottom-market-name"), "上证综指");
}

TEST_F(BottomMenuTest, PushesWithoutARecordAreLogged)
{
    ASSERT_TRUE(page.Load());
    // A push is addressed by id and kind, so it has to carry the id of the current subscription to
    // reach the bar's handler.
    const std::string indexId = page.CurrentIds("6", 5)[0];
    const std::string noticeId = page.CurrentIds("7", 2)[0];
    ASSERT_TRUE(page.backends.market->Fire<dataservice::QXIndexSnapShot>({Utility::ConvertString(indexId), 6}, nullptr));
    // The log is read after the pending work has run.
    page.harness.RunUntilIdle();
    EXPECT_EQ(page.log.Find("eIndexSnapShot is empty!").size(), 1U);
    ASSERT_TRUE(page.backends.market->Fire<dataservice::QXNotice>({Utility::ConvertString(noticeId), 7}, nullptr));
    page.harness.RunUntilIdle();
    // A notice without a record logs the same text as an index quote without one, so the count
    // goes from 1 to 2.
    EXPECT_EQ(page.log.Find("eIndexSnapShot is empty!").size(), 2U);
    page.Advance(3000);
    // Quote joins three texts with spaces. Two spaces alone mean that all three are empty, so the
    // null push left no quote behind.
    EXPECT_EQ(page.Quote(), "  ");
}

TEST_F(BottomMenuTest, TheLoginListenerActsOnceOnEachChangeOfTheAuthenticationServer)
{
    ASSERT_TRUE(page.Load());
    EXPECT_EQ(page.Text(L".bottom-net-status-data"), "鉴权服务器已连接");
    // Hides the codes first, so that the loss below can be seen to show them again.
    page.Inside(L".menu-bottom-market-code", [](Query codes) { codes.Hide(); });

    // The first status 12 after the start (14) is acted on.
    page.Status(12);
    EXPECT_THAT(page.Events(), ElementsAre("/bottom-menu/login-status-change 12"));
    // The load made 7 calls, and this status 12 makes 7 more although the bar had subscribed at
    // load.
    EXPECT_EQ(page.TickCalls().size(), 14U);

    page.Status(1);
    EXPECT_THAT(page.Events(), ElementsAre("/bottom-menu/login-status-change 1"));
    EXPECT_EQ(Shapes(From(page.TickCalls(), 14)), kUnsubscribePass);
    EXPECT_EQ(page.Text(L".bottom-net-status-data"), "鉴权服务器已断开");
    EXPECT_TRUE(page.HasClass(L".bottom-net-status", L"bottom-net-status-disconnect"));
    page.Inside(L".menu-bottom-market-code", [](Query codes) {
        ASSERT_EQ(codes.GetLength(), 2);
        EXPECT_FALSE(codes.Eq(0).IsDisplayNone());
        EXPECT_FALSE(codes.Eq(1).IsDisplayNone());
    });
    EXPECT_EQ(page.log.Find("鉴权服务器已断开").size(), 1U);

    // Repeats and other statuses are ignored.
    for (const int status : {1, 5, 14}) {
        page.Status(status);
    }
    EXPECT_THAT(page.Events(), IsEmpty());
    EXPECT_EQ(page.TickCalls().size(), 21U);

    page.Status(12);
    EXPECT_THAT(page.Events(), ElementsAre("/bottom-menu/login-status-change 12"));
    EXPECT_EQ(Shapes(From(page.TickCalls(), 21)), kSubscribePass);
    EXPECT_EQ(page.Text(L".bottom-net-status-data"), "鉴权服务器已连接");
    EXPECT_FALSE(page.HasClass(L".bottom-net-status", L"bottom-net-status-disconnect"));
    // Going back to connected takes away the disconnect class alone; the base class has to stay.
    EXPECT_TRUE(page.HasClass(L".bottom-net-status", L"bottom-net-status"));
    page.Status(12);
    EXPECT_THAT(page.Events(), IsEmpty());
    // Passes so far: load, first 12, loss, second 12. That makes 28 calls, and the repeated 12
    // adds none.
    EXPECT_EQ(page.TickCalls().size(), 28U);
}

// Each site the market-data client reports lost turns the quote indicator red, with a log line and,
// when hints are asked for, the client's text in a hint; it turns green once every lost site is back.
TEST_F(BottomMenuTest, ALostQuoteSiteShowsInTheBarUntilEverySiteIsBack)
{
    // Without this setting the losses and returns would give no hints, and the list checked at the
    // end would be empty.
    page.Service()->SetLocalStorageItem(L"DisplaySet_Is_Show_Tips", L"true");
    ASSERT_TRUE(page.Load());
    const std::string connected = "行情服务器已连接";
    const std::string lost = "行情服务器已断开，正在重连";
    const std::string shLost = "行情站点SH_L2与127.0.0.1:7001的连接已断开，正在重连";
    const std::string szLost = "行情站点SZ_L2与127.0.0.1:7002的连接已断开，正在重连";
    const std::string shBack = "行情站点SH_L2已重新连接127.0.0.1:7001";
    const std::string szBack = "行情站点SZ_L2已重新连接127.0.0.1:7002";
    EXPECT_EQ(page.Text(L".bottom-quote-status-data"), connected);
    EXPECT_FALSE(page.HasClass(L".bottom-quote-status", L"bottom-net-status-disconnect"));
    // Status 3 reports a site lost and 4 a site back. SH and SZ are both lost, so SH returning
    // alone keeps the indicator red, and SZ returning turns it green. SH is then lost again,
    // status 101 changes nothing, and status 2 ends the loss at once without a return message for
    // SH.
    struct Step {
        int status;
        int market;
        std::string message;
        std::string shown;
    } const steps[] = {
        {3, 0, shLost, lost},  {3, 0, szLost, lost},      {4, 0, shBack, lost},
        {4, 0, szBack, connected}, {3, 0, shLost, lost},  {101, 1, "上海市场L2行情暂不可用", lost},
        {2, 0, "行情服务器连接成功", connected},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        page.QuoteEvent(step.status, step.message);
        EXPECT_EQ(page.Text(L".bottom-quote-status-data"), step.shown);
        EXPECT_EQ(page.HasClass(L".bottom-quote-status", L"bottom-net-status-disconnect"), step.shown == lost);
    }
    // SH is lost in the first and the fifth step, hence two lines.
    EXPECT_EQ(page.log.Find(shLost).size(), 2U);
    EXPECT_EQ(page.log.Find(szBack).size(), 1U);
    // A hint reads title, text and a number: 3 with the error title for a loss, 4 with the note
    // title for a return. The steps with status 101 and 2 give none, so seven steps leave five
    // hints.
    EXPECT_THAT(page.Hints(), ElementsAre("错误：|" + shLost + "|3", "错误：|" + szLost + "|3", "提示：|" + shBack + "|4",
                                          "提示：|" + szBack + "|4", "错误：|" + shLost + "|3"));
    EXPECT_EQ(page.Text(L".bottom-net-status-data"), "鉴权服务器已连接") << "the authentication server's state stays";
}

TEST_F(BottomMenuTest, TheHintsFollowTheTipsSetting)
{
    // The days are counted with both ends: from 15 to 20 June is 6.
    const std::string reminder = "警告|您的账号L2行情授权有效期剩余6天，请尽快续费!|2";
    const std::string lost = "错误：|鉴权服务器已断开|3";
    const std::string back = "提示：|鉴权服务器已连接|4";
    // The value "false" silences the validity reminder as well, while "true" adds the hints for
    // the authentication server's loss and return.
    struct Case {
        const wchar_t* setting;
        std::vector<std::string> hints;
    } const cases[] = {
        {L"", {reminder}},
        {L"false", {}},
        {L"true", {reminder, lost, back}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.setting));
        BottomMenuPage tipsPage;
        tipsPage.Service()->SetLocalStorageItem(L"DisplaySet_Is_Show_Tips", c.setting);
        tipsPage.backends.login->SetL2ExpireDate("20250620");
        ASSERT_TRUE(tipsPage.Load());
        tipsPage.Status(1);
        tipsPage.Status(12);
        std::vector<std::string> hints = tipsPage.Hints();
        // Both lists are sorted, so this checks which hints appear and not in what order.
        std::sort(hints.begin(), hints.end());
        std::vector<std::string> expected = c.hints;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hints, expected);
    }
}

// The day of expiry counts as a day left: 30 June gives 30 - 15 + 1 = 16, and today gives 1. The
// reminder begins below 30 days: 13 July is 29 days and reminds, 14 July is 30 and doesn't. A text
// that is no date of eight digits, such as 2025O615 with a letter O, shows the label without a
// date and gives no reminder.
TEST_F(BottomMenuTest, TheValidityShowsTheDateAndRemindsInTheLastMonth)
{
    // Today is 2025-06-15.
    struct Case {
        const char* expiry;
        const char* shown;
        // Null where no hint at all is expected.
        const char* reminder;
    } const cases[] = {
        {"20250630", "有效期：2025-06-30", "您的账号L2行情授权有效期剩余16天，请尽快续费!"},
        {"20250615", "有效期：2025-06-15", "您的账号L2行情授权有效期剩余1天，请尽快续费!"},
        {"20250614", "有效期：2025-06-14", "您的账号L2行情授权已过期，请尽快续费!"},
        {"20250713", "有效期：2025-07-13", "您的账号L2行情授权有效期剩余29天，请尽快续费!"},
        {"20250714", "有效期：2025-07-14", nullptr},
        {"", "账号有效期：", nullptr},
        {"2025-6", "账号有效期：", nullptr},
        {"2025O615", "账号有效期：", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry);
        BottomMenuPage datePage;
        datePage.backends.login->SetL2ExpireDate(c.expiry);
        ASSERT_TRUE(datePage.Load());
        EXPECT_EQ(datePage.Text(L".menu-bottom-validity"), c.shown);
        const std::vector<std::string> hints = datePage.Hints();
        if (c.reminder != nullptr) {
            EXPECT_THAT(hints, ElementsAre(std::string("警告|") + c.reminder + "|2"));
        } else {
            EXPECT_THAT(hints, IsEmpty());
        }
    }
}

TEST_F(BottomMenuTest, TheBarShowsTheAccountAndTheSettingButtonAsksForTheRouteTable)
{
    ASSERT_TRUE(page.Load());
    EXPECT_EQ(page.Text(L".menu-bottom-account"), "u1001");
    // The bar's own button, in its closed content: the title bar has one of the same class.
    Rect button;
    page.Inside(L".setting-frame", [&](Query found) { button = found.Eq(0).OffsetRect(); });
    // Without a laid-out size the centre computed below would not lie on the button, and the click
    // would test nothing.
    ASSERT_GT(button.right - button.left, 0);
    page.harness.Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    // The trailing space is the separator before the event's text, which is empty here.
    EXPECT_THAT(page.Events(), ElementsAre("/bottom-menu/route-table-change "));
}

// The limit lies between 45 and 46 bytes of content: 45 is refused and 46 is shown. A long content
// without a headline is refused too, and so is a notice of a market the bar hasn't subscribed.
TEST_F(BottomMenuTest, ANoticeNeedsAHeadlineAndMoreThanFortyFiveBytes)
{
    ASSERT_TRUE(page.Load());
    page.PushNotice("SH", "short", Content(45));
    page.PushNotice("SH", "", Content(80));
    page.PushNotice("BJ", "elsewhere", Content(80));
    page.Advance(3000);
    EXPECT_EQ(page.NoticeStrip(), "");
    // One line each for the short notice and the one without a headline; the size in the line
    // stays 0, as neither is kept.
    EXPECT_EQ(page.log.Find("[bIsValid = 0] size = 0 [SH 000001]").size(), 2U);

    page.PushNotice("SH", "long enough", Content(46));
    page.Advance(3000);
    EXPECT_EQ(page.NoticeStrip(), "long enough");
    // The content has 46 bytes and the log line closes after 45 of them, so the logged text is cut
    // there.
    EXPECT_EQ(page.log.Find("[bIsValid = 1] size = 1 [SH 000001] time: 0 level: 0 headline: long enough [" + Content(45) + "]").size(), 1U);
}

TEST_F(BottomMenuTest, TheTickerShowsTheLastTenOfEachMarketNewestFirstAndSzFirst)
{
    ASSERT_TRUE(page.Load());
    // Of twelve notices the last ten stay, SH12 down to SH3; SH1 and SH2 drop out. The eleventh
    // turn is back at SH12.
    for (int n = 1; n <= 12; ++n) {
        page.PushNotice("SH", "SH" + std::to_string(n), Content(60));
    }
    std::vector<std::string> shown;
    for (int tick = 0; tick < 11; ++tick) {
        page.Advance(3000);
        shown.push_back(page.NoticeStrip());
    }
    EXPECT_THAT(shown, ElementsAre("SH12", "SH11", "SH10", "SH9", "SH8", "SH7", "SH6", "SH5", "SH4", "SH3", "SH12"));

    // A new notice starts the ticker again at the front: the SZ notices come before the SH ones.
    page.PushNotice("SZ", "SZ1", Content(60));
    shown.clear();
    for (int tick = 0; tick < 3; ++tick) {
        page.Advance(3000);
        shown.push_back(page.NoticeStrip());
    }
    // The ticker stood at SH12 when SZ1 came in. Starting again at the front, it shows SZ1 and
    // then the SH notices from their newest.
    EXPECT_THAT(shown, ElementsAre("SZ1", "SH12", "SH11"));
}

TEST_F(BottomMenuTest, HoveringTheNoticesHoldsTheTickerWhichGoesOnFromTheSamePlace)
{
    ASSERT_TRUE(page.Load());
    for (const char* headline : {"N1", "N2", "N3"}) {
        page.PushNotice("SH", headline, Content(60));
    }
    page.Advance(3000);
    ASSERT_EQ(page.NoticeStrip(), "N3");
    const std::optional<Rect> infos = page.harness.BoxOf(L".infos");
    ASSERT_TRUE(infos);
    page.harness.MouseMove(infos->left + 5, infos->top + infos->GetHeight() / 2);
    // Long enough for three turns, none of which may happen while the pointer is over the notices.
    page.Advance(9000);
    EXPECT_EQ(page.NoticeStrip(), "N3");
    page.harness.MouseMove(5, 5);
    page.Advance(3000);
    // N2 follows N3, so the turns missed during the hover are not made up for.
    EXPECT_EQ(page.NoticeStrip(), "N2");
}

TEST_F(BottomMenuTest, AClickOnTheNoticesOpensTheFirstNoticeOfTheHeadlineAndItsButtonClosesIt)
{
    ASSERT_TRUE(page.Load());
    page.PushNotice("SH", "same", "older content of the same headline, long enough to be kept");
    // Both notices share one headline. The lookup goes by headline and meets the newer notice
    // first, so the dialog has to show this content.
    page.PushNotice("SH", "same", "newer content of the same headline, long enough to be kept");
    // Nothing shown yet: a click opens nothing.
    ASSERT_TRUE(page.harness.Click(L".infos"));
    page.harness.OnShown(L".tessel-ui-dialog-extend-frame", [](Query frames) { EXPECT_EQ(frames.GetLength(), 0); });
    // Off the notices, which hold the ticker while hovered.
    page.harness.MouseMove(5, 5);

    page.Advance(3000);
    ASSERT_EQ(page.NoticeStrip(), "same");
    ASSERT_TRUE(page.harness.Click(L".infos"));
    // Filled in while the dialog is examined and used after the callback has ended, where the
    // click is made.
    Rect button;
    page.harness.OnShown(L".main-frame", [&](Query frame) {
        const Query dialog = frame.Children(L".tessel-ui-dialog-extend-frame");
        ASSERT_EQ(dialog.GetLength(), 1);
        EXPECT_TRUE(dialog.HasClass(L"tessel-ui-dialog-extend-frame-modal"));
        EXPECT_EQ(dialog.Find(L".tessel-ui-dialog-extend-title-label").Text(), L"公告");
        EXPECT_EQ(dialog.Find(L".text").Text(), L"newer content of the same headline, long enough to be kept");
        // The box measures 800 x 600.
        const Rect box = dialog.Find(L".tessel-ui-dialog-extend").OffsetRect();
        EXPECT_EQ(box.GetWidth(), 800);
        EXPECT_EQ(box.GetHeight(), 600);
        button = dialog.Find(L"#confirm-button1").OffsetRect();
    });
    page.harness.Click(button.left + button.GetWidth() / 2, button.top + button.GetHeight() / 2);
    page.harness.OnShown(L".tessel-ui-dialog-extend-frame", [](Query frames) { EXPECT_EQ(frames.GetLength(), 0); });
    // The template stays in the bar for the next opening.
    ASSERT_TRUE(page.harness.Click(L".infos"));
    page.harness.OnShown(L".tessel-ui-dialog-extend-frame", [](Query frames) { EXPECT_EQ(frames.GetLength(), 1); });
}

TEST_F(BottomMenuTest, ConnectedBeforeNineTheNoticesAreSubscribedAgainOnceAfterNine)
{
    struct Case {
        long long connected;
        bool watched;
    } const cases[] = {{20250616085950000LL, true}, {20250616090000000LL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connected);
        BottomMenuPage clockPage;
        ASSERT_TRUE(clockPage.Load(c.connected));
        ASSERT_EQ(clockPage.TickCalls().size(), 7U);
        clockPage.Advance(15000);
        EXPECT_EQ(clockPage.TickCalls().size(), 7U);
        clockPage.Advance(1000);
        if (c.watched) {
            // At 09:00:06, then 500 ms later.
            EXPECT_THAT(Shapes(From(clockPage.TickCalls(), 7)),
                        ElementsAre("UnsubscribeTickData 7 SH 000001", "UnsubscribeTickData 7 SZ 399001",
                                    "SubscribeTickData 7 SH 000001", "SubscribeTickData 7 SZ 399001"));
            // The test moved the clock by 16 s, to 09:00:06.000. The extra 500 ms are the bar's
            // own pause between unsubscribing and subscribing.
            EXPECT_EQ(Utility::GetCurrentDateTime(), 20250616090006500LL);
            EXPECT_EQ(clockPage.log.Find("[BottomMenu][SetInterval2] end... nTime = 90006").size(), 1U);
        }
        clockPage.Advance(30000);
        // Half a minute later the count is unchanged, so the renewal happens once: 7 + 4 = 11
        // calls.
        EXPECT_EQ(clockPage.TickCalls().size(), c.watched ? 11U : 7U);
    }
}

TEST_F(BottomMenuTest, ATradeDateChangeSubscribesTheNoticesAgainEightTimesEveryThreeMinutes)
{
    ASSERT_TRUE(page.Load());
    // Other names and empty messages are not heard.
    page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"");
    page.Service()->BroadcastMessage(L"/bottom-menu/trade-date-change", L"true");
    page.harness.RunUntilIdle();
    page.Advance(180000);
    EXPECT_EQ(page.TickCalls().size(), 7U);

    // The starting point from which the turns below are measured.
    const long long broadcast = Utility::GetCurrentTimestamp();
    page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
    page.harness.RunUntilIdle();
    // When each re-subscription started, in seconds after the broadcast; a second broadcast a minute
    // after the first changes nothing.
    std::vector<long long> starts;
    std::size_t seen = page.TickCalls().size();
    // Thirty minutes in steps of one second. The eighth turn comes at minute 24, so a ninth at
    // minute 27 would still be caught.
    for (int second = 1; second <= 30 * 60; ++second) {
        if (second == 60) {
            page.Service()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
            page.harness.RunUntilIdle();
        }
        // Read before the step, because a renewal pauses for 500 ms and moves the clock beyond the
        // second advanced here. Adding 1000 to this value leaves the pause out.
        const long long before = Utility::GetCurrentTimestamp();
        page.harness.Advance(std::chrono::milliseconds(1000));
        const std::vector<TickCall> calls = page.TickCalls();
        if (calls.size() != seen) {
            EXPECT_EQ(Shapes(From(calls, seen)),
                      std::vector<std::string>({"UnsubscribeTickData 7 SH 000001", "UnsubscribeTickData 7 SZ 399001",
                                                "SubscribeTickData 7 SH 000001", "SubscribeTickData 7 SZ 399001"}));
            starts.push_back((before + 1000 - broadcast) / 1000);
            seen = calls.size();
        }
    }
    ASSERT_EQ(starts.size(), 8U);
    EXPECT_EQ(starts.front(), 180);
    // Eight turns of 180 s end at 1440 s. The broadcast at second 60 neither shifts them nor adds
    // any.
    EXPECT_EQ(starts.back(), 24 * 60);
    EXPECT_EQ(page.log.Find("[BottomMenu][SetInterval] SubScribeNotifyData end...[8]").size(), 1U);
    EXPECT_EQ(page.log.Find("[BottomMenu][SetInterval] ClearInterval.").size(), 1U);
}

}  // namespace
}  // namespace norvane::tessel::test
