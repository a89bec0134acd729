// The data service with its real market-server clients against the simulated market server: the
// list request, a subscription and its pushed ticks, the registry sent again after a reconnection, and
// a reply that does not inflate.

#include "DataServiceTestSupport.h"

#include "dataservice/protobuf/detail/CommTimings.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/protobuf/sim/MarketServerSim.h"
#include "tesselcore/runtime/Utility.h"

#include <future>
#include <mutex>
#include <optional>

namespace norvane::tessel::dataservice::test {

namespace {

namespace pb = norvane::server::protobuf;
using namespace std::chrono_literals;

// The two arguments of a market callback kept together; the response pointer can be null, as it is
// for an unreadable reply.
template <typename Response>
using Outcome = std::pair<comm::ResultCode, std::shared_ptr<Response>>;

// Makes the request and waits for its callback, which runs on the client's thread; none when it did
// not come in time.
template <typename Request, typename Response>
std::optional<Outcome<Response>> Ask(DataService& service,
                                     void (DataService::*operation)(std::shared_ptr<Request>&, DataService::MarketCallback<Response>),
                                     std::shared_ptr<Request> request)
{
    // Shared with the callback, so that a reply arriving after the wait was given up still finds a
    // live promise.
    auto promise = std::make_shared<std::promise<Outcome<Response>>>();
    std::future<Outcome<Response>> future = promise->get_future();
    (service.*operation)(request, [promise](comm::ResultCode code, std::shared_ptr<Response>& response) {
        // A promise takes one value only and throws on a second, so this relies on one callback
        // per request.
        promise->set_value({code, response});
    });
    // Well beyond the 2 s timeout set in SetUp, so a request that times out still comes back with
    // its result code rather than as no outcome.
    if (future.wait_for(10s) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

// Sets a real request client and a real push client against one simulated server and records their
// connect reports. The reports arrive on the clients' threads while the test reads them, hence the
// lock. SetUp does not connect: each test does so itself, after preparing its subscriptions or
// scripted replies.
class DataServiceSimTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        // Installed before the clients are made, and short, so that a dropped connection is tried
        // again after 50 ms and the tests need not wait long.
        comm::detail::CommTimings timings;
        timings.reconnect = 50ms;
        timings.scan = 20ms;
        timings.timeout = 2s;
        previous_ = comm::detail::SetCommTimings(timings);
        comm::sim::MarketServerSimOptions options;
        options.accessId = "probe";
        options.accessSecret = "secret";
        options.tickInterval = 0ms;
        server_ = std::make_unique<comm::sim::MarketServerSim>(options);
        // The port is asked of the running server, so the server has to exist first. Access id and
        // secret repeat the ones in its options.
        const std::vector<comm::ServerAddress> servers = {
            comm::ServerAddress(L"sim", "127.0.0.1", std::to_string(server_->Port()), "probe", "secret")};
        service_->SetServerAddress(ServerType::Request, servers);
        service_->SetServerAddress(ServerType::Push, servers);
        // Registering reports the present state at once, so the list begins with entries that say
        // not connected; the helpers below look only for true.
        service_->SetConnectEventHandler(L"watch", [this](ServerType type, bool connected) {
            std::lock_guard lock(reportsLock_);
            reports_.emplace_back(type, connected);
        });
    }

    void TearDown() override
    {
        // Closing comes first because it joins the clients' threads: after it no report can reach
        // this fixture, and the server goes away with no client left to reconnect. The timings in
        // force before are put back for later tests.
        service_->Close();
        server_.reset();
        comm::detail::SetCommTimings(previous_);
        DataServiceTest::TearDown();
    }

    // How many times the push connection came up.
    int PushConnections()
    {
        std::lock_guard lock(reportsLock_);
        // Drops are recorded as false and not counted, so a count of 2 means that the link was
        // lost and came back once.
        return static_cast<int>(std::count(reports_.begin(), reports_.end(), std::pair{ServerType::Push, true}));
    }

    // Stays true once the request link has come up, even if it drops later.
    bool RequestConnected()
    {
        std::lock_guard lock(reportsLock_);
        return std::count(reports_.begin(), reports_.end(), std::pair{ServerType::Request, true}) > 0;
    }

    std::unique_ptr<comm::sim::MarketServerSim> server_;

private:
    comm::detail::CommTimings previous_;
    std::mutex reportsLock_;
    std::vector<std::pair<ServerType, bool>> reports_;
};

TEST_F(DataServiceSimTest, ListsSubscribesAndKeepsThePushedTicks)
{
    CommodityKey key = ParseCommodityKey("600000.SH.S");
    // A client drops a subscription sent while it is not connected, so finding this one on the
    // server later shows that the service kept it and sent it itself.
    service_->SubscribeTickData(L"page", key, false);
    service_->Connect();
    // Both links are needed: a request over an unusable connection would be answered at once with
    // NotConnected.
    ASSERT_TRUE(WaitFor([&] { return PushConnections() == 1 && RequestConnected(); }));
    // The subscription made before the connection is sent with the registry when it comes up.
    ASSERT_TRUE(WaitFor([&] { return server_->Subscriptions() == std::vector<std::string>{"600000.SH.S"}; }));

    auto request = std::make_shared<GetCommodityListRequest>();
    request->category = MarketCategory::DomesticStock;
    request->exchange_codes = {L"SH"};
    request->fields = {pb::CLF_NAME, pb::CLF_LAST_PRICE};
    request->return_total_count = true;
    const auto outcome = Ask(*service_, &DataService::GetCommodityList, request);
    ASSERT_TRUE(outcome);
    ASSERT_EQ(outcome->first, comm::Success);
    const std::shared_ptr<GetCommodityListResponse>& list = outcome->second;
    ASSERT_FALSE(list->items.empty());
    EXPECT_EQ(list->total_count, static_cast<std::int32_t>(list->items.size()));
    bool found = false;
    for (const std::shared_ptr<CommoditySnapshot>& row : list->items) {
        EXPECT_STREQ(row->key.exchange, "SH");
        EXPECT_GT(row->data.quote.last_price, 0);
        if (row->key == key) {
            found = true;
            EXPECT_NE(std::wstring(row->data.instrument.name), L"");
        }
    }
    EXPECT_TRUE(found);

    // The push arrives on the client's thread some time after this call, so the tick is waited for
    // before it is read.
    server_->Tick();
    ASSERT_TRUE(WaitFor([&] { return service_->GetLastTick(key) != nullptr; }));
    EXPECT_GT(service_->GetLastTick(key)->tick.last_price, 0);

    // A new push connection gets the whole registry again.
    CommodityKey other = ParseCommodityKey("000001.SZ.S");
    service_->SubscribeTickData(L"other", other, false);
    // Without this wait the connection could be dropped before the second subscription had reached
    // the server.
    ASSERT_TRUE(WaitFor([&] { return server_->Subscriptions().size() == 2; }));
    server_->DropConnections();
    // The server held both subscriptions before the drop as well, so the list below proves
    // something only once the second connection is known to be up.
    ASSERT_TRUE(WaitFor([&] { return PushConnections() == 2; }));
    // The list comes in text order: 000001.SZ.S leads although it was subscribed later.
    ASSERT_TRUE(WaitFor([&] { return server_->Subscriptions() == std::vector<std::string>{"000001.SZ.S", "600000.SH.S"}; }));
    // Two ways of giving up a subscription, removing the whole group and ending only its tick
    // subscription; the server must hear of both.
    service_->RemoveGroup(L"page");
    service_->UnsubscribeTickData(L"other");
    ASSERT_TRUE(WaitFor([&] { return server_->Subscriptions().empty(); }));
}

TEST_F(DataServiceSimTest, ServerErrorsAndUnreadableRepliesReachTheCallback)
{
    comm::sim::ScriptedReply garbled;
    garbled.body = std::string("not a zlib stream");
    garbled.flags = 10;
    // Scripted before connecting, so the reply is in place when the request goes out.
    server_->Script(pb::MI_GET_COMMODITY_INFO, garbled);
    service_->Connect();
    ASSERT_TRUE(WaitFor([&] { return RequestConnected(); }));

    const auto garbledOutcome = Ask(*service_, &DataService::GetCommodityInfo, std::make_shared<GetCommodityInfoRequest>());
    ASSERT_TRUE(garbledOutcome);
    EXPECT_EQ(garbledOutcome->first, comm::UnreadableReply);
    // The reply did arrive, but nothing could be read from it, so the caller gets the code without
    // a response object.
    EXPECT_EQ(garbledOutcome->second, nullptr);

    // The simulated server serves no candles: its error result and text reach the caller.
    const auto refusedOutcome = Ask(*service_, &DataService::GetCandleData, std::make_shared<GetCandleDataRequest>());
    ASSERT_TRUE(refusedOutcome);
    EXPECT_EQ(refusedOutcome->first, comm::ServerError);
    // Unlike an unreadable reply, a server error still brings a response. Its header holds the
    // server's own code, 1, which is separate from the result code ServerError, 4, in the outcome.
    ASSERT_NE(refusedOutcome->second, nullptr);
    EXPECT_EQ(refusedOutcome->second->info.code, 1);
    EXPECT_EQ(refusedOutcome->second->info.message, L"the simulated market server does not serve interface 121003");
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
