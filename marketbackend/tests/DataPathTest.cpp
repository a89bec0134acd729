/*
 * Drives the backend through the vendor's callbacks and the simulated client, and checks what its
 * handlers, log, registry and code table then show. The main fixture connects to a paused exchange
 * first, because subscriptions are refused before the connect event. A test sets a handler,
 * subscribes, feeds records on its own thread and waits for the backend's IO thread before it
 * reads what arrived. Collected records and events are shared with that thread and so kept under a
 * mutex. Code search, bond list and number parsing are tested at the end, partly without a
 * connection.
 */
#include "BackendFixture.h"

#include "marketbackend/VendorCallbacks.h"
#include "marketbackend/VendorSubscriptionRegistry.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <marlet/sim/SiteList.h>
#include <marlet/sim/Universe.h>

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>

namespace norvane::tessel::marketDORN::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using dataservice::MarketBackend;

// A search that may wait out a table being loaded.
constexpr std::chrono::milliseconds kSearchWait{3000};

// The records the handlers of one key received, in order.
template <typename Record>
class Inbox {
public:
    // The key is dropped, so one inbox registered under several keys merges their records in order
    // of arrival. The handler holds a bare pointer to the inbox, which therefore has to outlive
    // the deliveries.
    dataservice::MarketBackend::RecordEventHandler<Record> Handler()
    {
        return [this](UI_Key, std::shared_ptr<Record>& record) {
            const std::lock_guard lock(mutex_);
            records_.push_back(record);
        };
    }
    void Clear()
    {
        const std::lock_guard lock(mutex_);
        records_.clear();
    }
    // Returns a copy made under the lock, so a test can walk it while further records arrive. The
    // records themselves are shared, not copied.
    std::vector<std::shared_ptr<Record>> Records() const
    {
        const std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Record>> records_;
};

std::shared_ptr<pricor::PricorDepthData> Depth(double lastPrice, std::int32_t status = 0)
{
    auto record = std::make_shared<pricor::PricorDepthData>();
    record->timestamp = 1'704'162'600'000;  // 2024-01-02 10:30 at UTC+8
    record->lastPrice = lastPrice;
    record->tradingStatus = status;
    for (std::size_t gear = 0; gear < 10; ++gear) {
        record->bidPrice[gear] = lastPrice - 0.01 * static_cast<double>(gear + 1);
        record->askPrice[gear] = lastPrice + 0.01 * static_cast<double>(gear + 1);
        record->bidVolume[gear] = record->askVolume[gear] = 100 * static_cast<std::int32_t>(gear + 1);
    }
    return record;
}

// Fills five gears, all at the same distance from the last price, so a test can tell filled gears
// (volume 7) from those the backend has to leave at zero.
std::shared_ptr<pricor::PricorAllData> Level1(double lastPrice)
{
    auto record = std::make_shared<pricor::PricorAllData>();
    record->timestamp = 1'704'162'600'000;
    record->lastPrice = lastPrice;
    for (std::size_t gear = 0; gear < 5; ++gear) {
        record->bidPrice[gear] = lastPrice - 0.01;
        record->askPrice[gear] = lastPrice + 0.01;
        record->bidVolume[gear] = record->askVolume[gear] = 7;
    }
    return record;
}

class DataPathTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base SetUp clears the overrides, so the level2 override has to come after it, and
        // before ConnectToExchange to count for this connection.
        BackendTest::SetUp();
        Backend();
        StartBackend();
        // Level-2 rights come with the connection.
        tolm::sim::setOverride("level2", level2Rights);
        exchange = ConnectToExchange();
        // Drops the calls made while connecting, so that a test counts its own from zero.
        tolm::sim::clearCalls();
    }

    // Read once, in SetUp, before the connection. A derived fixture has to assign it before
    // calling this SetUp; a later change has no effect.
    std::string level2Rights = "1";

    // A Shanghai convertible bond of the exchange and its stock.
    const tolm::sim::Instrument& ShanghaiBond() const
    {
        // Takes the first match and returns a reference into the exchange's list, valid as long as
        // the exchange lives. If nothing matches, the exception fails the test instead of letting
        // it run on a made-up bond.
        for (const tolm::sim::Instrument& each : exchange->universe().instruments()) {
            if (each.market == "SH" && each.kind == tolm::sim::InstrumentKind::Bond && !each.underlyingCode.empty()) {
                return each;
            }
        }
        throw std::logic_error("no Shanghai bond");
    }

    // Writes the bond list file with the bonds (bond code, stock code, conversion price) and loads it.
    void LoadBonds(const std::vector<std::tuple<std::string, std::string, std::string>>& bonds)
    {
        std::string json = "[";
        for (const auto& [bond, stock, price] : bonds) {
            // The string holds just the opening bracket on the first pass, so its size is 1 and no
            // comma is written; later objects get one in front.
            json += std::string(json.size() > 1 ? "," : "") + "{\"bondCode\":\"" + bond + "\",\"secCode\":\"" + stock +
                    "\",\"conversionPrice\":\"" + price + "\",\"market\":\"上交所\",\"worth\":\"\"}";
        }
        std::filesystem::create_directories(folder.Path() / "Resources" / "config");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before GetBondsInfo reads it. The folder is the resource base that SetUp set.
        std::ofstream(folder.Path() / "Resources" / "config" / "BondsInfo") << json << "]";
        backend->GetBondsInfo();
    }

    // The records reach the backend as the vendor's delivery thread hands them over, then the handlers.
    void Feed(void (*callback)(int, int, const tolm::RecordVector&, const pricor::TSMetaInfo&), const std::string& market,
              const std::string& code, std::int32_t type, tolm::RecordVector records)
    {
        // The callback runs on the test's thread and the wait lets the backend finish with the
        // records, so handlers have run when Feed returns. A failed wait ends Feed itself; the
        // test is marked failed but goes on.
        callback(type, 0, records, pricor::TSMetaInfo{market, code, type});
        ASSERT_TRUE(backend->WaitForIoThread());
    }

    // Switches the market's level through the client, as the feed reports it.
    void SwitchLevel(const std::string& market, tolm::EQuoteLevel level)
    {
        // The order matters: the client is drained first so that its level callback has been
        // delivered, and then the IO thread is awaited, which may have work only because of that
        // callback.
        tolm::changeQuoteLevel(level, market);
        ASSERT_TRUE(tolm::sim::drain());
        ASSERT_TRUE(backend->WaitForIoThread());
    }

    static bool Live(const std::string& market, const std::string& code, std::int64_t type)
    {
        // Asks the process-wide registry, not the backend's list of subscribers, so it shows what
        // is held at the vendor for this market, code and data type.
        return VendorSubscriptionRegistry::Instance().HasLatest(VendorSubscriptionRegistry::Key(market, code, type));
    }

    // Filled by the handler and read by the test, both under eventsMutex. As members they outlive
    // the handler, because TearDown stops the backend before the fixture is destroyed.
    std::vector<std::shared_ptr<ConnectResponseInfo>> events;
    std::mutex eventsMutex;
    void ListenToEvents()
    {
        backend->SetConnectEventHandler(L"events", [this](std::shared_ptr<ConnectResponseInfo>& event) {
            const std::lock_guard lock(eventsMutex);
            events.push_back(event);
        });
    }

    std::shared_ptr<tolm::sim::Server> exchange;
};

// Codes the exchange does not list, so that only the records a test feeds arrive.
TEST_F(DataPathTest, TheTestsOwnCodesAreUnknownToTheExchange)
{
    for (const char* code : {"600999", "110899"}) {
        EXPECT_EQ(exchange->universe().find("SH", code), nullptr) << code;
    }
}

// Derives from the plain fixture, so the tests set their handlers and callbacks before they
// connect, and see the first connect event themselves.
class ConnectEventTest : public BackendTest {};

TEST_F(ConnectEventTest, AConnectionLoadsTheCodeTableThenCallsTheCallbackOnceThenTheHandlers)
{
    Backend();
    StartBackend();
    const auto exchange = StartExchange();
    StoreServersOf(*exchange);
    std::mutex mutex;
    std::vector<std::string> order;
    std::thread::id callbackThread;
    std::size_t tableAtCallback = 0;
    backend->SetConnectEventHandler(L"page", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        order.push_back("handler " + std::to_string(event->status) + " " + std::to_string(event->market));
    });
    backend->Connect(nullptr, [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        callbackThread = std::this_thread::get_id();
        // Searching from inside the callback proves that the table is already loaded at this
        // point: a non-zero size here means the load came first.
        tableAtCallback = backend->SearchCodeTable("6", 0, "", kSearchWait).size();
        order.push_back("callback " + std::to_string(event->status));
    });
    ASSERT_TRUE(WaitFor([&] {
        const std::lock_guard lock(mutex);
        return order.size() >= 2;
    }));
    // Two entries end the wait above, but this second wait lets a surplus call show up too, which
    // the exact comparison below would then reject.
    ASSERT_TRUE(backend->WaitForIoThread());
    EXPECT_THAT(order, ElementsAre("callback 2", "handler 2 0"));
    EXPECT_GT(tableAtCallback, 0u);
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(backend->IsConnected());
    // Full codes that must not be in the table under these markets. Other codes could share the
    // prefix, so the items are compared one by one, and an empty result passes as well.
    for (const auto& [market, code] : {std::pair{"SH", "000001"}, std::pair{"SZ", "399001"}}) {
        for (const CodeTableItem& item : backend->SearchCodeTable(code, 0, market, kSearchWait)) {
            EXPECT_NE(std::string(item.code), code) << market;
        }
    }
    EXPECT_THAT(log.Find("> - DORN ConnectCallBack Message: 2, "), SizeIs(1));
    EXPECT_THAT(log.Find("> - 获取证券代码表完成"), SizeIs(1));
}

TEST_F(ConnectEventTest, WhileStoppingNeitherTheCallbackNorTheHandlersRun)
{
    Backend();
    StartBackend();
    std::atomic<int> calls{0};
    backend->SetServerAddressList({QuoteServerInfo{1, "127.0.0.1", "", "", ""}});
    // The client's own failure report comes long after Stop, so only the late callback below could reach the handlers.
    tolm::sim::setOverride("connect_code", "5");
    tolm::sim::setOverride("connect_delay_ms", "60000");
    backend->SetConnectEventHandler(L"page", [&](std::shared_ptr<ConnectResponseInfo>&) { ++calls; });
    backend->Connect(nullptr, [&](std::shared_ptr<ConnectResponseInfo>&) { ++calls; });
    // Stop comes first, then the callback is called directly, as a report that was already on its
    // way. The counter stays at 0 for both the callback and the handler.
    backend->Stop();
    ConnectCallBack(2, "late");
    // The late status 2 is still taken into the backend's state, although nobody is told about it.
    EXPECT_TRUE(backend->IsConnected());
    EXPECT_EQ(calls, 0);
    // Without a backend, only the error line.
    backend.reset();
    service.reset();
    // The test's two pointers and the library's own service have to go before the callbacks find
    // no backend. TearDown copes with this, since it checks the backend for null.
    dataservice::ShutdownLibrary();
    ConnectCallBack(2, "none");
    EXPECT_THAT(log.Find("> - DORNBackend pointer in InitCallBack() is NULL "), SizeIs(1));
    TradeDateChangeCallBack("SZ", 0, 0);
    EXPECT_THAT(log.Find("> - DORNBackend pointer in TradeDateChangeCallBack() is NULL "), SizeIs(1));
}

// The exchange stopped and started again on its ports, as a killed and restarted feed: the handlers hear
// each site's loss and return with the client's codes and messages, the trace log holds them, and the
// connection's callback and its code table reload are the first connection's only.
TEST_F(ConnectEventTest, AStoppedExchangeReachesTheHandlersAsEachSitesLossAndReturn)
{
    Backend();
    StartBackend();
    const auto exchange = StartExchange();
    StoreServersOf(*exchange);
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> heard;
    std::atomic<int> callbacks{0};
    backend->SetConnectEventHandler(L"page", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(event->market, 0);
        EXPECT_EQ(event->value, 0);
        heard.emplace_back(event->status, event->message);
    });
    // Counts under the lock, as the handler appends from another thread. The waits below build on
    // it: 1 after connecting, 3 after two losses, 5 after two returns.
    const auto heardCount = [&] {
        const std::lock_guard lock(mutex);
        return heard.size();
    };
    backend->Connect(nullptr, [&](std::shared_ptr<ConnectResponseInfo>&) { ++callbacks; });
    ASSERT_TRUE(WaitFor([&] { return heardCount() == 1; }));
    // The ports were chosen by the system, so they are read from the running exchange before it
    // stops. The text has the form SH_L2=50001;SZ_L2=50002, and the second exchange then listens
    // where the client tries to reconnect.
    const std::string sites = "SH_L2=" + std::to_string(exchange->ports().at(0).port) +
                              ";SZ_L2=" + std::to_string(exchange->ports().at(1).port);
    exchange->stop();
    ASSERT_TRUE(WaitFor([&] { return heardCount() == 3; }));
    tolm::sim::ServerOptions options;
    options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList(sites));
    options.paused = true;
    // Joins the fixture's list so that TearDown stops this exchange as well.
    exchanges.push_back(tolm::sim::Server::start(options));
    ASSERT_TRUE(WaitFor([&] { return heardCount() == 5; }));
    // Gives a sixth event the chance to arrive before the size is checked for exactly five.
    ASSERT_TRUE(tolm::sim::drain());
    ASSERT_TRUE(backend->WaitForIoThread());

    const std::lock_guard lock(mutex);
    ASSERT_THAT(heard, SizeIs(5));
    EXPECT_EQ(heard.front().first, tolm::kConnected);
    // The two sites may be lost and regained in either order, so the events are sorted out by the
    // site name in the message and the order is checked within one site.
    for (const char* site : {"SH_L2", "SZ_L2"}) {
        SCOPED_TRACE(site);
        std::vector<int> codes;
        for (const auto& [status, message] : heard) {
            if (status == tolm::kConnected || message.find(site) == std::string::npos) {
                continue;
            }
            codes.push_back(status);
            EXPECT_THAT(log.Find("> - DORN ConnectCallBack Message: " + std::to_string(status) + ", " + message),
                        SizeIs(1));
        }
        EXPECT_THAT(codes, ElementsAre(tolm::kSiteLost, tolm::kSiteRegained));
    }
    for (const std::string& line : log.Find("> - DORN ConnectCallBack Message: ")) {
        EXPECT_THAT(line, HasSubstr("<trace>"));
    }
    EXPECT_EQ(callbacks, 1);
    EXPECT_THAT(log.Find("> - 获取证券代码表完成"), SizeIs(1));
    EXPECT_TRUE(backend->IsConnected());
}

TEST_F(DataPathTest, ALevelSwitchWithRightsRaisesItsEventAndMovesTheSubscriptions)
{
    const tolm::sim::Instrument& bond = ShanghaiBond();
    LoadBonds({{bond.code, bond.underlyingCode, "10"}});
    ListenToEvents();
    // The market is still at level 1, where a kind-3 subscription to the bond holds 3000 for the
    // bond and for its stock. The switch below has to replace both.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"board", 3), 3, "SH", bond.code), 0);
    EXPECT_TRUE(Live("SH", bond.underlyingCode, 3000));
    EXPECT_TRUE(Live("SH", bond.code, 3000));
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    {
        // The lock is confined to this block. It is taken again at the end, and holding it through
        // the second switch could block the handler.
        const std::lock_guard lock(eventsMutex);
        ASSERT_THAT(events, SizeIs(1));
        EXPECT_EQ(events[0]->status, 102);
        EXPECT_EQ(events[0]->market, 1);
        EXPECT_EQ(events[0]->value, 2);
        EXPECT_STREQ(events[0]->message, "上海市场L2行情已恢复。");
    }
    // After the switch the stock has moved from 3000 to 1803, and the bond from 3000 to the four
    // types in the loop. The old type has to be gone for both, or data would come in twice.
    EXPECT_TRUE(Live("SH", bond.underlyingCode, 1803));
    EXPECT_FALSE(Live("SH", bond.underlyingCode, 3000));
    for (const std::int64_t type : {1010, 1011, 1803, 1801}) {
        EXPECT_TRUE(Live("SH", bond.code, type)) << type;
    }
    EXPECT_FALSE(Live("SH", bond.code, 3000));
    // The same level again does nothing.
    tolm::sim::clearCalls();
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    // A repeated level leads to no new vendor subscription, and the event count stays at the one
    // from the first switch.
    EXPECT_THAT(CallsOf("subscribeQuote"), IsEmpty());
    const std::lock_guard lock(eventsMutex);
    EXPECT_THAT(events, SizeIs(1));
}

class NoRightsTest : public DataPathTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which passes it to the client ahead of the
        // connection.
        level2Rights = "0";
        DataPathTest::SetUp();
    }
};

TEST_F(NoRightsTest, LevelTwoOnlyWritesTheErrorLine)
{
    ListenToEvents();
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    EXPECT_THAT(log.Find("<error>"), Contains(HasSubstr("> - 上海市场没有Level2行情权限！！")));
    // The switch is turned down as a whole: the level stays at 1 and no event is raised.
    EXPECT_EQ(backend->QuoteLevelOf("SH"), 1);
    const std::lock_guard lock(eventsMutex);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(DataPathTest, ATradeDateChangeReloadsTheCodeTableBeforeItsEvent)
{
    std::mutex mutex;
    std::vector<std::string> seen;
    backend->SetConnectEventHandler(L"dates", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        const std::lock_guard lock(mutex);
        // The number of stock list queries is taken inside the handler. SetUp cleared the call
        // log, so the 1 at the end of the expected text means the reload had been done by the time
        // the event came.
        seen.push_back(std::to_string(event->status) + " " + std::to_string(event->market) + " " +
                       std::to_string(event->value) + " " + event->message + " " +
                       std::to_string(CallsOf("queryStockList").size()));
    });
    const long long day = Utility::DateTimeToTimestamp(20240102000000000LL);
    TradeDateChangeCallBack("SZ", day, 20240102);
    // The HK change leaves no entry: the single expected text is the one for SZ, which is market
    // 2.
    TradeDateChangeCallBack("HK", day, 20240102);
    ASSERT_TRUE(backend->WaitForIoThread());
    const std::lock_guard lock(mutex);
    EXPECT_THAT(seen, ElementsAre("200 2 20240102 SZ市场切换交易日 - 20240102 1"));
}

TEST_F(DataPathTest, ConvertedRecordsCarryTheirLevelsVolumesDirectionsAndPremium)
{
    Inbox<QXSnapShot> snapshots;
    Inbox<QXStepTrade> trades;
    backend->SetQXSnapShotEventHandler(Key(L"stock", 1), snapshots.Handler());
    backend->SetQXStepTradeEventHandler(Key(L"stock", 4), trades.Handler());
    backend->SetQXStepTradeEventHandler(Key(L"bond", 4), trades.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"stock", 1), 2, "SH", "600999"), 0);
    // A Level-1 record leaves gears 5 to 9 at 0.
    backend->SetQXSnapShotEventHandler(Key(L"stock", 2), snapshots.Handler());
    // Both subscriptions are of kind 2 and their keys feed the same inbox, yet the one record fed
    // next is expected once, not twice.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"stock", 2), 2, "SH", "600999"), 0);
    Feed(&SnapshotCallback, "SH", "600999", 3000, {Level1(10)});
    ASSERT_THAT(snapshots.Records(), SizeIs(1));
    const auto& l1 = snapshots.Records()[0]->data;
    EXPECT_EQ(l1.bidPrice[4], 9.99);
    EXPECT_EQ(l1.bidPrice[5], 0);
    EXPECT_EQ(l1.askVolume[9], 0);
    EXPECT_EQ(l1.date, 20240102);

    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    // Kind 4 is subscribed after the switch, because at level 1 it is accepted without bringing
    // any vendor subscription.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"stock", 4), 4, "SH", "600999"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bond", 4), 4, "SH", "110899"), 0);
    struct Case {
        std::string code;
        std::int32_t first;
        std::int32_t second;
        std::int32_t kind;
        std::int64_t volume;
        int direction;
    };
    // The higher order number decides the direction: 9 against 3 gives 1, 3 against 9 gives 2, and
    // equal numbers give 0. A volume of 1234 becomes 12 for the stock, in hundreds, and 123 for
    // the bond, in tens, with the remainder dropped. The last case has kind 3 and is not
    // delivered, so four trades yield three records.
    for (const Case& each : {Case{"600999", 9, 3, 0, 12, 1}, Case{"110899", 3, 9, 0, 123, 2}, Case{"600999", 5, 5, 0, 12, 0},
                             Case{"600999", 9, 3, 3, 0, -1}}) {
        auto trade = std::make_shared<pricor::TransactionData>();
        trade->volume = 1234;
        trade->firstOrderNo = each.first;
        trade->secondOrderNo = each.second;
        trade->kind = each.kind;
        Feed(&TradeCallback, "SH", each.code, 1801, {trade});
    }
    const auto received = trades.Records();
    ASSERT_THAT(received, SizeIs(3));
    EXPECT_EQ(received[0]->data.volume, 12);
    EXPECT_EQ(received[0]->data.direction, 1);
    EXPECT_EQ(received[0]->data.oppositeDirection, 2);
    EXPECT_EQ(received[1]->data.volume, 123);
    EXPECT_EQ(received[1]->data.direction, 2);
    EXPECT_EQ(received[2]->data.direction, 0);
    EXPECT_EQ(received[0]->data.preClosePrice, 0);
}

TEST_F(DataPathTest, ABondsPremiumComesFromItsStocksLastPrice)
{
    LoadBonds({{"110899", "600999", "10"}});
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    Inbox<QXSnapShot> snapshots;
    backend->SetQXSnapShotEventHandler(Key(L"bond", 2), snapshots.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bond", 2), 2, "SH", "110899"), 0);
    // The bond comes first on purpose of the check: its stock has no last price yet, so the
    // premium stays 0 and one log line names the stock.
    Feed(&SnapshotCallback, "SH", "110899", 1010, {Depth(120)});
    EXPECT_THAT(log.Find("> - m_LastPriceMap中未找到600999SH的最新价"), SizeIs(1));
    // Supplies the stock's price for the next bond record. It goes to no handler here, which is
    // why two records are expected and not three.
    Feed(&SnapshotCallback, "SH", "600999", 1010, {Depth(11)});
    Feed(&SnapshotCallback, "SH", "110899", 1010, {Depth(120, 2)});
    const auto received = snapshots.Records();
    ASSERT_THAT(received, SizeIs(2));
    EXPECT_EQ(received[0]->data.premiumRate, 0);
    // Conversion price 10, bond at 120 and stock at 11 give 10 * 120 / 11 - 100, about 9.09
    // percent.
    EXPECT_NEAR(received[1]->data.premiumRate, 10.0 * 120 / 11 - 100, 1e-9);
    EXPECT_THAT(log.Find("> - [SH, 110899] L2 Snapshot status change, old staus: 0, new status: 2"), SizeIs(1));
}

TEST_F(DataPathTest, LevelTwoAndThousandLevelRecordsMergeByStatus)
{
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    Inbox<QXSnapShot> deep;
    Inbox<QXSnapShot> plain;
    Inbox<QXOrderQueue> queues;
    backend->SetQXSnapShotEventHandler(Key(L"deep", 3), deep.Handler());
    backend->SetQXSnapShotEventHandler(Key(L"plain", 2), plain.Handler());
    backend->SetQXOrderQueueEventHandler(Key(L"queue", 5), queues.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"deep", 3), 3, "SH", "600999"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"plain", 2), 2, "SH", "600999"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"queue", 5), 5, "SH", "600999"), 0);

    // The lists are of unequal length. Three bid prices meet one volume, so gear 0 gets 100 and
    // gears 1 and 2 have a price with volume 0; gear 3 has neither and stays at 0.
    auto thousand = std::make_shared<pricor::LevelThousandData>();
    thousand->bidPrices = {9.9, 9.8, 9.7};
    thousand->bidVolumes = {100};
    thousand->askPrices = {10.1};
    thousand->askVolumes = {5};
    thousand->askLevelCounts = {};
    // Queues are looked up by price. The one at 9.9 holds 70 orders and belongs to the best bid;
    // the one at 9.8 belongs to a deeper gear and must not turn up in the result.
    thousand->bidQueues[9.9] = std::vector<std::int32_t>(70, 3);
    thousand->bidQueues[9.8] = {1};
    thousand->askQueues[10.1] = {4, 5};
    thousand->lastPrice = 10;
    // Before any snapshot a thousand-level record yields nothing.
    Feed(&SnapshotCallback, "SH", "600999", 1803, {thousand});
    EXPECT_THAT(deep.Records(), IsEmpty());

    Feed(&SnapshotCallback, "SH", "600999", 1010, {Depth(10, 0)});
    // Brings a last price of 12 with status 13. The record that kind 2 receives has that status
    // but still the price 10 of the snapshot before it.
    Feed(&SnapshotCallback, "SH", "600999", 1010, {Depth(12, 13)});
    ASSERT_THAT(deep.Records(), SizeIs(1));
    ASSERT_THAT(plain.Records(), SizeIs(1));
    // A break keeps the stored levels and goes to kind 2.
    EXPECT_EQ(plain.Records()[0]->data.lastPrice, 10);
    EXPECT_EQ(plain.Records()[0]->data.status, 13);

    // Status 14 reaches the kind-3 handler at once, and the thousand-level record after it is
    // merged and delivered too. With the one already there, that makes three, and the merged one
    // is the last.
    Feed(&SnapshotCallback, "SH", "600999", 1010, {Depth(12, 14)});
    Feed(&SnapshotCallback, "SH", "600999", 1803, {thousand});
    EXPECT_THAT(log.Find("> - [SH, 600999] RECV QD Snapshot when break status."), SizeIs(1));
    const auto received = deep.Records();
    ASSERT_THAT(received, SizeIs(3));
    const auto& merged = received[2]->data;
    EXPECT_EQ(merged.kind, 3);
    EXPECT_EQ(merged.bidPrice[2], 9.7);
    EXPECT_EQ(merged.bidVolume[0], 100);
    EXPECT_EQ(merged.bidVolume[1], 0);
    EXPECT_EQ(merged.bidPrice[3], 0);
    ASSERT_THAT(queues.Records(), SizeIs(1));
    const auto& entries = queues.Records()[0]->data.entries;
    // Two entries, the best bid and the best ask. The bid counts its full 70 orders while the
    // slots are read up to index 49, and the ask carries the orders 4 and 5 from the queue at
    // 10.1.
    ASSERT_THAT(entries, SizeIs(2));
    EXPECT_EQ(entries[0].orderCount, 70);
    EXPECT_EQ(entries[0].queueCount, 0);
    EXPECT_EQ(entries[0].orders[49], 3);
    EXPECT_EQ(entries[1].orders[1], 5);
    EXPECT_EQ(std::string(queues.Records()[0]->key.exchange), "SH");

    // An order queue is ignored while a kind-3 subscriber exists.
    auto orders = std::make_shared<pricor::LevelOrderData>();
    orders->bidOrders = std::vector<std::int32_t>(80, 2);
    Feed(&OrderQueueCallback, "SH", "600999", 1804, {orders});
    EXPECT_THAT(queues.Records(), SizeIs(1));
    // With the kind-3 subscriber gone the same record is accepted, and its 80 orders appear as
    // queueCount. In the merged record above, that field was 0 and orderCount held the number.
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"deep", 3), 3, "SH", "600999"), 0);
    Feed(&OrderQueueCallback, "SH", "600999", 1804, {orders});
    ASSERT_THAT(queues.Records(), SizeIs(2));
    EXPECT_EQ(queues.Records()[1]->data.entries[0].queueCount, 80);
    EXPECT_EQ(queues.Records()[1]->data.entries[0].orders[49], 2);
}

TEST_F(DataPathTest, HostileRecordsChangeNothingForTheGoodOnesAroundThem)
{
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    Inbox<QXSnapShot> snapshots;
    Inbox<QXOrderQueue> queues;
    Inbox<QXIndexSnapShot> indexes;
    backend->SetQXSnapShotEventHandler(Key(L"board", 3), snapshots.Handler());
    backend->SetQXOrderQueueEventHandler(Key(L"board", 5), queues.Handler());
    backend->SetQXIndexEventHandler(Key(L"index", 6), indexes.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"board", 3), 3, "SH", "600000"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"board", 5), 5, "SH", "600000"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"index", 6), 6, "SH", "000001"), 0);
    // The current records of the new subscriptions come first.
    ASSERT_TRUE(tolm::sim::drain());
    ASSERT_TRUE(backend->WaitForIoThread());
    // Cleared after both waits, since a record still under way would otherwise land in the inbox
    // and shift the positions checked below.
    snapshots.Clear();
    queues.Clear();
    indexes.Clear();

    // Uses status 14, with which a snapshot reaches the kind-3 handler by itself. The prices 1, 2,
    // 3 and 5 then mark the places between the odd records.
    const auto good = [&](double price) { Feed(&SnapshotCallback, "SH", "600000", 1010, {Depth(price, 14)}); };
    const double infinity = std::numeric_limits<double>::infinity();
    good(1);
    auto shortVolumes = std::make_shared<pricor::LevelThousandData>();
    // Twelve prices for ten gears, with a single volume. The first ten prices are taken, gear 0
    // has volume 1 and gear 9 has 0. The queue of ten million orders must be counted in full
    // without its orders being written past the entry's slots.
    shortVolumes->bidPrices = std::vector<double>(12, 5.0);
    shortVolumes->bidVolumes = {1};
    shortVolumes->bidQueues[5.0] = std::vector<std::int32_t>(10'000'000, 1);
    shortVolumes->askPrices = {6.0};
    shortVolumes->askQueues[6.0] = {};
    Feed(&SnapshotCallback, "SH", "600000", 1803, {shortVolumes});
    good(2);
    auto nan = Depth(std::nan(""), 14);
    // Neither the NaN price nor the infinite ask stops the record: it is delivered with its NaN,
    // and the smallest possible timestamp gives the date 0.
    nan->askPrice[0] = infinity;
    nan->timestamp = std::numeric_limits<std::int64_t>::min();
    Feed(&SnapshotCallback, "SH", "600000", 1010, {nan});
    good(3);
    auto aux = std::make_shared<pricor::QuoteAux>();
    // The totals are 2 to the power of 40 in both directions, too large for 32 bits. They produce
    // no record of their own but show in the next snapshot, held at the 32-bit maximum and
    // minimum.
    aux->totalBidVolume = std::int64_t{1} << 40;
    aux->totalAskVolume = -(std::int64_t{1} << 40);
    Feed(&SnapshotCallback, "SH", "600000", 1011, {aux});
    // An overlong market and code with no subscriber. The price 7 must not appear in the results.
    Feed(&SnapshotCallback, std::string(20, 'M'), std::string(40, '6'), 1010, {Depth(7)});
    auto late = Depth(4, 14);
    late->timestamp = std::numeric_limits<std::int64_t>::max();
    Feed(&SnapshotCallback, "SH", "600000", 1010, {late});
    // A record of a type that does not belong to this feed, and a null pointer. Both are passed
    // over, and the following records still arrive.
    Feed(&SnapshotCallback, "SH", "600000", 1010, {std::make_shared<pricor::Notice>(), nullptr});
    auto index = std::make_shared<pricor::PricorDepthData>();
    index->amount = -infinity;
    Feed(&IndexCallback, "SH", "000001", 1010, {index});
    good(5);

    std::vector<double> prices;
    for (const auto& record : snapshots.Records()) {
        prices.push_back(record->data.lastPrice);
    }
    // The seven are good 1, the thousand-level record, good 2, the NaN, good 3, the late one at 4,
    // and good 5. Position 1 is checked further below by its gears.
    ASSERT_THAT(prices, SizeIs(7));
    EXPECT_EQ(prices[0], 1);
    EXPECT_EQ(prices[2], 2);
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(prices[3]));
    EXPECT_EQ(prices[4], 3);
    EXPECT_EQ(prices[5], 4);
    EXPECT_EQ(prices[6], 5);
    const auto& thousand = snapshots.Records()[1]->data;
    EXPECT_EQ(thousand.bidPrice[9], 5.0);
    EXPECT_EQ(thousand.bidVolume[0], 1);
    EXPECT_EQ(thousand.bidVolume[9], 0);
    const auto& widened = snapshots.Records()[5]->data;
    EXPECT_EQ(widened.totalBidVolume, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(widened.totalAskVolume, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(snapshots.Records()[3]->data.date, 0);
    ASSERT_THAT(queues.Records(), SizeIs(1));
    EXPECT_EQ(queues.Records()[0]->data.entries[0].orderCount, 10'000'000);
    EXPECT_EQ(queues.Records()[0]->data.entries[0].orders[49], 1);
    ASSERT_THAT(indexes.Records(), SizeIs(1));
    // Minus infinity has no integer value, so the amount ends at the lowest 64-bit number.
    EXPECT_EQ(indexes.Records()[0]->data.amount, std::numeric_limits<std::int64_t>::min());
}

TEST_F(DataPathTest, SubscriptionsOfABondBringItsStockAndLevelOneTakesLevelOneData)
{
    const tolm::sim::Instrument& bond = ShanghaiBond();
    LoadBonds({{bond.code, bond.underlyingCode, "10"}});
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    tolm::sim::clearCalls();
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bond", 3), 3, "SH", bond.code), 0);
    std::vector<std::string> subscribed;
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        if (call.function == "subscribeQuote") {
            subscribed.push_back(call.arguments[0]);
        }
    }
    // The order is part of the check: the stock's snapshot feed is requested before the bond's
    // three types. The stock gets 1010 alone, which is enough for its last price.
    EXPECT_THAT(subscribed, ElementsAre("{SH, " + bond.underlyingCode + ", 1010}", "{SH, " + bond.code + ", 1010}",
                                        "{SH, " + bond.code + ", 1011}", "{SH, " + bond.code + ", 1803}"));
    // The stock's own board, then the bond's board leaving: the stock keeps its feed.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"stock", 2), 2, "SH", bond.underlyingCode), 0);
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"stock", 2), 2, "SH", bond.underlyingCode), 0);
    // The stock's own board had added 1011, which leaves with it. 1010 stays, because the bond's
    // subscription still needs the stock's price.
    EXPECT_TRUE(Live("SH", bond.underlyingCode, 1010));
    EXPECT_FALSE(Live("SH", bond.underlyingCode, 1011));
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"bond", 3), 3, "SH", bond.code), 0);
    // When the bond leaves, the stock subscription that came with it has to go too, or the
    // registry would not be empty.
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());

    EXPECT_EQ(backend->SubscribeTickData(Key(L"x", 8), 8, "SH", "600000"), -1);
    SwitchLevel("SH", tolm::QUOTE_LEVEL_1);
    tolm::sim::clearCalls();
    EXPECT_EQ(backend->SubscribeTickData(Key(L"trades", 4), 4, "SH", "600000"), 0);
    // At level 1 a kind-4 subscription succeeds with 0 but asks the vendor for nothing. Kind 8
    // above is refused with -1.
    EXPECT_THAT(CallsOf("subscribeQuote"), IsEmpty());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bond", 2), 2, "SH", bond.code), 0);
    EXPECT_TRUE(Live("SH", bond.underlyingCode, 3000));
    EXPECT_TRUE(Live("SH", bond.code, 3000));
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"bond", 2), 2, "SH", bond.code), 0);
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());
}

TEST_F(DataPathTest, SubscribersShareTheVendorFeedUntilTheLastLeaves)
{
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    Inbox<QXSnapShot> second;
    backend->SetQXSnapShotEventHandler(Key(L"b-second", 2), second.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"a-first", 2), 2, "SH", "600999"), 0);
    tolm::sim::clearCalls();
    ASSERT_EQ(backend->SubscribeTickData(Key(L"b-second", 2), 2, "SH", "600999"), 0);
    EXPECT_THAT(CallsOf("subscribeQuote"), IsEmpty());
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"a-first", 2), 2, "SH", "600999"), 0);
    EXPECT_THAT(CallsOf("unsubQuote"), IsEmpty());
    Feed(&SnapshotCallback, "SH", "600999", 1010, {Depth(8)});
    EXPECT_THAT(second.Records(), SizeIs(1));
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"b-second", 2), 2, "SH", "600999"), 0);
    // The last subscriber's leaving ends two vendor subscriptions, 1010 and 1011. Until then
    // neither the second arrival nor the first departure made a vendor call.
    EXPECT_THAT(CallsOf("unsubQuote"), SizeIs(2));
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());

    // Kinds 2 and 3 share 1010 and 1011.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"board", 2), 2, "SH", "600999"), 0);
    ASSERT_EQ(backend->SubscribeTickData(Key(L"board", 3), 3, "SH", "600999"), 0);
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"board", 3), 3, "SH", "600999"), 0);
    EXPECT_FALSE(Live("SH", "600999", 1803));
    EXPECT_TRUE(Live("SH", "600999", 1010));
    EXPECT_TRUE(Live("SH", "600999", 1011));

    // Notices: unsubscribing drops the handler.
    Inbox<QXNotice> notices;
    backend->SetPushNotifySnapshotEventHandler(Key(L"bar", 7), notices.Handler());
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bar", 7), 7, "SH", "600999"), 0);
    // The feed's backlog of notices comes first.
    ASSERT_TRUE(tolm::sim::drain());
    ASSERT_TRUE(backend->WaitForIoThread());
    notices.Clear();
    auto notice = std::make_shared<pricor::Notice>();
    notice->headline = "标题";
    Feed(&NoticeCallback, "SH", "600999", 9000, {notice});
    ASSERT_EQ(backend->UnsubscribeTickData(Key(L"bar", 7), 7, "SH", "600999"), 0);
    // Subscribed again but without setting a handler. The second notice therefore goes nowhere,
    // and the count stays at the one from before.
    ASSERT_EQ(backend->SubscribeTickData(Key(L"bar", 7), 7, "SH", "600999"), 0);
    Feed(&NoticeCallback, "SH", "600999", 9000, {notice});
    ASSERT_THAT(notices.Records(), SizeIs(1));
    EXPECT_EQ(notices.Records()[0]->data.headline, "标题");

    // Disconnecting clears the subscribers, the vendor registry and the code table together, so
    // the checks after it find nothing.
    backend->DisConnect();
    UI_Key found;
    EXPECT_FALSE(backend->FindUiKey("SH", "600999", 2, found));
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());
    EXPECT_TRUE(backend->SearchCodeTable("60", 0, "", kSearchWait).empty());
}

TEST_F(DataPathTest, AnIndexAndASnapshotSubscriptionOfOneCodeAreBothServedWhicheverComesFirst)
{
    SwitchLevel("SH", tolm::QUOTE_LEVEL_2);
    const std::string code = "600000";
    for (const bool indexFirst : {true, false}) {
        SCOPED_TRACE(indexFirst ? "index first" : "snapshot first");
        Inbox<QXIndexSnapShot> indexes;
        Inbox<QXSnapShot> boards;
        backend->SetQXIndexEventHandler(Key(L"index", 6), indexes.Handler());
        backend->SetQXSnapShotEventHandler(Key(L"board", 2), boards.Handler());
        // The flag picks which of the two is meant. With indexFirst false, subscribe(indexFirst)
        // takes the board and subscribe(!indexFirst) the index, so both orders run through the
        // same lines.
        const auto subscribe = [&](bool index) {
            return index ? backend->SubscribeTickData(Key(L"index", 6), 6, "SH", code)
                         : backend->SubscribeTickData(Key(L"board", 2), 2, "SH", code);
        };
        const auto unsubscribe = [&](bool index) {
            return index ? backend->UnsubscribeTickData(Key(L"index", 6), 6, "SH", code)
                         : backend->UnsubscribeTickData(Key(L"board", 2), 2, "SH", code);
        };
        // The price of the newest book that reached each handler, 0 for none.
        const auto pushed = [&](double price) {
            // The books a new subscription starts with come first.
            EXPECT_TRUE(tolm::sim::drain());
            EXPECT_TRUE(backend->WaitForIoThread());
            indexes.Clear();
            boards.Clear();
            // The record goes out through the exchange instead of a direct callback, so it arrives
            // only if the vendor subscription is really still there.
            exchange->push("SH", code, 1010, {Depth(price)});
            EXPECT_TRUE(tolm::sim::drain());
            EXPECT_TRUE(backend->WaitForIoThread());
            const auto newest = [](const auto& records) { return records.empty() ? 0.0 : records.back()->data.lastPrice; };
            return std::make_pair(newest(indexes.Records()), newest(boards.Records()));
        };
        ASSERT_EQ(subscribe(indexFirst), 0);
        ASSERT_EQ(subscribe(!indexFirst), 0);
        EXPECT_EQ(pushed(10.5), std::make_pair(10.5, 10.5));
        // The first to leave takes nothing of the other's feed.
        ASSERT_EQ(unsubscribe(indexFirst), 0);
        // The one that left reads 0.0 and the other 11.5. A shared feed dropped with the first to
        // leave would give 0.0 for both.
        EXPECT_EQ(pushed(11.5), indexFirst ? std::make_pair(0.0, 11.5) : std::make_pair(11.5, 0.0));
        ASSERT_EQ(unsubscribe(!indexFirst), 0);
        EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());
    }
}

TEST_F(BackendTest, BeforeTheConnectEventSubscriptionsAreRefused)
{
    Backend();
    StartBackend();
    // The backend is started but has had no connect event, so subscribing and unsubscribing both
    // give -1 and leave no key behind.
    EXPECT_EQ(backend->SubscribeTickData(Key(L"board", 2), 2, "SH", "600000"), -1);
    EXPECT_EQ(backend->UnsubscribeTickData(Key(L"board", 2), 2, "SH", "600000"), -1);
    UI_Key found;
    EXPECT_FALSE(backend->FindUiKey("SH", "600000", 2, found));
    EXPECT_TRUE(backend->SearchCodeTable("60", 0, "", kSearchWait).empty());
}

TEST_F(DataPathTest, CodeSearchAnswersFromTheTableInCodeOrder)
{
    struct Case {
        std::string keyword;
        int max;
        std::string market;
        std::size_t most;
    };
    // The last number is an upper bound. Limits of 0, -1 and 100 come out at no more than 50, and
    // 49 is kept as it is. A seven-digit code and an empty keyword find nothing.
    for (const Case& each : {Case{"60", 0, "", 50}, Case{"60", -1, "", 50}, Case{"60", 100, "", 50}, Case{"60", 49, "", 49},
                             Case{"6000001", 0, "", 0}, Case{"00", 0, "SZ", 50}, Case{"", 0, "", 0}}) {
        const std::vector<CodeTableItem> found = backend->SearchCodeTable(each.keyword, each.max, each.market, kSearchWait);
        EXPECT_LE(found.size(), each.most) << each.keyword << " " << each.max;
        for (std::size_t index = 0; index < found.size(); ++index) {
            EXPECT_TRUE(std::string(found[index].code).starts_with(each.keyword));
            if (!each.market.empty()) {
                EXPECT_EQ(std::string(found[index].market), each.market);
            }
            if (index > 0) {
                const std::string before = std::string(found[index - 1].code) + found[index - 1].market;
                // Code and market are joined and must strictly rise, which also rules out the same
                // item appearing twice.
                EXPECT_LT(before, std::string(found[index].code) + found[index].market);
            }
        }
    }
    // The loop above passes on empty results too, so this makes sure that there was something to
    // check.
    EXPECT_FALSE(backend->SearchCodeTable("60", 0, "", kSearchWait).empty());
    const auto both = backend->SearchCodeTable("00000", 0, "", kSearchWait);
    ASSERT_FALSE(both.empty());

    backend->AddSearchHistory(L"600000", L"浦发银行", L"沪", true, false);
    backend->AddSearchHistory(L"600000", L"其他", L"SH", false, false);
    // 沪 and SH name the same market, so the second call adds no entry, and the name from the first
    // call is kept.
    ASSERT_THAT(backend->GetSearchHistory(), SizeIs(1));
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(std::string(backend->GetSearchHistory()[0].name), L"GBK"), L"浦发银行");
    backend->GetCodeTable();
    const CodeTableItem refreshed = backend->GetSearchHistory().at(0);
    const auto listed = backend->SearchCodeTable("600000", 1, "SH", kSearchWait);
    ASSERT_THAT(listed, SizeIs(1));
    // Reloading the table replaces the name in the history with the one the table lists for the
    // code.
    EXPECT_STREQ(refreshed.name, listed[0].name);
    // With the last argument true, the call empties the history instead of adding to it.
    backend->AddSearchHistory(L"", L"", L"", false, true);
    EXPECT_THAT(backend->GetSearchHistory(), IsEmpty());
    // A long name is cut at a character boundary.
    backend->AddSearchHistory(L"000001", std::wstring(40, L'长'), L"深", false, false);
    // The character takes two bytes in GBK, so 40 of them need 80 bytes. What remains is 31
    // characters, or 62 bytes, with no half character at the end.
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(std::string(backend->GetSearchHistory()[0].name), L"GBK"), std::wstring(31, L'长'));

    std::atomic<int> answers{0};
    std::wstring message;
    auto request = std::make_shared<GetCommodityInfoRequest>();
    for (const char* code : {"600000", "600001", "000001"}) {
        CommodityKey key;
        std::strcpy(key.code, code);
        request->keys.insert(key);
    }
    backend->GetCommodityInfo(request, [&](std::shared_ptr<GetCommodityInfoResponse>& response) {
        message = response->info.message;
        answers += response->info.code;
    });
    backend->GetCommodityInfo(std::make_shared<GetCommodityInfoRequest>(),
                              [&](std::shared_ptr<GetCommodityInfoResponse>& response) { answers += response->info.code; });
    // The callbacks write to locals of this test, so both answers have to be finished before these
    // are read. Their codes are added up, to 4 for the two.
    ASSERT_TRUE(backend->WaitForIoThread());
    EXPECT_EQ(answers, 4);
    EXPECT_EQ(message, L"查询代码请求SET表为空");
}

// Connected with a table that an empty stock list left not ready.
class UnreadyCodeTableTest : public DataPathTest {
protected:
    void SetUp() override
    {
        DataPathTest::SetUp();
        // With the client shut down the stock list query comes back empty, and the reload leaves
        // the table not ready. The log line below confirms that this state was reached.
        tolm::quit(true);
        backend->GetCodeTable();
        ASSERT_THAT(log.Find("> - DORN queryStockList() return empty."), SizeIs(1));
    }

    // Whether the search has answered well within its wait; one that has not is ended by a stop.
    bool Answered(std::future<std::vector<CodeTableItem>>& search)
    {
        if (search.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            return true;
        }
        // Stop makes a waiting search give up. Without it the test would hang, because the future
        // of std::async waits in its destructor until the search returns, here for up to an hour.
        backend->Stop();
        search.wait();
        return false;
    }
};

// A search waits for the table as long as its caller allows, one frame for a keystroke, and finds the
// codes once a load ends within that time.
TEST_F(UnreadyCodeTableTest, ASearchWaitsForTheTableAsLongAsItsCallerAllows)
{
    for (const std::chrono::milliseconds wait : {MarketBackend::kOneFrame, std::chrono::milliseconds(300)}) {
        SCOPED_TRACE(wait.count());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THAT(backend->SearchCodeTable("600000", 1, "SH", wait), IsEmpty());
        const auto waited = std::chrono::steady_clock::now() - start;
        // Both ends are checked: returning early would mean the search did not wait, and more than
        // a second over would mean another wait than the caller's was in force.
        EXPECT_GE(waited, wait);
        EXPECT_LT(waited, wait + std::chrono::seconds(1)) << "the caller's bound, not a wait of the backend's own";
    }

    std::future<std::vector<CodeTableItem>> patient =
        std::async(std::launch::async, [&] { return backend->SearchCodeTable("600000", 1, "SH", std::chrono::hours(1)); });
    ConnectToExchange();
    ASSERT_TRUE(Answered(patient));
    EXPECT_THAT(patient.get(), SizeIs(1));
    // The table is ready by now, so a wait of one frame is enough.
    const std::vector<CodeTableItem> found = backend->SearchCodeTable("600000", 1, "SH", MarketBackend::kOneFrame);
    ASSERT_THAT(found, SizeIs(1));
    EXPECT_STREQ(found[0].code, "600000");
}

TEST(BondNumberTest, OnlyDecimalTextIsANumber)
{
    struct Case {
        std::wstring text;
        double value;
    };
    // The longest decimal start counts and the rest is ignored: leading blanks and the x in 7.25x
    // are skipped, and 2e gives 2 because the exponent has no digits. Hexadecimal, infinity and
    // NaN, which strtod would accept, give 0, and so do 1e400, which overflows a double, and a
    // full-width digit.
    for (const Case& each : {Case{L"", 0}, Case{L"7.25", 7.25}, Case{L" \t7.25x", 7.25}, Case{L"-3", -3}, Case{L"+2.5", 2.5},
                             Case{L".5", 0.5}, Case{L"5.", 5}, Case{L"1e3", 1000}, Case{L"1E-2", 0.01}, Case{L"2e", 2},
                             Case{L"2e+", 2}, Case{L"0x10", 0}, Case{L"0X1p3", 0}, Case{L"inf", 0}, Case{L"-Infinity", 0},
                             Case{L"nan", 0}, Case{L"NAN(1)", 0}, Case{L"abc", 0}, Case{L".", 0}, Case{L"-", 0},
                             Case{L"1e400", 0}, Case{L"\uFF11", 0}}) {
        EXPECT_EQ(BondNumber(each.text), each.value) << Utility::ConvertString(each.text);
    }
}

TEST_F(BackendTest, TheBondListGivesTheRelationsAndAStopEndsALoad)
{
    Backend();
    std::filesystem::create_directories(folder.Path() / "Resources" / "config");
    // Three bonds of one stock, of which one has a price that is not a number and one has none.
    // Both still count as records and are listed under the stock.
    std::ofstream(folder.Path() / "Resources" / "config" / "BondsInfo")
        << R"([{"bondCode":"110001","secCode":"600000","conversionPrice":"5.5","worth":""},)"
        << R"({"bondCode":"110002","secCode":"600000","conversionPrice":"abc"},{"bondCode":"110003","secCode":"600000"}])";
    backend->GetBondsInfo();
    EXPECT_EQ(backend->GetBondRecordCount(), 3u);
    EXPECT_EQ(backend->GetBondCodeCount(), 3u);
    EXPECT_THAT(backend->GetBondsOfStock(L"600000"), ElementsAre(L"110001", L"110002", L"110003"));
    backend->GetBondsInfo();
    // A second load adds its three records to the earlier ones, giving 6, while the codes stay at
    // 3 because they are the same.
    EXPECT_EQ(backend->GetBondRecordCount(), 6u);
    EXPECT_EQ(backend->GetBondCodeCount(), 3u);
    EXPECT_THAT(log.Find("> - 读取BondsInfo成功"), SizeIs(2));
    const auto info = ReadBondsInfo(Json::Parse(LR"({"conversionPrice":"  7.25x","worth":""})"));
    EXPECT_EQ(info.conversionPrice, 7.25);
    EXPECT_EQ(info.worth, 0.0);
    EXPECT_EQ(BondNumber(L"abc"), 0.0);

    // A stop that comes while the file is read ends the load before its next record.
    StartBackend();
    // Removes the two success lines from before, so that the check for none at the end speaks of
    // the interrupted load.
    log.Clear();
    // The converter is called in the middle of reading, which makes it the place to stop the
    // backend at a fixed moment. The count staying at 6 shows that no record was added afterwards.
    ResourceLoader::GetInstance()->SetTextConverter({[this](const std::string& bytes) {
                                                         backend->Stop();
                                                         return Utility::ConvertString(bytes);
                                                     },
                                                     nullptr});
    backend->GetBondsInfo();
    // The converter holds a pointer to this fixture and would stop the backend again on a later
    // read, so it is taken out straight away.
    ResourceLoader::GetInstance()->SetTextConverter({});
    EXPECT_THAT(log.Find("MarketBackendDORN::Stop backend.market.dorn begin"), SizeIs(1));
    EXPECT_EQ(backend->GetBondRecordCount(), 6u);
    EXPECT_THAT(log.Find("读取BondsInfo成功"), IsEmpty());
}

// Without a list in the file the log says so, after the loader's own line, instead of a success.
TEST_F(BackendTest, ABondListFileMissingOrHoldingNoListIsNoSuccess)
{
    Backend();
    const std::filesystem::path file = folder.Path() / "Resources" / "config" / "BondsInfo";
    // The empty text stands for a missing file: the old one is removed and none is written. The
    // other content exists as a file but is not JSON.
    for (const char* content : {"", "<html>bond list unavailable"}) {
        SCOPED_TRACE(content);
        log.Clear();
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        if (*content != 0) {
            std::ofstream(file) << content;
        }
        backend->GetBondsInfo();
        EXPECT_EQ(backend->GetBondRecordCount(), 0u);
        EXPECT_THAT(log.Find("读取BondsInfo成功"), IsEmpty());
        // Exactly one failure line for this round, since the log was cleared at its start.
        EXPECT_THAT(log.Find("读取BondsInfo失败"), SizeIs(1));
    }
}

}  // namespace
}  // namespace norvane::tessel::marketDORN::test
