/*
 * Runs the public client calls against simulated servers on loopback and checks what the client
 * reports back: connection codes, losses and returns, level 2 rights, trade dates and the call
 * log. Reports arrive on client threads, so the tests go through waitFor() and read() on the
 * collected events and compare whole lists, which exposes an extra report as well as a missing
 * one. The client and the overrides are shared by the process; tests that go through several cases
 * therefore call quit(true) before the next init.
 */
#include "FeedFixture.h"
#include "marlet_wire.pb.h"
#include "marlet/wire/Frame.h"

#include <boost/asio.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace marlet::testing {
namespace {

// A four-digit port that nothing listens on any more.
int closedPort() {
    // Port 0 leaves the choice of port to the server. The server is held only by the return
    // expression, so its port is read just before it goes away.
    tolm::sim::ServerOptions options;
    options.ports = {{0, {"SH_L2"}}};
    return tolm::sim::Server::start(options)->ports().front().port;
}

using ConnectTest = FeedTest;

TEST_F(ConnectTest, CodeTwoComesOnAClientThreadWithTheCodeTableInPlace) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // The lambda returns a copy, so the checks below work on a record that client threads no
    // longer touch.
    const Events::Connect connected = events.read([&] { return events.connects.front(); });
    EXPECT_NE(connected.thread, std::this_thread::get_id());
    EXPECT_TRUE(connected.tableReady) << "the code table arrives before code 2";
    EXPECT_NE(connected.message.find("SH_L2 127.0.0.1:" + std::to_string(portOf(*exchange, "SH_L2"))),
              std::string::npos)
        << connected.message;
}

TEST_F(ConnectTest, FailuresGiveTheirCodeOnce) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> overrides;
        std::vector<tolm::ConnectionInfo> servers;
        int code;
    };
    // The forced code has a closed port as its server, yet 9 is expected: the override wins over
    // the failure that would otherwise be reported. Two closed ports still give one code, as the
    // report is for the whole list and not for each server.
    const std::vector<Case> cases = {
        {"a forced code", {{"connect_code", "9"}}, {server(closedPort())}, 9},
        {"closed ports", {}, {server(closedPort()), server(closedPort())}, tolm::kNoServerAccepted},
        {"an empty list", {}, {}, tolm::kNoServers},
        {"an embedded server off loopback", {{"embedded", "1"}}, {server(7001, "10.255.255.1")}, tolm::kEmbeddedRefused},
        {"an embedded server on a port it cannot bind", {{"embedded", "1"}}, {server(80)}, tolm::kEmbeddedRefused},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        for (const auto& [key, value] : each.overrides) {
            tolm::sim::setOverride(key, value);
        }
        // A collector of its own for each case keeps the reports of one case out of the next. The
        // client must quit before it goes out of scope, because the callback writes into it.
        Events seen;
        tolm::init(each.servers, "", seen.onConnect());
        ASSERT_TRUE(seen.waitFor([&] { return !seen.connects.empty(); }));
        // Retries of 50 ms pass; no second report comes.
        std::this_thread::sleep_for(150ms);
        EXPECT_EQ(seen.codes(), std::vector<int>{each.code});
        EXPECT_FALSE(seen.read([&] { return seen.connects.front().message.empty(); }));
        tolm::quit(true);
        tolm::sim::clearOverrides();
        // Clearing removes the short retry delay along with the case's own overrides, so it is set
        // again for the next case.
        tolm::sim::setOverride("reconnect_ms", "50");
    }
}

TEST_F(ConnectTest, ClosedPortsAreRetriedUntilAServerListens) {
    const int port = closedPort();
    tolm::init({server(port)}, "", events.onConnect());
    ASSERT_TRUE(events.waitFor([this] { return !events.connects.empty(); }));
    EXPECT_EQ(events.codes(), std::vector<int>{tolm::kNoServerAccepted});
    // Both sites are put on the very port that was refused before, so the running client finds the
    // server by its retries alone, without another init.
    startServer("SH_L2=" + std::to_string(port) + ";SZ_L2=" + std::to_string(port));
    ASSERT_TRUE(events.waitFor([this] { return events.connects.size() == 2; }));
    // Rounds that fail in between add nothing: the list holds the first failure and then the
    // connection.
    EXPECT_EQ(events.codes(), (std::vector<int>{tolm::kNoServerAccepted, tolm::kConnected}));
}

// The exchange stopped, left down for rounds of retries, and started again on its ports: each
// site reports its loss once and its return once, naming itself and its server; code 2 stays
// the first connection's.
TEST_F(ConnectTest, AStoppedServerGivesEachSiteOneLossAndOneReturn) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // The ports are noted before the stop, so the second server can open on the same ones and the
    // client's list stays valid.
    const std::string sites = "SH_L2=" + std::to_string(portOf(*exchange, "SH_L2")) +
                              ";SZ_L2=" + std::to_string(portOf(*exchange, "SZ_L2"));
    exchange->stop();
    // One connected report and one loss for each of the two sites make three; the two returns
    // later make five.
    ASSERT_TRUE(events.waitFor([this] { return events.connects.size() == 3; }));
    // At 50 ms a retry this is about six rounds, after which there must still be exactly three
    // reports.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(events.codes(), (std::vector<int>{tolm::kConnected, tolm::kSiteLost, tolm::kSiteLost}));
    startServer(sites);
    ASSERT_TRUE(events.waitFor([this] { return events.connects.size() == 5; }));
    // Lets reports still on their way arrive, so the count of five below is final and not just the
    // first five.
    ASSERT_TRUE(tolm::sim::drain());
    const std::vector<Events::Connect> connects = events.read([this] { return events.connects; });
    ASSERT_EQ(connects.size(), 5u);
    for (const char* site : {"SH_L2", "SZ_L2"}) {
        SCOPED_TRACE(site);
        const std::string server = "127.0.0.1:" + std::to_string(portOf(*exchange, site));
        std::vector<int> codes;
        for (const Events::Connect& each : connects) {
            // The first connection's message names the sites too, so it is left out by its code;
            // otherwise it would be counted among each site's losses and returns.
            if (each.code != tolm::kConnected && each.message.find(site) != std::string::npos) {
                codes.push_back(each.code);
                EXPECT_NE(each.message.find(server), std::string::npos) << each.message;
                EXPECT_NE(each.thread, std::this_thread::get_id());
            }
        }
        EXPECT_EQ(codes, (std::vector<int>{tolm::kSiteLost, tolm::kSiteRegained}));
    }
}

TEST_F(ConnectTest, QuitJoinsEveryThreadAndASecondInitWorks) {
    const auto exchange = startServer();
    // Counted with the exchange already running, so its threads are in both counts and the
    // difference is the client's alone.
    const int before = threadCount();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    Collector first;
    // No step is made before the quit, so this subscription receives nothing while its client
    // lives. The last check then shows that the second client did not take it over.
    const std::int64_t firstId = subscribe(first, "first", "SH", "600000", pricor::kTypeDepthData);
    EXPECT_GT(threadCount(), before);
    tolm::quit(true);
    EXPECT_TRUE(threadCountComesTo(before)) << threadCount() << " threads, " << before << " before";
    EXPECT_EQ(subscribe(first, "late", "SH", "600000", pricor::kTypeDepthData), -1) << "no client, no subscription";

    Events again;
    tolm::init(serversOf(*exchange), "", again.onConnect());
    ASSERT_TRUE(again.waitFor([&] { return !again.connects.empty(); }));
    EXPECT_EQ(again.codes(), std::vector<int>{tolm::kConnected});
    const std::int64_t secondId = subscribe(collected, "second", "SH", "600000", pricor::kTypeDepthData);
    // Ids go on rising across a quit, so an id from the first client cannot be mistaken for one of
    // the second.
    EXPECT_GT(secondId, firstId);
    // The subscription has to reach the exchange before the step; a record made earlier would
    // leave the count of one to chance.
    ASSERT_TRUE(tolm::sim::drain());
    exchange->step(1);
    ASSERT_TRUE(tolm::sim::drain());
    EXPECT_EQ(collected.count("second"), 1u);
    EXPECT_EQ(first.count("first"), 0u);
}

TEST_F(ConnectTest, TheEmbeddedOverrideWinsOverTheIniFileAndAutoLevelTwoReportsBothMarkets) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "marlet-embedded-test.ini";
    // The file says 0 for both settings and the overrides say 1, so each check below passes only
    // if the override wins.
    std::ofstream(ini) << "[General]\nisuse=1\n[simulation]\nembedded = 0\nauto_level2 = 0\n";
    tolm::sim::setOverride("embedded", "1");
    tolm::sim::setOverride("auto_level2", "1");
    tolm::registerQuoteLevelChangeCallback(events.onLevel());
    ASSERT_NO_FATAL_FAILURE(connect({server(0)}, ini.string()));
    // The client has connected by now and no longer needs the file.
    std::filesystem::remove(ini);
    const auto embedded = tolm::sim::embeddedServer();
    ASSERT_TRUE(embedded);
    EXPECT_TRUE(embedded->running());
    const auto running = tolm::sim::runningServers();
    EXPECT_NE(std::find(running.begin(), running.end(), embedded), running.end());
    const std::string port = std::to_string(embedded->ports().front().port);
    // The status is keyed by a number and the site, and its value ends in an underscore after the
    // port.
    EXPECT_EQ(tolm::getCurrentConnectionStatus()["0_SZ_L2"], "127.0.0.1:" + port + "_");
    ASSERT_TRUE(events.waitFor([this] { return events.levels.size() == 2; }));
    EXPECT_EQ(events.read([this] { return events.levels; }),
              (std::vector<Events::Level>{{"SH", 2}, {"SZ", 2}}));
    EXPECT_TRUE(tolm::isLevel2User("SZ"));
    tolm::quit(true);
    // The pointer taken earlier keeps the server object alive, so it can still be asked whether it
    // runs after the client has let go of it.
    EXPECT_FALSE(embedded->running());
    EXPECT_FALSE(tolm::sim::embeddedServer());
}

TEST_F(ConnectTest, ChangeQuoteLevelWithAnEmptyMarketReportsShanghaiThenShenzhen) {
    const auto exchange = startServer();
    // Before init: the report waits until the client is connected and a callback registered.
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_2, "");
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // The client is connected but has no callback yet. After the drain an empty list means the
    // report is being held, not that it is late.
    ASSERT_TRUE(tolm::sim::drain());
    EXPECT_TRUE(events.read([this] { return events.levels.empty(); }));
    tolm::registerQuoteLevelChangeCallback(events.onLevel());
    ASSERT_TRUE(events.waitFor([this] { return events.levels.size() == 2; }));
    // Once connected the report comes at once.
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_1, "");
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_1, "SZ");
    ASSERT_TRUE(events.waitFor([this] { return events.levels.size() == 5; }));
    // Each call with an empty market adds two entries and the call for SZ adds one: 2 + 2 + 1 = 5,
    // in the order the calls were made.
    EXPECT_EQ(events.read([this] { return events.levels; }),
              (std::vector<Events::Level>{{"SH", 2}, {"SZ", 2}, {"SH", 1}, {"SZ", 1}, {"SZ", 1}}));
}

TEST_F(ConnectTest, LevelTwoRightsFollowTheSettingTheTokenAndTheServer) {
    struct Case {
        const char* level2;
        const char* autoLevel2;
        const char* token;
        bool serverGrants;
        bool expected;
    };
    // Level2 "1" grants the right with neither token nor server grant, and "0" refuses it despite
    // both. With "auto" a server's grant needs a token or auto_level2 beside it, and a token does
    // not help when the server refuses.
    const Case cases[] = {
        {"1", "0", "", false, true},      {"0", "0", "token", true, false}, {"auto", "0", "token", true, true},
        {"auto", "0", "", true, false},   {"auto", "1", "", true, true},    {"auto", "0", "token", false, false},
    };
    const auto exchange = startServer();
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string("level2 ") + each.level2 + ", auto_level2 " + each.autoLevel2 + ", token '" +
                     each.token + "', server " + (each.serverGrants ? "grants" : "refuses"));
        tolm::sim::setOverride("level2", each.level2);
        tolm::sim::setOverride("auto_level2", each.autoLevel2);
        tolm::setAuthorizedToken(each.token);
        // Set before init, so the connection made for this case meets the server's new answer.
        exchange->setLevel2Rights("SH", each.serverGrants);
        Events seen;
        tolm::init(serversOf(*exchange), "", seen.onConnect());
        ASSERT_TRUE(seen.waitFor([&] { return !seen.connects.empty(); }));
        EXPECT_EQ(tolm::isLevel2User("SH"), each.expected);
        // Ends this case's client, so the next init connects anew under the next row's settings
        // and token.
        tolm::quit(true);
    }
}

TEST_F(ConnectTest, TradeDateChangesWaitForTheirCallback) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    const std::int64_t before = tolm::getMarketLastTradeDate("SH");
    EXPECT_EQ(before, exchange->tradingDay());
    // The day changes while no callback is registered. The new day can be read at once, and both
    // markets' reports are held until the registration below.
    exchange->changeTradingDay();
    ASSERT_TRUE(tolm::sim::drain());
    EXPECT_EQ(tolm::getMarketLastTradeDate("SZ"), exchange->tradingDay());
    EXPECT_GT(exchange->tradingDay(), before);
    // A market the client has no trading day for gives 0.
    EXPECT_EQ(tolm::getMarketLastTradeDate("HK"), 0);
    tolm::registerTradeDateChangeFunc(events.onTradeDate());
    ASSERT_TRUE(events.waitFor([this] { return events.dates.size() == 2; }));
    const auto dates = events.read([this] { return events.dates; });
    std::set<std::string> markets;
    for (const Events::TradeDate& date : dates) {
        markets.insert(date.market);
        EXPECT_EQ(date.day, exchange->tradingDay());
        const std::string text = tolm::sim::marketTimeText(date.day);
        // The pieces at 0, 5 and 8 skip the separators, so a text beginning 2024-03-05 gives the
        // number 20240305.
        EXPECT_EQ(date.date, std::stoi(text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2)));
    }
    EXPECT_EQ(markets, (std::set<std::string>{"SH", "SZ"}));
    std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks;
    tolm::queryStockList(stocks);
    // Shanghai and Shenzhen together make up the whole simulated universe, so a missing or doubled
    // instrument changes the sum.
    EXPECT_EQ(stocks["SH"].size() + stocks["SZ"].size(), tolm::sim::Universe::kSize);
}

// A server of our own that greets each site and then sends a length over 1 MiB, or nothing at
// all, not even the answer to a ping.
class HostileServer {
public:
    enum class Mode { Oversize, Silent };

    // The first accept is queued before the thread starts, because run() returns at once when
    // there is no work. Port 0 lets the system choose, and port() tells which it chose.
    explicit HostileServer(Mode mode) : m_mode(mode), m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    // The thread must be joined before the members go. Handlers that never ran are destroyed with
    // the io_context, and with them the connections they hold.
    ~HostileServer() {
        m_io.stop();
        m_thread.join();
    }
    int port() const { return m_acceptor.local_endpoint().port(); }
    // Counted on the server's thread and read by the test's, hence atomic. The connections refer
    // to it, so it is declared ahead of the io_context that may still hold them.
    std::atomic<int> dropped{0};

private:
    // Owned by its own handlers: each pending read or write holds a shared pointer, and the
    // connection goes away when the last one finishes.
    struct Connection : std::enable_shared_from_this<Connection> {
        Connection(boost::asio::ip::tcp::socket given, std::atomic<int>& count, Mode how)
            : socket(std::move(given)), dropped(count), mode(how) {}

        void read() {
            socket.async_read_some(boost::asio::buffer(buffer), [self = shared_from_this()](
                                                                     const boost::system::error_code& error,
                                                                     std::size_t count) {
                if (error) {
                    // A read error here means that the client closed its end, which is what the
                    // test counts. No further read is started, so a connection counts once.
                    ++self->dropped;
                    return;
                }
                self->frames.append(std::string_view(self->buffer.data(), count));
                while (const auto frame = self->frames.next()) {
                    wire::ClientMessage hello;
                    // Pings arrive as frames too, but have no hello and get no answer. That is all
                    // the silent mode needs.
                    if (hello.ParseFromArray(frame->data(), static_cast<int>(frame->size())) && hello.has_hello()) {
                        wire::ServerMessage welcome;
                        welcome.mutable_welcome()->set_site(hello.hello().site());
                        self->out = wire::frameOf(welcome);
                        if (self->mode == Mode::Oversize) {
                            // The length 4 is given because the literal contains zero bytes; a
                            // string built without it would end after the first byte. The bad
                            // length follows the welcome in the same write, so the client meets it
                            // after it was greeted.
                            self->out += std::string("\x01\x00\x10\x00", 4) + "junk";
                        }
                        // The bytes are kept in a member because async_write needs them until it
                        // completes, long after this handler has returned.
                        boost::asio::async_write(self->socket, boost::asio::buffer(self->out),
                                                 [self](const boost::system::error_code&, std::size_t) {});
                    }
                }
                self->read();
            });
        }

        boost::asio::ip::tcp::socket socket;
        std::atomic<int>& dropped;
        Mode mode;
        std::array<char, 4096> buffer{};
        wire::FrameReader frames;
        std::string out;
    };

    void accept() {
        m_acceptor.async_accept([this](const boost::system::error_code& error, boost::asio::ip::tcp::socket socket) {
            if (!error) {
                std::make_shared<Connection>(std::move(socket), dropped, m_mode)->read();
                // Each accept takes one connection, so it is started again; both sites connect,
                // and both come back after a drop.
                accept();
            }
        });
    }

    Mode m_mode;
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::thread m_thread;
};

TEST_F(ConnectTest, AFrameOverOneMebibyteOrAServerFallenSilentDropsTheConnection) {
    for (const HostileServer::Mode mode : {HostileServer::Mode::Oversize, HostileServer::Mode::Silent}) {
        // A short limit lets the silent mode lose several connections within the wait below. In
        // the oversize mode the bad frame ends them and the limit hardly matters.
        tolm::sim::setSilenceLimit(60ms);
        HostileServer hostile(mode);
        tolm::init({server(hostile.port())}, "", events.onConnect());
        // Each site is greeted, drops the connection and comes back.
        for (int wait = 0; wait < 500 && hostile.dropped < 4; ++wait) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_GE(hostile.dropped, 4) << (mode == HostileServer::Mode::Silent ? "silent" : "oversize");
        // The client quits while the server still exists, as the server is destroyed at the end of
        // each pass.
        tolm::quit(true);
    }
}

TEST_F(ConnectTest, TheConnectCallbackWaitsTheConfiguredDelay) {
    const auto exchange = startServer();
    tolm::sim::setOverride("connect_delay_ms", "150");
    // Taken before init, so the measured time includes connecting. Only a lower bound is checked,
    // since a slow machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

TEST_F(ConnectTest, TheCallLogShowsEveryCallWithItsArguments) {
    const auto exchange = startServer();
    tolm::setAppDataDir("");
    tolm::setAuthorizedToken("abc");
    ASSERT_NO_FATAL_FAILURE(connect({server(portOf(*exchange, "SH_L2")), server(portOf(*exchange, "SZ_L2"))}, "x.ini"));
    tolm::setWholeQuoteAuth(1);
    const std::int64_t id = subscribe(collected, "a", "SH", "600000", pricor::kTypeNotice, true, 10);
    tolm::unsubQuote(id);
    tolm::quit(true);
    std::vector<std::string> texts;
    // Read after the quit, which shows that the log outlives the connection. Stock list queries
    // are left out, so they do not disturb the exact comparison.
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        if (call.function != "queryStockList") {
            texts.push_back(call.text());
        }
    }
    const std::string sh = std::to_string(portOf(*exchange, "SH_L2"));
    const std::string sz = std::to_string(portOf(*exchange, "SZ_L2"));
    // Empty user names and passwords leave gaps between commas, callbacks do not appear, and the
    // count of 10 stands in both count fields of the region. Only the subscription shows a result,
    // the id that unsubQuote then repeats.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "setAppDataDir()",
                         "setAuthorizedToken(abc)",
                         "init([{10000, 127.0.0.1, " + sh + ", , , 1.0.167}, {10000, 127.0.0.1, " + sz +
                             ", , , 1.0.167}], x.ini)",
                         "setWholeQuoteAuth(1)",
                         "subscribeQuote({SH, 600000, 9000}, {0, 0, 0, 0, 10, 10, 0, 0}, true) -> " + std::to_string(id),
                         "unsubQuote(" + std::to_string(id) + ")",
                         "quit(true)",
                     }));
}

// The program keeps its client for as long as it runs and looks an instrument up for every record it
// converts: a long run leaves the log small, with the newest calls and none of the lookups.
TEST_F(ConnectTest, TheCallLogStaysSmallOverALongRun) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // Removes the entries made while connecting, so the log holds only what the loop adds.
    tolm::sim::clearCalls();
    constexpr int kRecords = 10000;
    for (int record = 0; record < kRecords; ++record) {
        ASSERT_NE(tolm::getCInstrumentDetailPtr("SH", "600000"), nullptr);
        // The argument numbers the calls, so the first and last entries tell which stretch of the
        // run was kept.
        tolm::setWholeQuoteAuth(record);
    }
    const std::vector<tolm::sim::Call> calls = tolm::sim::calls();
    EXPECT_LE(calls.size(), 1024u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text(), "setWholeQuoteAuth(" + std::to_string(kRecords - 1) + ")");
    // With 1024 entries kept, the oldest is call 10000 - 1024 = 8976. A logged lookup would take
    // up places, and the number would no longer fit the size.
    EXPECT_EQ(calls.front().text(), "setWholeQuoteAuth(" + std::to_string(kRecords - static_cast<int>(calls.size())) + ")");
}

TEST_F(ConnectTest, TheCallCountIsTheLogsLengthUpToItsBound) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    tolm::sim::clearCalls();
    EXPECT_EQ(tolm::sim::callCount(), 0u);
    tolm::setWholeQuoteAuth(1);
    tolm::setWholeQuoteAuth(2);
    // The lookup sits between logged calls and adds nothing, so the count is 3 and not 4.
    ASSERT_NE(tolm::getCInstrumentDetailPtr("SH", "600000"), nullptr);
    tolm::setWholeQuoteAuth(3);
    EXPECT_EQ(tolm::sim::callCount(), 3u);
    EXPECT_EQ(tolm::sim::calls().size(), 3u);
    for (int call = 0; call < 2000; ++call) {
        tolm::setWholeQuoteAuth(call);
    }
    // 3 + 2000 calls were logged, but the count stops at 1024 with the log itself and is not a
    // running total.
    EXPECT_EQ(tolm::sim::callCount(), 1024u);
    EXPECT_EQ(tolm::sim::calls().size(), 1024u);
}

}  // namespace
}  // namespace marlet::testing
