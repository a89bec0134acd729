/*
 * Checks the fake market backend and the FakeBackends object that installs the fakes in the data
 * service. The tests call the fake as the program would, then read its log, its subscriptions or
 * what the handlers heard. Fired events run on the fake's thread, yet the results are read right
 * after the Fire calls without a lock, so the tests depend on those calls waiting for the
 * handlers. The fixture makes new backends for each test, so no handler, table or connection state
 * carries over.
 */
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/testing/FakeBackends.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

using dataservice::CodeTableItem;
using dataservice::ConnectResponseInfo;
using dataservice::QXIndexSnapShot;
using dataservice::QXNotice;
using dataservice::QXOrderQueue;
using dataservice::QXSnapShot;
using dataservice::QXStepTrade;
using dataservice::QXStepTradeQueue;
using dataservice::UI_Key;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts the market before the code, as in "SH600001", so that the same code in two markets stays
// distinct in the expectations.
std::vector<std::string> Codes(const std::vector<CodeTableItem>& items)
{
    std::vector<std::string> codes;
    for (const CodeTableItem& item : items) {
        codes.push_back(std::string(item.market) + item.code);
    }
    return codes;
}

class FakeMarketBackendTest : public ::testing::Test {
protected:
    FakeMarketBackend& market() { return *backends.market; }

    FakeBackends backends;
};

TEST_F(FakeMarketBackendTest, TheDataServiceServesTheFakesForTheProgramsIdsOnly)
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    EXPECT_EQ(service->GetMarketBackend(L"backend.market.dorn", L""), backends.market);
    EXPECT_EQ(service->GetLoginBackend(L"backend.login.dorn", L""), backends.login);
    // An id the fakes do not stand for gives null. The next check shows that the kind counts too:
    // the market's id is no login backend.
    EXPECT_EQ(service->CreateMarketBackend(L"backend.market.other", L""), nullptr);
    EXPECT_EQ(service->CreateLoginBackend(L"backend.market.dorn", L""), nullptr);
    EXPECT_EQ(service->GetUpdateBackend(L"backend.update.qx", L""), backends.update);
    EXPECT_EQ(service->CreateUpdateBackend(L"backend.update.other", L""), nullptr);
}

TEST(FakeBackendsTest, TheProgramsUpdateBackendCanTakeThePlaceOfTheFake)
{
    const FakeBackends backends(FakeBackends::UpdateBackendKind::Program);
    // The program's own backend answers to the same id as the fake it replaces, is not yet
    // started, and leaves the market fake in place.
    const std::shared_ptr<dataservice::UpdateBackend> update =
        dataservice::GetDataService()->GetUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(update, nullptr);
    EXPECT_NE(update, backends.update);
    EXPECT_EQ(update->GetUri(), L"backend.update.qx");
    EXPECT_FALSE(update->IsStarted());
    EXPECT_EQ(dataservice::GetDataService()->GetMarketBackend(L"backend.market.dorn", L""), backends.market);
}

TEST(FakeBackendsTest, EachTestStartsWithAFreshDataService)
{
    // Held past the end of the first FakeBackends on purpose: while this pointer keeps the old
    // backend alive, a new one cannot get the same address, so the inequality at the end is
    // meaningful.
    std::shared_ptr<dataservice::MarketBackend> first;
    {
        const FakeBackends backends;
        dataservice::GetDataService()->SetLocalStorageItem(L"KEY", L"value");
        first = dataservice::GetDataService()->GetMarketBackend(L"backend.market.dorn", L"");
    }
    const FakeBackends next;
    // The value stored through the first data service is gone; a missing key reads as an empty
    // string.
    EXPECT_EQ(dataservice::GetDataService()->GetLocalStorageItem(L"KEY"), L"");
    EXPECT_NE(dataservice::GetDataService()->GetMarketBackend(L"backend.market.dorn", L""), first);
}

TEST_F(FakeMarketBackendTest, TheCodeSearchKeepsThePrefixMarketAndMaximumRules)
{
    // Deliberately not in code order: 600001 stands before 600000, so the expected results show
    // that a search keeps the order of the table.
    std::vector<CodeTableItem> table = {MakeCodeTableItem("600001", L"邯郸钢铁", "SH"),
                                        MakeCodeTableItem("000001", L"平安银行", "SZ"),
                                        MakeCodeTableItem("600000", L"浦发银行", "SH"),
                                        MakeCodeTableItem("600002", L"齐鲁石化", "SZ")};
    // Adds 601100 to 601159, ten more than the largest result of 50, so that the limit shows.
    for (int index = 0; index < 60; ++index) {
        table.push_back(MakeCodeTableItem("601" + std::to_string(100 + index), L"证券", "SH"));
    }
    market().SetCodeTable(table);
    struct Case {
        std::string keyword;
        int max;
        std::string market;
        std::vector<std::string> codes;
    };
    // An empty keyword finds nothing rather than everything. The case with maximum 1 and market SZ
    // shows that the market is filtered before the maximum is applied: two SH entries match "600"
    // earlier in the table, yet SZ600002 is still found. With "60" and maximum 2, the first two
    // table entries fill the result.
    const Case cases[] = {
        {"", 10, "", {}},
        {"600", 10, "", {"SH600001", "SH600000", "SZ600002"}},
        {"600", 10, "SH", {"SH600001", "SH600000"}},
        {"600", 1, "SZ", {"SZ600002"}},
        {"60", 2, "", {"SH600001", "SH600000"}},
        {"7", 10, "", {}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(Codes(market().SearchCodeTable(each.keyword, each.max, each.market, std::chrono::milliseconds(16))), each.codes)
            << each.keyword << " " << each.max << " " << each.market;
    }
    // Below 1 or above 49 means 50.
    for (const auto& [max, found] : {std::pair{0, 50}, std::pair{-3, 50}, std::pair{1, 1}, std::pair{49, 49},
                                     std::pair{50, 50}, std::pair{100, 50}}) {
        const std::vector<CodeTableItem> items = market().SearchCodeTable("601", max, "SH", std::chrono::milliseconds(16));
        EXPECT_EQ(items.size(), static_cast<std::size_t>(found)) << max;
        EXPECT_STREQ(items.front().code, "601100") << max;
    }
    // The first search logged is the one with the empty keyword and market, which leave gaps
    // between the commas; 16 is the time limit in milliseconds.
    EXPECT_EQ(market().Log().TextsOf("SearchCodeTable").front(), "SearchCodeTable(, 10, , 16)");
}

TEST_F(FakeMarketBackendTest, TheSearchHistoryNamesTheMarketsAndKeepsEachPlaceOnce)
{
    market().AddSearchHistory(L"600000", L"浦发银行", L"沪", true, false);
    market().AddSearchHistory(L"000001", L"平安银行", L"深", false, false);
    // The first entry came in under 沪, which is stored as SH, so this is the same place again and
    // adds nothing. The next call has the same code under SZ, which counts as a place of its own.
    market().AddSearchHistory(L"600000", L"浦发银行", L"SH", false, false);
    market().AddSearchHistory(L"600000", L"浦发", L"SZ", false, false);
    const std::vector<CodeTableItem> history = market().GetSearchHistory();
    EXPECT_THAT(Codes(history), ElementsAre("SH600000", "SZ000001", "SZ600000"));
    // The first call passed true and the repeat false: the entry keeps its first values as well as
    // its position.
    EXPECT_TRUE(history[0].isReg);
    EXPECT_EQ(history[0].name, Utility::ConvertStringWidthEncoding(L"浦发银行", L"GBK"));
    EXPECT_EQ(market().Log().TextsOf("AddSearchHistory").front(), "AddSearchHistory(600000, 浦发银行, 沪, true, false)");
    // With the last argument true the call empties the history instead of adding to it.
    market().AddSearchHistory(L"", L"", L"", false, true);
    EXPECT_THAT(market().GetSearchHistory(), IsEmpty());
}

TEST_F(FakeMarketBackendTest, ConnectEventsReachTheConnectCallbackAndEveryHandlerOnTheFakesThread)
{
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    // Builds a handler that carries its own copy of the name, since the handlers run long after
    // the argument is gone. The vectors are captured by reference and have to outlive the firing.
    const auto hear = [&](const std::string& who) {
        return [&, who](std::shared_ptr<ConnectResponseInfo>& event) {
            heard.push_back(who + " " + std::to_string(event->status) + " " + std::to_string(event->market) + " " +
                            event->message);
            threads.push_back(std::this_thread::get_id());
        };
    };
    market().SetConnectEventHandler(L"page-b", hear("b"));
    market().SetConnectEventHandler(L"page-a", hear("a"));
    // Connect only registers its callback here; the connection stays down until a connect event
    // with status 2 is fired. Status 102 reaches the handlers but does not count as connected.
    market().Connect(nullptr, hear("connect"));
    EXPECT_FALSE(market().IsConnected());
    market().FireConnect(102, 1, 2, "L2");
    EXPECT_FALSE(market().IsConnected());
    market().FireConnect(2, 0, 0, "connected");
    EXPECT_TRUE(market().IsConnected());
    // Removes page-a alone. The callback given to Connect and page-b still hear the last event.
    market().RemoveEventHandlers(L"page-a");
    market().FireConnect(200, 2, 20240102);
    // For each event the Connect callback comes first, then the handlers in the order of their
    // names, although page-b was registered before page-a.
    EXPECT_THAT(heard, ElementsAre("connect 102 1 L2", "a 102 1 L2", "b 102 1 L2", "connect 2 0 connected",
                                   "a 2 0 connected", "b 2 0 connected", "connect 200 2 ", "b 200 2 "));
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, market().HandlerThreadId());
    }
    EXPECT_NE(market().HandlerThreadId(), std::this_thread::get_id());
}

TEST_F(FakeMarketBackendTest, SubscriptionsWaitForTheConnectionAndAreRecordedWithTheirArguments)
{
    const UI_Key board{L"board", 1};
    // Refused with -1 while there is no connection, and not kept for later, but still logged: the
    // log below holds three calls although only two were accepted.
    EXPECT_EQ(market().SubscribeTickData(board, 1, "SH", "600000"), -1);
    EXPECT_THAT(market().Subscriptions(), IsEmpty());
    market().FireConnect(2);
    EXPECT_EQ(market().SubscribeTickData(board, 1, "SH", "600000"), 0);
    EXPECT_EQ(market().SubscribeTickData({L"board", 2}, 2, "SH", "600000"), 0);
    // Takes away the board/1 subscription only; the one under board/2 for the same security stays.
    EXPECT_EQ(market().UnsubscribeTickData(board, 1, "SH", "600000"), 0);
    EXPECT_THAT(market().Subscriptions(), ElementsAre(FakeMarketBackend::Subscription{{L"board", 2}, 2, "SH", "600000"}));
    EXPECT_THAT(market().Log().TextsOf("SubscribeTickData"),
                ElementsAre("SubscribeTickData(board/1, 1, SH, 600000)", "SubscribeTickData(board/1, 1, SH, 600000)",
                            "SubscribeTickData(board/2, 2, SH, 600000)"));
}

// Records reach only the handler registered under their exact key, for their kind of record.
TEST_F(FakeMarketBackendTest, RecordsReachTheHandlerOfTheirKeyAndKindOnTheFakesThread)
{
    std::vector<std::string> heard;
    const auto hear = [&](const std::string& kind) {
        // The second parameter is generic so that one lambda fits the handler types of all six
        // kinds of record. The thread is checked inside, where the handler runs.
        return [&, kind](UI_Key key, auto&) {
            heard.push_back(kind + " " + Utility::ConvertString(key.uuid) + "/" + std::to_string(key.kind));
            EXPECT_EQ(std::this_thread::get_id(), market().HandlerThreadId());
        };
    };
    market().SetQXSnapShotEventHandler({L"b", 1}, hear("snapshot"));
    market().SetQXStepTradeEventHandler({L"b", 2}, hear("trade"));
    market().SetQXStepTradeQueueEventHandler({L"b", 4}, hear("trade queue"));
    market().SetQXOrderQueueEventHandler({L"b", 3}, hear("order queue"));
    market().SetQXIndexEventHandler({L"bar", 6}, hear("index"));
    market().SetPushNotifySnapshotEventHandler({L"bar", 7}, hear("notice"));

    EXPECT_TRUE(market().Fire({L"b", 1}, std::make_shared<QXSnapShot>()));
    EXPECT_TRUE(market().Fire({L"b", 2}, std::make_shared<QXStepTrade>()));
    EXPECT_TRUE(market().Fire({L"b", 4}, std::make_shared<QXStepTradeQueue>()));
    EXPECT_TRUE(market().Fire({L"b", 3}, std::make_shared<QXOrderQueue>()));
    EXPECT_TRUE(market().Fire({L"bar", 6}, std::make_shared<QXIndexSnapShot>()));
    EXPECT_TRUE(market().Fire({L"bar", 7}, std::make_shared<QXNotice>()));
    // The key b/2 has a handler, but for trades, so a snapshot sent to it is not delivered. The
    // next line tries a key that has no handler at all.
    EXPECT_FALSE(market().Fire({L"b", 2}, std::make_shared<QXSnapShot>()));
    EXPECT_FALSE(market().Fire({L"other", 1}, std::make_shared<QXSnapShot>()));
    EXPECT_THAT(heard, ElementsAre("snapshot b/1", "trade b/2", "trade queue b/4", "order queue b/3", "index bar/6",
                                   "notice bar/7"));

    market().Stop();
    // This same key took a snapshot before Stop; afterwards Fire reports that nobody received it.
    EXPECT_FALSE(market().Fire({L"b", 1}, std::make_shared<QXSnapShot>()));
}

TEST_F(FakeMarketBackendTest, ServersStartBondsAndTheConnectionTableBehaveAsTheProgramsBackend)
{
    dataservice::QuoteServerInfo first;
    first.ip = "127.0.0.1";
    first.port = 7301;
    first.username = "user";
    first.password = "secret";
    first.token = "token";
    // The second server is left at its defaults, which the log shows as ":0 " with an empty
    // address and user. The password and the token do not appear in the log text.
    market().SetServerAddressList({first, {}});
    std::vector<dataservice::QuoteServerInfo> stored;
    market().GetServerAddressList(stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].token, "token");
    // Called without an argument, yet logged with true, the value it takes by default.
    market().ResetToken();
    EXPECT_THAT(market().Log().TextsOf("SetServerAddressList"), ElementsAre("SetServerAddressList(127.0.0.1:7301 user, :0 )"));
    EXPECT_THAT(market().Log().TextsOf("ResetToken"), ElementsAre("ResetToken(true)"));

    market().Start();
    EXPECT_TRUE(market().IsStarted());
    // Starting alone does not load the bond list. EnableBondsInfo has to come first, and the
    // second Start then loads it.
    EXPECT_FALSE(market().IsBondListLoaded());
    market().EnableBondsInfo();
    market().Start();
    EXPECT_TRUE(market().IsBondListLoaded());

    market().SetConnectionStatus({{"0_SH_L2", "127.0.0.1:7301_"}, {"0_SZ_L2", "127.0.0.1:7301_"}});
    market().SetAvailableServerList({{"SH_L2", {"127.0.0.1:7301_主站", "127.0.0.1:7302_备站"}}});
    // The name SH_L2 selects the connection "0_SH_L2", whose value changes from port 7301 to 7302;
    // the SZ connection keeps its server.
    EXPECT_TRUE(market().ChangeServer(L"127.0.0.1:7302", L"SH_L2"));
    EXPECT_EQ(market().GetCurrentConnectionStatus().at("0_SH_L2"), "127.0.0.1:7302_");
    EXPECT_EQ(market().GetCurrentConnectionStatus().at("0_SZ_L2"), "127.0.0.1:7301_");
    EXPECT_EQ(market().GetAvailableServerList().at("SH_L2").size(), 2u);

    const UI_Key key{L"page", 9};
    bool extra = false;
    market().SetExtraEventHandler(key, [&extra] { extra = true; });
    EXPECT_TRUE(market().FireExtra(key));
    EXPECT_TRUE(extra);
    // Takes only the uuid, and so removes the handler registered under page with kind 9.
    market().RemoveEventHandlers(L"page");
    EXPECT_FALSE(market().FireExtra(key));
    market().SetRefreshFrequency(L"SH", 300);
    EXPECT_EQ(market().GetRefreshFrequency(L"SH"), 300u);
    // A market whose frequency was never set reads as 0.
    EXPECT_EQ(market().GetRefreshFrequency(L"SZ"), 0u);
}

}  // namespace
}  // namespace norvane::tessel::test
