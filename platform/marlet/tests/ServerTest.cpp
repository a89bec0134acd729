/*
 * Checks the simulated server from the outside, through raw connections: site lists and ports, the
 * greeting, refusals, snapshots per step, pushed records, day and rights changes, and repeatable
 * output. A typical test starts a paused server on free ports, greets it as one site, subscribes,
 * moves the market with step or push and then collects what arrived. The collecting is done by a
 * ping, whose pong marks the end of what the server sent before it. That makes exact message
 * counts possible without sleeping.
 */
#include "RawClient.h"
#include "marlet/sim/Server.h"
#include "marlet/sim/SiteList.h"

#include <pricor/pricor.h>

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <thread>

namespace {

using marlet::testing::RawClient;
using marlet::wire::ServerMessage;
using tolm::sim::Server;
using tolm::sim::ServerOptions;

// The server starts paused, so the market moves when a test calls step and the expected counts do
// not depend on timing.
ServerOptions optionsFor(const std::string& sites) {
    ServerOptions options;
    options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList(sites));
    options.paused = true;
    return options;
}

// Port 0 in a site list is replaced at start, so tests ask the running server for the real number.
// An unknown site or an index past its ports throws std::out_of_range.
int portOf(const Server& server, const std::string& site, std::size_t index = 0) {
    for (const tolm::sim::SitePorts& each : server.sites()) {
        if (each.site == site) {
            return each.ports.at(index);
        }
    }
    throw std::out_of_range(site);
}

// Reads the welcome of a new connection to the site.
std::unique_ptr<RawClient> greeted(const Server& server, const std::string& site) {
    auto client = std::make_unique<RawClient>(portOf(server, site));
    client->hello(site);
    const auto welcome = client->receive();
    EXPECT_TRUE(welcome && welcome->has_welcome());
    return client;
}

// The messages that came before the answer to a ping: what the server sent until now.
std::vector<ServerMessage> until(RawClient& client, std::int64_t nonce) {
    // The ping travels behind the requests already sent on this connection, so its pong also shows
    // that those were handled. Tests use this as a barrier before they step or push.
    client.ping(nonce);
    std::vector<ServerMessage> messages;
    while (auto message = client.receive()) {
        if (message->has_pong() && message->pong().nonce() == nonce) {
            return messages;
        }
        messages.push_back(*message);
    }
    // Reached when the connection closed or stayed quiet for the receive timeout; the test fails,
    // and the messages collected so far are still returned.
    ADD_FAILURE() << "no pong";
    return messages;
}

TEST(SiteList, ReadsAndRefusesSiteLists) {
    const auto sites = tolm::sim::parseSiteList("SH_L2=7001,0;SZ_L2=7001");
    // Three ports are written but two are opened: 7001 appears under both sites and becomes one
    // listener for SH_L2 and SZ_L2, while the 0 becomes the second.
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].ports, (std::vector<int>{7001, 0}));
    EXPECT_EQ(tolm::sim::formatSiteList(sites), "SH_L2=7001,0;SZ_L2=7001");
    const auto ports = tolm::sim::listenPorts(sites);
    ASSERT_EQ(ports.size(), 2u) << "7001 serves both sites";
    EXPECT_EQ(ports[0].sites, (std::vector<std::string>{"SH_L2", "SZ_L2"}));
    // In order: nothing at all, a site without ports, an unknown site, a port with too few digits,
    // one with too many, no number, a port repeated within a site, a site given twice, and a
    // negative port.
    for (const char* bad : {"", "SH_L2", "XX_L2=7001", "SH_L2=80", "SH_L2=12345", "SH_L2=abc", "SH_L2=7001,7001",
                            "SH_L2=7001;SH_L2=7002", "SH_L2=-1"}) {
        EXPECT_THROW(tolm::sim::parseSiteList(bad), std::invalid_argument) << bad;
    }
}

TEST(Server, PortZeroTakesAFreeFourDigitLoopbackPort) {
    const auto server = Server::start(optionsFor("SH_L2=0,0;SZ_L2=0"));
    const std::string sites = tolm::sim::formatSiteList(server->sites());
    EXPECT_TRUE(std::regex_match(sites, std::regex("SH_L2=\\d{4},\\d{4};SZ_L2=\\d{4}"))) << sites;
    EXPECT_EQ(server->host(), "127.0.0.1");
    // Two zeros under one site must lead to two different ports.
    EXPECT_NE(portOf(*server, "SH_L2", 0), portOf(*server, "SH_L2", 1));
    // The first server is still running and holds this port, so the second start has to fail
    // instead of sharing it.
    EXPECT_THROW(Server::start(optionsFor("SH_L2=" + std::to_string(portOf(*server, "SZ_L2")))), std::runtime_error)
        << "a port in use";
}

TEST(Server, ListensOnLoopbackOnly) {
    // Even the name localhost is refused, as is the IPv6 wildcard.
    for (const char* address : {"0.0.0.0", "10.1.2.3", "localhost", "::"}) {
        ServerOptions options = optionsFor("SH_L2=0");
        options.listen = address;
        EXPECT_THROW(Server::start(options), std::runtime_error) << address;
    }
}

TEST(Server, AConnectionClosedWithoutAWordIsDroppedQuietly) {
    // The log callback refers to both of these and may run on a thread of the server, hence the
    // lock; they are declared before the server so that they outlive it.
    std::mutex mutex;
    std::vector<std::string> logged;
    ServerOptions options = optionsFor("SH_L2=0");
    options.log = [&](const std::string& text) {
        const std::lock_guard lock(mutex);
        logged.push_back(text);
    };
    const auto server = Server::start(options);
    for (int probe = 0; probe < 3; ++probe) {
        // The temporary is destroyed at the end of the statement, which closes the connection
        // before a byte was sent.
        RawClient(portOf(*server, "SH_L2"));
    }
    // A proper greeting follows the three probes; the returned client is dropped here, so its
    // connection has to disappear from the count as well.
    greeted(*server, "SH_L2");
    // The server notices a close some time after it happened, so the count is polled for 500
    // rounds of 2 ms, about a second.
    for (int wait = 0; wait < 500 && server->connectionCount() > 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server->connectionCount(), 0u);
    const std::lock_guard lock(mutex);
    // front is evaluated on failure alone, when there is an entry to show.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST(Server, RefusesWhatItCannotServe) {
    const auto server = Server::start(optionsFor("SH_L2=0;SZ_L2=0"));
    struct Case {
        const char* what;
        std::function<void(RawClient&)> send;
        const char* reason;
    };
    // The reason is the part of the goodbye text that must appear. Each case needs a connection of
    // its own, because the server closes after its goodbye.
    const std::vector<Case> cases = {
        {"another site", [](RawClient& client) { client.hello("SZ_L2"); }, "site SZ_L2 is not served on this port"},
        {"an unknown site", [](RawClient& client) { client.hello("HK_L2"); }, "not served on this port"},
        {"another version", [](RawClient& client) { client.hello("SH_L2", 2); }, "protocol version 2"},
        {"a subscription before hello",
         [](RawClient& client) { client.subscribe(1, "SH", "600000", pricor::kTypeDepthData); }, "a hello comes first"},
    };
    for (const Case& each : cases) {
        RawClient client(portOf(*server, "SH_L2"));
        each.send(client);
        const auto bye = client.receive();
        ASSERT_TRUE(bye && bye->has_bye()) << each.what;
        EXPECT_NE(bye->bye().reason().find(each.reason), std::string::npos) << bye->bye().reason();
        EXPECT_TRUE(client.closedByServer()) << each.what;
    }
}

TEST(Server, DropsAStreamItCannotRead) {
    const auto server = Server::start(optionsFor("SH_L2=0"));
    // The length prefix is little-endian: 01 00 10 00 is 0x100001, or 1048577, one byte over 1
    // MiB. The second case has a valid length of 3, but its bytes all carry the varint
    // continuation bit, so the first field tag never ends. The explicit sizes 4 and 7 keep the
    // zero bytes, at which a plain C string would stop.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a length over 1 MiB", std::string("\x01\x00\x10\x00", 4) + "abc"},
        {"a message that does not parse", std::string("\x03\x00\x00\x00\xff\xff\xff", 7)},
    };
    for (const auto& [what, bytes] : cases) {
        // The greeting comes first, so that the close can be blamed on the bad bytes and not on a
        // missing hello.
        const auto client = greeted(*server, "SH_L2");
        client->sendBytes(bytes);
        EXPECT_TRUE(client->closedByServer()) << what;
    }
    EXPECT_TRUE(greeted(*server, "SH_L2")) << "the server still serves";
}

TEST(Server, ASilentConnectionIsClosedAfterTheHelloTimeout) {
    ServerOptions options = optionsFor("SH_L2=0");
    // The client waits 5 s, a hundred times this limit, so a slow machine does not fail the test.
    options.helloTimeout = std::chrono::milliseconds(50);
    const auto server = Server::start(options);
    RawClient client(portOf(*server, "SH_L2"));
    EXPECT_TRUE(client.closedByServer(std::chrono::seconds(5)));
}

TEST(Server, TheWelcomeHoldsTheSitesServersRightsAndCodeTable) {
    const auto server = Server::start(optionsFor("SH_L2=0,0;SZ_L2=0"));
    // Connected through the second port on purpose: the server list still has to name both ports
    // of the site, in their configured order.
    RawClient client(portOf(*server, "SH_L2", 1));
    client.hello("SH_L2");
    const auto message = client.receive();
    ASSERT_TRUE(message && message->has_welcome());
    const marlet::wire::Welcome& welcome = message->welcome();
    EXPECT_EQ(welcome.site(), "SH_L2");
    EXPECT_EQ(welcome.trading_day(), server->tradingDay());
    EXPECT_TRUE(welcome.level2());
    ASSERT_EQ(welcome.servers_size(), 2);
    EXPECT_EQ(welcome.servers(0).host(), "127.0.0.1");
    EXPECT_EQ(static_cast<int>(welcome.servers(0).port()), portOf(*server, "SH_L2", 0));
    EXPECT_EQ(welcome.servers(1).name(), "上海模拟行情2");
    // The universe covers both markets, while the welcome of a Shanghai site may carry the SH
    // instruments alone; the count and the loop below check that together.
    int shanghai = 0;
    for (const auto& each : server->universe().instruments()) {
        shanghai += each.market == "SH" ? 1 : 0;
    }
    EXPECT_EQ(welcome.instruments_size(), shanghai);
    for (const auto& instrument : welcome.instruments()) {
        EXPECT_EQ(instrument.market(), "SH");
        const tolm::sim::Instrument* known = server->universe().find("SH", instrument.code());
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(instrument.name(), known->name);
        EXPECT_EQ(instrument.flags(), known->flags);
        EXPECT_EQ(instrument.upper_limit(), known->upperLimit);
    }
}

TEST(Server, EachStepSendsOneSnapshotPerSubscriptionAndTheInitialOneComesAtOnce) {
    const auto server = Server::start(optionsFor("SH_L2=0"));
    const auto client = greeted(*server, "SH_L2");
    // The first instrument whose code starts with 510 serves as a second kind of security beside
    // the stock.
    const auto fund = std::find_if(server->universe().instruments().begin(), server->universe().instruments().end(),
                                   [](const tolm::sim::Instrument& each) { return each.code.starts_with("510"); });
    // Of the three subscriptions, the first wants a snapshot at once, the second does not, and the
    // third wants one for a code that is not listed. Hence one initial message, and after three
    // steps a count of 3 for ids 1 and 2 and no entry for id 3.
    client->subscribe(1, "SH", "600000", pricor::kTypeDepthData, true);
    client->subscribe(2, "SH", fund->code, pricor::kTypeAllData);
    client->subscribe(3, "SH", "999999", pricor::kTypeDepthData, true);
    const std::vector<ServerMessage> initial = until(*client, 1);
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].records().id(), 1);
    EXPECT_TRUE(initial[0].records().initial());
    server->step(3);
    std::map<std::int64_t, int> counts;
    for (const ServerMessage& message : until(*client, 2)) {
        ASSERT_TRUE(message.has_records());
        ASSERT_EQ(message.records().records_size(), 1);
        ++counts[message.records().id()];
        EXPECT_FALSE(message.records().initial());
    }
    EXPECT_EQ(counts, (std::map<std::int64_t, int>{{1, 3}, {2, 3}}));
}

TEST(Server, PushedRecordsReachTheirSubscriptionsOneMessageEach) {
    const auto server = Server::start(optionsFor("SH_L2=0"));
    const auto client = greeted(*server, "SH_L2");
    client->subscribe(5, "SH", "600000", pricor::kTypeTransaction);
    client->subscribe(6, "SH", "600001", pricor::kTypeTransaction);
    // Waits for the pong so that both subscriptions exist before the push; otherwise the records
    // could come too early to be delivered.
    until(*client, 1);
    auto trade = std::make_shared<pricor::TransactionData>();
    trade->volume = 1234;
    auto cancel = std::make_shared<pricor::TransactionData>();
    cancel->kind = 3;
    // Two records in one push must arrive as two messages in the same order, both under id 5; id 6
    // listens to another code and gets none.
    server->push("SH", "600000", pricor::kTypeTransaction, {trade, cancel});
    const std::vector<ServerMessage> pushed = until(*client, 2);
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0].records().id(), 5);
    EXPECT_EQ(pushed[0].records().records(0).transaction().volume(), 1234);
    EXPECT_EQ(pushed[1].records().records(0).transaction().kind(), 3);

    // A record class the wire format has no message for is refused in the caller, before anything
    // is sent.
    class Unknown : public pricor::PricorBase {};
    EXPECT_THROW(server->push("SH", "600000", 1801, {std::make_shared<Unknown>()}), std::invalid_argument);
    auto huge = std::make_shared<pricor::LevelOrderData>();
    // Two million entries at one byte or more each exceed the 1 MiB a frame may hold, so the push
    // must throw.
    huge->bidOrders.assign(2'000'000, 100);
    EXPECT_THROW(server->push("SH", "600000", 1804, {huge}), std::invalid_argument);
}

TEST(Server, TradeDateChangesRightsAndDroppedConnections) {
    const auto server = Server::start(optionsFor("SH_L2=0;SZ_L2=0"));
    const auto shanghai = greeted(*server, "SH_L2");
    const auto shenzhen = greeted(*server, "SZ_L2");
    const std::int64_t day = server->tradingDay();
    server->changeTradingDay();
    EXPECT_GT(server->tradingDay(), day);
    const auto change = shenzhen->receive();
    ASSERT_TRUE(change && change->has_trade_date_change());
    EXPECT_EQ(change->trade_date_change().market(), "SZ");
    EXPECT_EQ(change->trade_date_change().trading_day(), server->tradingDay());
    EXPECT_GT(change->trade_date_change().instruments_size(), 90);
    // This takes the message off the Shanghai connection as well; left there, it would turn up in
    // the check below that nothing came.
    ASSERT_TRUE(shanghai->receive()->has_trade_date_change());

    // A rights change is announced by a second welcome on the open connection, and to the sites of
    // that market alone.
    server->setLevel2Rights("SZ", false);
    const auto welcome = shenzhen->receive();
    ASSERT_TRUE(welcome && welcome->has_welcome());
    EXPECT_FALSE(welcome->welcome().level2());
    EXPECT_TRUE(until(*shanghai, 3).empty()) << "Shanghai's rights did not change";

    server->dropConnections();
    EXPECT_TRUE(shanghai->closedByServer());
    EXPECT_TRUE(shenzhen->closedByServer());
    EXPECT_TRUE(greeted(*server, "SH_L2")) << "the ports stay open";
}

TEST(Server, EveryRunningServerIsListed) {
    const auto first = Server::start(optionsFor("SH_L2=0"));
    const auto second = Server::start(optionsFor("SZ_L2=0"));
    auto running = tolm::sim::runningServers();
    // The list is searched instead of compared as a whole, since it belongs to the process and not
    // to this test.
    EXPECT_NE(std::find(running.begin(), running.end(), first), running.end());
    EXPECT_NE(std::find(running.begin(), running.end(), second), running.end());
    // The test still holds the pointer, so the server leaves the list because it was stopped, not
    // because it was destroyed.
    first->stop();
    running = tolm::sim::runningServers();
    EXPECT_EQ(std::find(running.begin(), running.end(), first), running.end());
}

}  // namespace

// A clock of its own gives every step's records the time of the step, so that two servers of the same
// seed and start send the same bytes.
TEST(Server, AClockOfItsOwnMakesTheSameRecordsEveryRun) {
    constexpr std::int64_t start = 1'767'578'400'000;
    // Each run builds a fresh server and client from the same seed and start time, so that nothing
    // is carried over from the first run to the second.
    const auto run = [&] {
        ServerOptions options = optionsFor("SH_L2=0");
        options.startMs = start;
        options.tickMs = 250;
        options.seed = 7;
        const auto server = Server::start(options);
        const auto client = greeted(*server, "SH_L2");
        client->subscribe(1, "SH", "600000", pricor::kTypeDepthData, true);
        std::vector<std::string> records;
        for (const ServerMessage& message : until(*client, 1)) {
            // The bytes are compared, so a difference in any encoded field shows up, not just one
            // in the fields named in the test.
            records.push_back(message.records().SerializeAsString());
        }
        EXPECT_EQ(records.size(), 1u);
        server->step(3);
        std::vector<std::int64_t> times;
        for (const ServerMessage& message : until(*client, 2)) {
            times.push_back(message.records().records(0).timestamp());
            records.push_back(message.records().SerializeAsString());
        }
        // The clock moves by one tick of 250 ms before a step's record is stamped, so the first of
        // these is start + 250 and not start.
        EXPECT_EQ(times, (std::vector<std::int64_t>{start + 250, start + 500, start + 750}));
        return records;
    };
    const std::vector<std::string> first = run();
    // One initial snapshot and three steps.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(run(), first);
}
