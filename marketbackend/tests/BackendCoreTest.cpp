/*
 * Checks the backend's own machinery: handler registration, the io thread, throttled delivery,
 * start and stop, stored servers and prices, and the calls it makes to the vendor client. Tests
 * hand records in on the test thread, and the handlers, run by the io thread, write lines into a
 * Received. WaitForIoThread or FireTimer comes before an assertion, so that an empty result means
 * nothing was delivered and not that it is still on its way. Vendor calls are compared as text
 * with the simulated client's call list, which tests clear first where earlier calls would get
 * mixed in.
 */
#include "BackendFixture.h"

#include "marketbackend/VendorSubscriptionRegistry.h"

#include <gmock/gmock.h>

#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace norvane::tessel::marketDORN::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Timer = DornMarketBackend::Timer;

// What the handlers of a test received, in order, as "handler:record" lines.
class Received {
public:
    // Called from handlers on the io thread while the test thread may be reading, hence the lock.
    void Add(std::string line)
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Returns a copy made under the lock, so that a matcher can walk the lines while handlers go
    // on adding.
    std::vector<std::string> Lines() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    // Mutable because Lines is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The price serves as the record's mark: the tests tell by it which of several snapshots arrived.
std::shared_ptr<QXSnapShot> Snapshot(double lastPrice)
{
    auto record = std::make_shared<QXSnapShot>();
    record->data.lastPrice = lastPrice;
    return record;
}

// The trade code plays the same part for trades as the price does for snapshots.
std::shared_ptr<QXStepTrade> Trade(int number)
{
    auto record = std::make_shared<QXStepTrade>();
    record->data.tradeCode = number;
    return record;
}

TEST_F(BackendTest, TheFactoryMakesANewBackendForItsUriOnly)
{
    DornMarketBackendFactory factory;
    const auto first = factory.CreateMarketBackend(L"backend.market.dorn", L"first");
    const auto second = factory.CreateMarketBackend(L"backend.market.dorn", L"second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two calls with the same URI give separate backends; the factory doesn't hand out a shared
    // one.
    EXPECT_NE(first, second);
    EXPECT_NE(std::dynamic_pointer_cast<DornMarketBackend>(first), nullptr);
    // The URI has to match exactly: a capital letter, a missing last letter and an empty text each
    // give null.
    for (const std::wstring uri : {L"Backend.market.dorn", L"backend.market.dor", L""}) {
        EXPECT_EQ(factory.CreateMarketBackend(uri, L""), nullptr) << std::string(uri.begin(), uri.end());
    }

    // The URI is the same before the start, while running and after the stop, so it doesn't depend
    // on the backend's state.
    ASSERT_NE(Backend(), nullptr);
    EXPECT_EQ(backend->GetUri(), L"backend.market.dorn");
    StartBackend();
    EXPECT_EQ(backend->GetUri(), L"backend.market.dorn");
    backend->Stop();
    EXPECT_EQ(backend->GetUri(), L"backend.market.dorn");
}

TEST_F(BackendTest, RefreshPeriodsOfTheMarketsAreAtLeast100AndTheStepTradePeriodIsTakenAsGiven)
{
    Backend();
    struct Case {
        std::wstring name;
        std::uint32_t given;
        std::uint32_t stored;
    };
    // Zero is kept, since it means delivery without throttling. For a market, any other period
    // below 100 is raised, so 50 is stored as 100 while 101 stays. The step-trade period has no
    // such floor and keeps its 50.
    for (const Case& each : {Case{L"SH", 50, 100}, Case{L"SH", 100, 100}, Case{L"SH", 101, 101}, Case{L"SH", 0, 0},
                             Case{L"SZ", 50, 100}, Case{L"SZ", 100, 100}, Case{L"SZ", 101, 101}, Case{L"SZ", 0, 0},
                             Case{L"STEP_TRADE", 50, 50}}) {
        backend->SetRefreshFrequency(each.name, each.given);
        EXPECT_EQ(backend->GetRefreshFrequency(each.name), each.stored)
            << std::string(each.name.begin(), each.name.end()) << " " << each.given;
    }
    // Names are case-sensitive: the 700 given for "sh" reaches no market. Shenzhen still has the 0
    // of its last case above, so setting one market leaves the other alone.
    backend->SetRefreshFrequency(L"SH", 300);
    backend->SetRefreshFrequency(L"sh", 700);
    EXPECT_EQ(backend->GetRefreshFrequency(L"SH"), 300u);
    EXPECT_EQ(backend->GetRefreshFrequency(L"SZ"), 0u);
}

// Throttle cases: the timers expire only when the test fires them.
class ThrottleTest : public BackendTest {
protected:
    // The fixture's own set-up runs first and the backend is started before the handlers are
    // registered. All of them belong to the element "board", with kind 2 for snapshots, 5 for
    // order queues and 4 for trades.
    void SetUp() override
    {
        BackendTest::SetUp();
        Backend(true);
        StartBackend();
        backend->SetQXSnapShotEventHandler(Key(L"board", 2), [this](UI_Key, std::shared_ptr<QXSnapShot>& record) {
            received.Add("snapshot:" + std::to_string(record->data.lastPrice));
        });
        backend->SetQXOrderQueueEventHandler(Key(L"board", 5), [this](UI_Key, std::shared_ptr<QXOrderQueue>& record) {
            received.Add("queue:" + std::to_string(record->data.count));
        });
        // A batch becomes one line with its trade codes in sequence, so a comparison covers the
        // number of batches, their size and their order at once.
        backend->SetQXStepTradeQueueEventHandler(Key(L"board", 4), [this](UI_Key, std::shared_ptr<QXStepTradeQueue>& batch) {
            std::string line = "batch:";
            for (const auto& trade : batch->trades) {
                line += std::to_string(trade.tradeCode) + ",";
            }
            received.Add(line);
        });
        // Shares its key with the batch handler above. The line's prefix shows which way a trade
        // came: singly with period zero, in a batch otherwise.
        backend->SetQXStepTradeEventHandler(Key(L"board", 4), [this](UI_Key, std::shared_ptr<QXStepTrade>& trade) {
            received.Add("trade:" + std::to_string(trade->data.tradeCode));
        });
    }

    Received received;
};

TEST_F(ThrottleTest, TenSnapshotsOfOneKeyWithinAPeriodGiveOneDeliveryOfTheLast)
{
    backend->SetRefreshFrequency(L"SH", 500);
    for (int price = 1; price <= 10; ++price) {
        backend->HandOverSnapShot("SH", Key(L"board", 2), Snapshot(price));
    }
    // Lets the io thread finish its queued work first. Without this, the empty list below could
    // just mean that the snapshots had not been handled yet.
    ASSERT_TRUE(backend->WaitForIoThread());
    EXPECT_THAT(received.Lines(), IsEmpty());
    // The other market's timer hands out nothing of Shanghai.
    ASSERT_TRUE(backend->FireTimer(Timer::Shenzhen));
    EXPECT_THAT(received.Lines(), IsEmpty());
    // Only the last of the ten is left: each snapshot replaced the one held under the same key, so
    // the price is 10.
    ASSERT_TRUE(backend->FireTimer(Timer::Shanghai));
    EXPECT_THAT(received.Lines(), ElementsAre("snapshot:10.000000"));
    // A second expiry adds no line, because the first one took the held snapshot out.
    ASSERT_TRUE(backend->FireTimer(Timer::Shanghai));
    EXPECT_THAT(received.Lines(), ElementsAre("snapshot:10.000000"));
}

TEST_F(ThrottleTest, AHundredTradesGiveOneBatchOfTheFortyNewestOldestFirst)
{
    backend->SetRefreshFrequency(L"STEP_TRADE", 200);
    for (int number = 1; number <= 100; ++number) {
        backend->HandOverStepTrade(Key(L"board", 4), Trade(number));
    }
    // With a period set, the trades wait for this expiry. The exact match on one line also rules
    // out any single "trade:" delivery.
    ASSERT_TRUE(backend->FireTimer(Timer::StepTrade));
    std::string expected = "batch:";
    // Of the trades 1 to 100 the newest forty are 61 to 100. The older sixty are dropped and not
    // put into a further batch.
    for (int number = 61; number <= 100; ++number) {
        expected += std::to_string(number) + ",";
    }
    EXPECT_THAT(received.Lines(), ElementsAre(expected));
}

TEST_F(ThrottleTest, WithinOneTickSnapshotsComeBeforeOrderQueues)
{
    backend->SetRefreshFrequency(L"SZ", 100);
    auto queue = std::make_shared<QXOrderQueue>();
    queue->data.count = 2;
    // The queue is handed over before the snapshot on purpose: the expected order then can't come
    // from the order of arrival.
    backend->HandOverOrderQueue("SZ", Key(L"board", 5), queue);
    backend->HandOverSnapShot("SZ", Key(L"board", 2), Snapshot(3));
    ASSERT_TRUE(backend->FireTimer(Timer::Shenzhen));
    EXPECT_THAT(received.Lines(), ElementsAre("snapshot:3.000000", "queue:2"));
}

TEST_F(ThrottleTest, ATicksRecordsGoOutInKeyOrderWhicheverOrderTheyCameIn)
{
    // Any period above zero holds the records until the timer fires, which is what lets the tick
    // put them in order.
    backend->SetRefreshFrequency(L"SH", 100);
    // In UTF-16 code units a character above U+FFFF comes before U+FF21.
    const std::vector<std::pair<UI_Key, std::string>> keys{{Key(L"\uFF21", 2), "FF21"}, {Key(L"b", 2), "b"},
                                                           {Key(L"\U0001F600", 2), "1F600"}, {Key(L"a", 3), "a/3"},
                                                           {Key(L"a", 2), "a/2"}};
    // The keys arrive in none of the expected order. They sort by element first and by kind
    // second, so "a" with kind 2 precedes "a" with kind 3. U+1F600 starts with the code unit D83D
    // in UTF-16, which is less than FF21; comparing whole code points would swap the two.
    for (const auto& [key, name] : keys) {
        // The name is captured through an initialiser because a structured binding can't be
        // captured directly before C++20.
        backend->SetQXSnapShotEventHandler(key, [this, name = name](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add(name); });
        backend->HandOverSnapShot("SH", key, Snapshot(1));
    }
    ASSERT_TRUE(backend->FireTimer(Timer::Shanghai));
    EXPECT_THAT(received.Lines(), ElementsAre("a/2", "a/3", "b", "1F600", "FF21"));
}

TEST_F(ThrottleTest, OtherMarketsAreDroppedAndWithPeriodZeroRecordsGoAtOnce)
{
    // No period has been set in this test, so the periods are at their initial zero and no timer
    // has to be fired.
    backend->HandOverSnapShot("SH", Key(L"board", 2), Snapshot(1));
    // "HK" has no timer of its own. The snapshot is dropped although its key has a handler, and
    // its 9 appears nowhere below.
    backend->HandOverSnapShot("HK", Key(L"board", 2), Snapshot(9));
    backend->HandOverStepTrade(Key(L"board", 4), Trade(5));
    auto queue = std::make_shared<QXOrderQueue>();
    queue->data.count = 1;
    backend->HandOverOrderQueue("SZ", Key(L"board", 5), queue);
    ASSERT_TRUE(backend->WaitForIoThread());
    // Without throttling the lines follow the order of the calls. Here the order queue comes last,
    // since no tick sorts the records by type.
    EXPECT_THAT(received.Lines(), ElementsAre("snapshot:1.000000", "trade:5", "queue:1"));
}

TEST_F(BackendTest, WithAllPeriodsZeroTheShortenedIdleTimersFireAndDeliverNothing)
{
    Backend();
    // Atomic because the expiry callback raises the counters while the test thread polls them.
    std::atomic<int> shanghai{0};
    std::atomic<int> shenzhen{0};
    std::atomic<int> stepTrade{0};
    DornMarketBackend::InternalSettings settings;
    // With period zero a timer still wakes after the idle wait. Two milliseconds make several
    // expiries fit into a short test; the settings go in before the start.
    settings.idleWait = std::chrono::milliseconds(2);
    settings.onTimerExpired = [&](Timer timer) {
        ++(timer == Timer::Shanghai ? shanghai : timer == Timer::Shenzhen ? shenzhen : stepTrade);
    };
    backend->SetInternalSettings(settings);
    Received received;
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add("snapshot"); });
    StartBackend();
    // Three expiries of each timer show that it is armed again after firing and doesn't run just
    // once.
    EXPECT_TRUE(WaitFor([&] { return shanghai >= 3 && shenzhen >= 3 && stepTrade >= 3; }));
    EXPECT_THAT(received.Lines(), IsEmpty());
    backend->Stop();
    // Read after Stop has returned. From here on, any change in a counter comes from a timer that
    // outlived it.
    const std::array<int, 3> afterStop{shanghai, shenzhen, stepTrade};
    // Twenty-five idle waits: a timer left running by the stop fires in them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ((std::array<int, 3>{shanghai, shenzhen, stepTrade}), afterStop);
}

TEST_F(BackendTest, WithARealPeriodOf100MsASnapshotEvery5MsArrivesAsTheNewestOncePerPeriod)
{
    Backend();
    // This test uses real timers, so it checks the waiting itself, which the tests that fire
    // timers by hand leave out.
    backend->SetRefreshFrequency(L"SH", 100);
    std::atomic<int> deliveries{0};
    std::atomic<double> newest{0};
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>& record) {
        ++deliveries;
        newest = record->data.lastPrice;
    });
    StartBackend();
    // A hundred snapshots with pauses of 5 ms take at least 500 ms, which is about five periods.
    constexpr int kHandedOver = 100;
    const auto start = std::chrono::steady_clock::now();
    for (int price = 1; price <= kHandedOver; ++price) {
        backend->HandOverSnapShot("SH", Key(L"board", 2), Snapshot(price));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The last snapshot has to arrive without a newer one pushing it out, so the wait ends when
    // the price reaches 100.
    EXPECT_TRUE(WaitFor([&] { return newest == kHandedOver; }));
    // Expiries lie a period apart at least (a busy machine only stretches them): one delivery each,
    // counted over the half second and the wait for the last.
    EXPECT_GE(deliveries, 3);
    // The bound follows the measured time: 512 ms allow 512 / 100 + 3 = 8 deliveries. The extra
    // three make room for the expiries at the edges and during the final wait, and a delivery per
    // snapshot would give a hundred.
    EXPECT_LE(deliveries, elapsed.count() / 100 + 3) << elapsed.count() << " ms";
}

TEST_F(BackendTest, ASecondHandlerUnderOneKeyReplacesTheFirstAndAnEmptyOneChangesNothing)
{
    Backend(true);
    StartBackend();
    Received received;
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add("first"); });
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add("second"); });
    // An empty handler is ignored. It neither clears the entry nor takes its place, so "second"
    // goes on receiving.
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), nullptr);
    backend->PostSnapShot(Key(L"board", 2), Snapshot(1));
    // Another kind of the same element reaches nobody.
    backend->PostSnapShot(Key(L"board", 3), Snapshot(1));
    // An element without a handler is passed over silently, and the record reaches nobody else.
    backend->PostSnapShot(Key(L"other", 2), Snapshot(1));
    ASSERT_TRUE(backend->WaitForIoThread());
    EXPECT_THAT(received.Lines(), ElementsAre("second"));
}

TEST_F(BackendTest, ConnectHandlersUnderTwoNamesBothReceiveEveryEventInNameOrder)
{
    Backend(true);
    StartBackend();
    Received received;
    // Written by the handlers on the io thread and read once WaitForIoThread has returned, so the
    // two don't overlap.
    std::thread::id ioThread;
    // Registered in reverse alphabetical order, so that delivery by name can be told from delivery
    // by registration.
    for (const std::wstring name : {L"zeta", L"alpha"}) {
        // The name is captured by copy, since the loop variable is gone by the time the handler
        // runs.
        backend->SetConnectEventHandler(name, [&, name](std::shared_ptr<ConnectResponseInfo>& event) {
            ioThread = std::this_thread::get_id();
            received.Add(std::string(name.begin(), name.end()) + ":" + std::to_string(event->status));
        });
    }
    for (const int status : {2, 102}) {
        auto event = std::make_shared<ConnectResponseInfo>();
        event->status = status;
        backend->PostConnectEvent(event);
    }
    ASSERT_TRUE(backend->WaitForIoThread());
    // Each event goes to both handlers before the next event begins.
    EXPECT_THAT(received.Lines(), ElementsAre("alpha:2", "zeta:2", "alpha:102", "zeta:102"));
    EXPECT_NE(ioThread, std::this_thread::get_id());
}

TEST_F(BackendTest, RemovingAnElementsHandlersTakesItsConnectAndExtraHandlersAndKeepsItsDataHandlers)
{
    Backend(true);
    StartBackend();
    Received received;
    // The same text serves as the name of a connect handler and as the element of two keys, which
    // is how one removal call can reach handlers of different kinds.
    const std::wstring uuid = L"element-uuid";
    backend->SetConnectEventHandler(uuid, [&](std::shared_ptr<ConnectResponseInfo>&) { received.Add("connect"); });
    backend->SetConnectEventHandler(L"other", [&](std::shared_ptr<ConnectResponseInfo>&) { received.Add("other"); });
    backend->SetExtraEventHandler(Key(uuid, 2), [] {});
    backend->SetQXSnapShotEventHandler(Key(uuid, 2), [&](UI_Key key, std::shared_ptr<QXSnapShot>&) {
        received.Add("snapshot " + std::to_string(key.kind));
    });
    backend->RemoveEventHandlers(uuid);
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    backend->PostSnapShot(Key(uuid, 2), Snapshot(1));
    ASSERT_TRUE(backend->WaitForIoThread());
    // "connect" is gone and "other" has stayed, so the removal is limited to the given name. The
    // snapshot line shows that the data handler under the same element survived.
    EXPECT_THAT(received.Lines(), ElementsAre("other", "snapshot 2"));
}

TEST_F(BackendTest, AHandlerMayRegisterAndRemoveHandlersOfItsOwnMap)
{
    Backend(true);
    StartBackend();
    Received received;
    // The handler changes the very map that its event is being delivered from, adding one entry
    // and removing its own. Its last line still uses its captures after that removal, so delivery
    // has to keep the running handler alive.
    backend->SetConnectEventHandler(L"self", [&](std::shared_ptr<ConnectResponseInfo>&) {
        backend->SetConnectEventHandler(L"late", [&](std::shared_ptr<ConnectResponseInfo>&) { received.Add("late"); });
        backend->RemoveEventHandlers(L"self");
        received.Add("self");
    });
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    ASSERT_TRUE(backend->WaitForIoThread());
    // The first event reaches only "self": a handler added during a delivery doesn't get the event
    // under way. The second finds "late" in place and "self" removed.
    EXPECT_THAT(received.Lines(), ElementsAre("self", "late"));
}

TEST_F(BackendTest, AfterStopNothingIsDeliveredOrRegistered)
{
    Backend(true);
    StartBackend();
    Received received;
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add("before"); });
    backend->Stop();
    // Registered under the same key as before the stop. Neither handler may run: the old one was
    // cleared and this one isn't taken.
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>&) { received.Add("after"); });
    backend->SetConnectEventHandler(L"late", [&](std::shared_ptr<ConnectResponseInfo>&) { received.Add("connect"); });
    // Kept in a variable so that its use count can be checked at the end.
    const auto record = Snapshot(1);
    backend->PostSnapShot(Key(L"board", 2), record);
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    backend->HandOverSnapShot("SH", Key(L"board", 2), record);
    // False says that there is no running io thread to wait for. The posts above must not leave
    // work behind either.
    EXPECT_FALSE(backend->WaitForIoThread());
    EXPECT_THAT(received.Lines(), IsEmpty());
    // Nothing was queued that holds the record.
    EXPECT_EQ(record.use_count(), 1);
}

// The io thread held inside a handler, so that what a test queues meanwhile is delivered in one run
// after Release.
class RunTest : public BackendTest {
protected:
    // The handler under "holder" reports that it runs and then blocks. Since the io thread runs
    // it, no other delivery can happen until Release.
    void SetUp() override
    {
        BackendTest::SetUp();
        Backend(true);
        StartBackend();
        backend->SetQXSnapShotEventHandler(Key(L"holder", 2), [this](UI_Key, std::shared_ptr<QXSnapShot>&) {
            held_.set_value();
            released_.wait();
        });
    }
    void TearDown() override
    {
        // Has to come before the base tear-down: a test that ends early, say on a failed
        // assertion, would otherwise leave the io thread blocked in the handler.
        Release();
        BackendTest::TearDown();
    }
    // Returns only when the handler is running, so records posted afterwards are certain to queue
    // up behind it. It works once per test: a promise gives out its future once and takes a value
    // once.
    void Hold()
    {
        backend->PostSnapShot(Key(L"holder", 2), Snapshot(0));
        held_.get_future().wait();
    }
    void Release()
    {
        // Both the test and TearDown call this. The exchange lets only the first call set the
        // promise, as setting it a second time would throw.
        if (!std::exchange(isReleased_, true)) {
            release_.set_value();
        }
    }

    Received received;

private:
    std::promise<void> held_;
    std::promise<void> release_;
    // Built from release_ and therefore declared after it, because members are initialised in the
    // order of their declaration.
    std::shared_future<void> released_ = release_.get_future().share();
    bool isReleased_ = false;
};

TEST_F(RunTest, ARunDeliversInTheOrderQueuedToTheHandlerEachKeyHasWhenItsRecordsTurnComes)
{
    // Makes handlers that differ only in their prefix. The returned handler holds its own copy of
    // the name, since it outlives this call.
    const auto snapshots = [this](std::string name) {
        return [this, name](UI_Key, std::shared_ptr<QXSnapShot>& record) {
            received.Add(name + ":" + std::to_string(static_cast<int>(record->data.lastPrice)));
        };
    };
    backend->SetQXSnapShotEventHandler(Key(L"b", 2), snapshots("b"));
    // Replaces the handler of "b" in the middle of the run. A run that looked its handlers up in
    // advance would still give the later "b" record to the old one.
    backend->SetQXSnapShotEventHandler(Key(L"a", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>& record) {
        received.Add("a:" + std::to_string(static_cast<int>(record->data.lastPrice)));
        backend->SetQXSnapShotEventHandler(Key(L"b", 2), snapshots("new b"));
    });
    backend->SetQXStepTradeEventHandler(Key(L"a", 4), [&](UI_Key, std::shared_ptr<QXStepTrade>& trade) {
        received.Add("trade:" + std::to_string(trade->data.tradeCode));
    });
    backend->SetConnectEventHandler(L"page", [&](std::shared_ptr<ConnectResponseInfo>& event) {
        received.Add("connect:" + std::to_string(event->status));
    });
    // Everything posted from here to Release waits and is then delivered in one go.
    Hold();
    backend->PostSnapShot(Key(L"b", 2), Snapshot(1));
    backend->PostSnapShot(Key(L"a", 2), Snapshot(1));
    backend->PostStepTrade(Key(L"a", 4), Trade(7));
    auto event = std::make_shared<ConnectResponseInfo>();
    event->status = 2;
    backend->PostConnectEvent(event);
    backend->PostSnapShot(Key(L"b", 2), Snapshot(2));
    backend->PostSnapShot(Key(L"a", 2), Snapshot(2));
    backend->PostStepTrade(Key(L"a", 4), Trade(8));
    Release();
    ASSERT_TRUE(backend->WaitForIoThread());
    // "b:1" precedes the first "a" and goes to the old handler, while the second "b" comes after
    // the replacement and gives "new b:2". Trade 7 and the connect event keep their places between
    // the snapshots, so a run isn't sorted by record type.
    EXPECT_THAT(received.Lines(),
                ElementsAre("b:1", "a:1", "trade:7", "connect:2", "new b:2", "a:2", "trade:8"));
}

TEST_F(RunTest, AStopWhileARunIsUnderWayDeliversNothingOfTheRunAfterIt)
{
    std::promise<void> cleared;
    // Only the handler holds the watch: Stop's clearing of the handlers ends it.
    auto watch = std::shared_ptr<void>(nullptr, [&cleared](void*) { cleared.set_value(); });
    // Moving the watch leaves the local pointer empty, so the handler's copy is the last one. The
    // pointer itself is null, but a shared_ptr with a deleter runs it all the same, and that sets
    // the promise.
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&, watch = std::move(watch)](UI_Key, std::shared_ptr<QXSnapShot>&) {
        received.Add("snapshot");
    });
    backend->SetQXStepTradeEventHandler(Key(L"board", 4), [&](UI_Key, std::shared_ptr<QXStepTrade>&) { received.Add("trade"); });
    Hold();
    backend->PostSnapShot(Key(L"board", 2), Snapshot(1));
    backend->PostStepTrade(Key(L"board", 4), Trade(1));
    backend->PostSnapShot(Key(L"board", 2), Snapshot(2));
    // Stop gets a thread of its own, because this thread still has to release the io thread that
    // is held in the handler.
    std::thread stopping([this] { backend->Stop(); });
    // Fixes the order of events: the handlers are cleared first and only then may the run go on.
    // Releasing earlier could let the queued records through before the stop took effect.
    cleared.get_future().wait();
    Release();
    stopping.join();
    // The three records were queued before the stop, yet none is delivered: clearing the handlers
    // is enough to void what is left of a run.
    EXPECT_THAT(received.Lines(), IsEmpty());
    EXPECT_THAT(log.Find("DORNBackend OnStop()."), ::testing::SizeIs(1));
}

TEST_F(RunTest, AHandlerThatThrowsCostsTheRunOnlyItsOwnRecord)
{
    backend->SetQXSnapShotEventHandler(Key(L"board", 2), [&](UI_Key, std::shared_ptr<QXSnapShot>& record) {
        // Only the middle one of three records fails, so the test sees what happens both before
        // and after the exception.
        if (record->data.lastPrice == 2) {
            throw std::runtime_error("bad record");
        }
        received.Add("snapshot:" + std::to_string(static_cast<int>(record->data.lastPrice)));
    });
    Hold();
    for (const double price : {1, 2, 3}) {
        backend->PostSnapShot(Key(L"board", 2), Snapshot(price));
    }
    Release();
    ASSERT_TRUE(backend->WaitForIoThread());
    // The exception ends neither the run nor the io thread: record 3 still arrives, and the
    // failure leaves one log line with its text.
    EXPECT_THAT(received.Lines(), ElementsAre("snapshot:1", "snapshot:3"));
    EXPECT_THAT(log.Find("A job of the io thread failed: bad record"), ::testing::SizeIs(1));
}

TEST_F(BackendTest, StopWithoutStartReturnsAtOnceAndLeavesTheBackendUsable)
{
    Backend();
    backend->Stop();
    // A stop before any start doesn't even log its first line. The later start works as usual,
    // unlike a start after a real stop.
    EXPECT_THAT(log.Find("MarketBackendDORN::Stop"), IsEmpty());
    StartBackend();
    EXPECT_THAT(log.Find("MarketBackendDORN::Start Uri:backend.market.dorn"), ::testing::SizeIs(1));
    EXPECT_TRUE(backend->WaitForIoThread());
}

// A policy of its own (such as SCHED_BATCH) would let a quote wait for a scheduler slice whenever the
// machine is busy: the io thread runs as the program's other threads do.
TEST_F(BackendTest, TheIoThreadKeepsTheSchedulingPolicyOfTheProgram)
{
    Backend();
    StartBackend();
    std::promise<int> policy;
    // The answer callback is a convenient way to run code on the io thread. An argument of 0 makes
    // sched_getscheduler report on the calling thread.
    backend->GetCommodityInfo(std::make_shared<GetCommodityInfoRequest>(),
                              [&policy](std::shared_ptr<GetCommodityInfoResponse>&) { policy.set_value(sched_getscheduler(0)); });
    std::future<int> answered = policy.get_future();
    // The bounded wait turns a missing answer into a failed test, where get alone would block for
    // good.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answered.get(), sched_getscheduler(0));
}

TEST_F(BackendTest, StartThenStopRunsOnStopAndQuitsTheClientAndASecondStopDoesNothing)
{
    Backend();
    StartBackend();
    // Drops the calls made so far, so that the list shows what the stop itself causes.
    tolm::sim::clearCalls();
    backend->Stop();
    EXPECT_THAT(log.Find("> - MarketBackendDORN::Stop backend.market.dorn begin"), ::testing::SizeIs(1));
    EXPECT_THAT(log.Find("DornMarketBackend::OnStop:"), ::testing::SizeIs(1));
    EXPECT_THAT(log.Find("> - DORNBackend OnStop()."), ::testing::SizeIs(1));
    EXPECT_THAT(CallsOf("quit"), ElementsAre("quit(true)"));
    // The repeated stop adds neither a quit nor a log line; the counts below are still those of
    // the first.
    backend->Stop();
    EXPECT_THAT(CallsOf("quit"), ElementsAre("quit(true)"));
    EXPECT_THAT(log.Find("DORNBackend OnStop()."), ::testing::SizeIs(1));
    // A later Start starts no second thread.
    StartBackend();
    // False although Start was called again: a stopped backend stays stopped.
    EXPECT_FALSE(backend->WaitForIoThread());
}

TEST_F(BackendTest, StopAfterTheIoThreadCouldNotStartReturns)
{
    Backend();
    DornMarketBackend::InternalSettings settings;
    // Throws the error a std::thread gives when the system can't create one. This takes the place
    // of the backend's own way of starting its thread.
    settings.startThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    };
    backend->SetInternalSettings(settings);
    // The exception passes through Start to the caller and isn't swallowed.
    EXPECT_THROW(backend->Start(), std::system_error);
    Received received;
    backend->SetConnectEventHandler(L"page", [&](std::shared_ptr<ConnectResponseInfo>&) { received.Add("connect"); });
    // There is no thread to wait for here, and Stop must still come back. It logs its beginning,
    // which a stop without any start doesn't do.
    backend->Stop();
    EXPECT_THAT(log.Find("MarketBackendDORN::Stop backend.market.dorn begin"), ::testing::SizeIs(1));
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    EXPECT_THAT(received.Lines(), IsEmpty());
}

TEST_F(BackendTest, StopFromInsideAHandlerIsRefusedWithAnErrorLine)
{
    Backend(true);
    StartBackend();
    // The handler runs on the io thread, so a stop that waited for that thread would be waiting
    // for itself. The call is refused and the handler returns normally.
    backend->SetConnectEventHandler(L"page", [this](std::shared_ptr<ConnectResponseInfo>&) { backend->Stop(); });
    backend->PostConnectEvent(std::make_shared<ConnectResponseInfo>());
    ASSERT_TRUE(backend->WaitForIoThread());
    EXPECT_THAT(log.Find("<error> <norvane::tessel::marketDORN::DornMarketBackend::Stop:"), ::testing::SizeIs(1));
    // The owner's Stop still works.
    backend->Stop();
    EXPECT_THAT(log.Find("DORNBackend OnStop()."), ::testing::SizeIs(1));
}

TEST_F(BackendTest, PreviousClosePricesKeepAStoredValueAgainstZeroOrLess)
{
    Backend();
    // An unknown key reads as 0 and needs no entry.
    EXPECT_EQ(backend->GetPreClosePrice("600000SH"), 0.0);
    backend->UpdatePreClosePrice("600000SH", 10.5);
    // Zero and negative prices leave the stored 10.5 in place, while the positive 11.0 below
    // replaces it.
    for (const double ignored : {0.0, -3.0}) {
        backend->UpdatePreClosePrice("600000SH", ignored);
        EXPECT_EQ(backend->GetPreClosePrice("600000SH"), 10.5);
    }
    backend->UpdatePreClosePrice("600000SH", 11.0);
    EXPECT_EQ(backend->GetPreClosePrice("600000SH"), 11.0);
    // A missing key takes whatever comes first.
    backend->UpdatePreClosePrice("000001SZ", -1.0);
    // With nothing stored yet, even a negative price is taken.
    EXPECT_EQ(backend->GetPreClosePrice("000001SZ"), -1.0);
    backend->UpdatePreClosePrice("000002SZ", 0.0);
    EXPECT_EQ(backend->GetPreClosePrice("000002SZ"), 0.0);
}

TEST_F(BackendTest, ANewBackendIsNotConnectedAndHandsBackExactlyItsStoredServers)
{
    Backend();
    EXPECT_FALSE(backend->IsConnected());
    QuoteServerInfo one{7001, "127.0.0.1", "user", "secret", "token"};
    QuoteServerInfo two{7002, "127.0.0.2", "", "", ""};
    backend->SetServerAddressList({one, two});
    // Larger than the stored list and filled with an old entry, to show that the call replaces the
    // contents completely: five elements shrink to two.
    std::vector<QuoteServerInfo> out(5);
    out[0].ip = "stale";
    backend->GetServerAddressList(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].ip, "127.0.0.1");
    EXPECT_EQ(out[0].token, "token");
    EXPECT_EQ(out[1].port, 7002);

    // The single address is set and read back through its own pair of calls, with its fields
    // unchanged.
    backend->SetServerAddress(one);
    QuoteServerInfo single;
    backend->GetServerAddress(single);
    EXPECT_EQ(single.port, 7001);
    EXPECT_EQ(single.password, "secret");
}

TEST_F(BackendTest, InitDornSdkStartsTheClientWithEveryStoredServerAndTheFirstToken)
{
    Backend();
    tolm::sim::setOverride("connect_code", "5");
    // In the second round the first server has no token while the second has one. The empty token
    // is sent all the same: the first server decides, not the first token that isn't empty.
    for (const std::string firstToken : {"token-1", ""}) {
        tolm::sim::clearCalls();
        backend->SetServerAddressList({QuoteServerInfo{7001, "127.0.0.1", "u1", "p1", firstToken},
                                       QuoteServerInfo{7002, "127.0.0.2", "u2", "p2", "token-2"},
                                       QuoteServerInfo{7003, "127.0.0.3", "u3", "p3", ""}});
        backend->InitDornSdk([](int, std::string) {});
        // The order counts as well as the content: data directory and token come before init, and
        // the quote authorisation follows it. The servers keep their stored order, and their
        // tokens don't appear in the init text.
        EXPECT_THAT(Calls(), ElementsAre("setAppDataDir(./appdata/)", "setAuthorizedToken(" + firstToken + ")",
                                         "init([{10000, 127.0.0.1, 7001, u1, p1, 1.0.167}, "
                                         "{10000, 127.0.0.2, 7002, u2, p2, 1.0.167}, "
                                         "{10000, 127.0.0.3, 7003, u3, p3, 1.0.167}], ./Resources/config/dornsdk.ini)",
                                         "setWholeQuoteAuth(1)"));
        // Ends this round's client, so that the next round starts one afresh.
        tolm::quit(true);
    }
}

TEST_F(BackendTest, InitDornSdkWithoutStoredServersCallsNothingAndLogsAnError)
{
    Backend();
    std::atomic<int> callbacks{0};
    backend->InitDornSdk([&](int, std::string) { ++callbacks; });
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(log.Find("<error> <norvane::tessel::marketDORN::DornMarketBackend::InitDornSdk:"), ::testing::SizeIs(1));
    EXPECT_THAT(log.Find("> - No quote server is stored: the market-data client is not started."), ::testing::SizeIs(1));
    // The failure shows only in the log: the callback passed in isn't called.
    EXPECT_EQ(callbacks, 0);
}

TEST_F(BackendTest, TokenHandOversSendTheFirstServersToken)
{
    Backend();
    // With no server stored there is no token to send. The call writes its log line and leaves the
    // client alone.
    backend->ResetToken();
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(log.Find("<info>"), ::testing::Contains(::testing::HasSubstr("> - 客户端重置本地Token.")));
    backend->SetServerAddressList({QuoteServerInfo{7001, "127.0.0.1", "", "", "first"}, QuoteServerInfo{7002, "127.0.0.1", "", "", "second"}});
    backend->ResetToken();
    // The token goes out before the change of server. It is "first" even though the address given
    // is that of the second server.
    EXPECT_TRUE(backend->ChangeServer(L"127.0.0.1:7002", L"SH_L2"));
    EXPECT_THAT(Calls(), ElementsAre("setAuthorizedToken(first)", "setAuthorizedToken(first)", "changeServer(127.0.0.1:7002, SH_L2)"));
}

class SubscribeQuoteTest : public BackendTest {
protected:
    // Brings the backend to a connected state and then clears the call list, so that the tests
    // don't see the calls made while connecting.
    void SetUp() override
    {
        BackendTest::SetUp();
        Backend();
        StartBackend();
        ConnectToExchange();
        tolm::sim::clearCalls();
    }

    // For tests that look only at the subscription calls and have no use for the data.
    static DornMarketBackend::DataCallback Ignore()
    {
        return [](int, int, const tolm::RecordVector&, const pricor::TSMetaInfo&) {};
    }
};

TEST_F(SubscribeQuoteTest, ASubscriptionCoversTheMarketsTradingDayUnderItsKey)
{
    const std::int64_t id = backend->SubscribeQuote("SH", "600000", 1010, Ignore());
    const std::int64_t notices = backend->SubscribeQuote("SZ", "000001", 9000, Ignore());
    EXPECT_GT(id, 0);
    // The registry's key joins code, market and type without separators: "600000", "SH" and 1010.
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().HasLatest("600000SH1010"));
    EXPECT_TRUE(backend->IsQuoteSubscribed(pricor::TSMetaInfo{"SH", "600000", 1010}));
    // The type is part of the key, so another type of the same instrument doesn't count as
    // subscribed.
    EXPECT_FALSE(backend->IsQuoteSubscribed(pricor::TSMetaInfo{"SH", "600000", 1011}));
    const std::vector<tolm::sim::Call> calls = tolm::sim::calls();
    ASSERT_EQ(calls.size(), 4u);
    // Each subscription makes two calls. The first one's result is the start of the day, which the
    // second, subscribeQuote, uses.
    const std::int64_t start = std::stoll(calls[0].result);
    EXPECT_GT(start, 0);
    // A day has 24 * 60 * 60 * 1000 = 86,400,000 ms. Adding one less gives its last millisecond,
    // so the region ends just before the next day.
    const std::string region = std::to_string(start) + ", 0, " + std::to_string(start + 86'399'999) + ", 0, ";
    EXPECT_EQ(calls[1].text(), "subscribeQuote({SH, 600000, 1010}, {" + region + "1, 10, 0, 0}, true) -> " + std::to_string(id));
    EXPECT_EQ(calls[3].text(), "subscribeQuote({SZ, 000001, 9000}, {" + std::to_string(std::stoll(calls[2].result)) + ", 0, " +
                                   std::to_string(std::stoll(calls[2].result) + 86'399'999) + ", 0, 10, 10, 0, 0}, true) -> " +
                                   std::to_string(notices));
}

TEST_F(SubscribeQuoteTest, OneUnsubscriptionWithdrawsEveryIdOfTheKey)
{
    const std::int64_t first = backend->SubscribeQuote("SH", "600000", 1010, Ignore());
    // The same key again yields a second id and doesn't replace the first, so both have to be
    // withdrawn later.
    const std::int64_t second = backend->SubscribeQuote("SH", "600000", 1010, Ignore());
    tolm::sim::clearCalls();
    backend->UnsubscribeQuote("SH", "600000", 1010);
    // One call withdraws both ids, in the order in which they were given out.
    EXPECT_THAT(Calls(), ElementsAre("unsubQuote(" + std::to_string(first) + ")", "unsubQuote(" + std::to_string(second) + ")"));
    EXPECT_FALSE(backend->IsQuoteSubscribed(pricor::TSMetaInfo{"SH", "600000", 1010}));
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());
    // A key never subscribed changes nothing.
    tolm::sim::clearCalls();
    backend->UnsubscribeQuote("SZ", "000001", 1010);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(SubscribeQuoteTest, StopWithdrawsEverySubscriptionAndQuitsTheClient)
{
    const std::int64_t id = backend->SubscribeQuote("SH", "600000", 1010, Ignore());
    tolm::sim::clearCalls();
    backend->Stop();
    // The subscriptions are withdrawn while the client is still running; quit comes last.
    EXPECT_THAT(Calls(), ElementsAre("unsubQuote(" + std::to_string(id) + ")", "quit(true)"));
    EXPECT_TRUE(VendorSubscriptionRegistry::Instance().Empty());
}

TEST(SecurityTypeTest, TypesAndVolumeUnitsOfCodes)
{
    struct Case {
        std::string market;
        std::string code;
        std::int32_t type;
        double unit;
    };
    // The rows sit on both sides of the range limits: in Shanghai 105799 matches nothing, 105800
    // to 105899 give 109 and 105900 to 105999 give 212. The type 999999 stands for no match. Forty
    // nines fit no integer type and must end there without an exception, whereas an empty code and
    // "ab1234" give the same result as "000001". Market names are case-sensitive, as the "sh" row
    // shows.
    const std::vector<Case> cases = {
        {"SH", "000001", 104, 1},      {"SH", "105799", 999999, 1},  {"SH", "105800", 109, 1},
        {"SH", "105899", 109, 1},      {"SH", "105900", 212, 1},     {"SH", "105999", 212, 1},
        {"SH", "110810", 354, 10},     {"SH", "110000", 135, 10},    {"SH", "113050", 135, 10},
        {"SH", "118001", 355, 10},     {"SH", "204001", 100018, 10}, {"SH", "600000", 999999, 1},
        {"SH", "510300", 999999, 1},   {"SZ", "399001", 10007, 1},   {"SZ", "400001", 999999, 1},
        {"SZ", "000001", 10004, 1},    {"SZ", "002001", 10004, 1},   {"SZ", "030001", 10009, 1},   {"SZ", "300750", 999999, 1},
        {"SZ", "128998", 10019, 10},   {"SZ", "128999", 999999, 1},  {"SZ", "123001", 10053, 10},
        {"SZ", "131990", 100018, 1},   {"SZ", "131801", 100020, 10}, {"SZ", "159915", 10008, 1},
        {"SZ", "111001", 10014, 10},   {"SZ", "118950", 10025, 1},   {"SZ", "118100", 10026, 1},
        {"SH", std::string(40, '9'), 999999, 1}, {"SZ", std::string(40, '9'), 999999, 1},
        {"SH", "", 104, 1},            {"SH", "ab1234", 104, 1},     {"HK", "000001", 999999, 1},
        {"sh", "000001", 999999, 1},
    };
    for (const Case& each : cases) {
        // Set anew for each row, so that a unit of 10 can't carry over into the next one.
        double unit = 1;
        EXPECT_EQ(DornMarketBackend::GetSecurityType(each.market, each.code, unit), each.type) << each.market << " " << each.code;
        EXPECT_EQ(unit, each.unit) << each.market << " " << each.code;
    }
    double unit = 100;
    DornMarketBackend::GetSecurityType("SH", "600000", unit);
    // A code without a match leaves the caller's unit as it was. Starting from 100 makes this
    // visible, where 1 could also have been written by the call.
    EXPECT_EQ(unit, 100);
}

}  // namespace
}  // namespace norvane::tessel::marketDORN::test
