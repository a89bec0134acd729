// TcpCommClient against the simulated market server on 127.0.0.1, with its waits shortened: the access
// exchange and heartbeats, moving on through the server list, request matching and time-outs, pushes,
// protocol faults, and closing.

#include "CommClientFixture.h"

#include <boost/asio/write.hpp>

namespace norvane::tessel::comm::test {

namespace {

// With an access id the client has to answer the server's challenge before it counts as ready, so
// its answer is the first packet the server receives and heartbeats come later. Readiness is
// reported once; the heartbeats add no report.
TEST_F(TcpCommClientTest, ProvesItsAccessAndKeepsTheConnectionAlive)
{
    MarketServerSim server(WithAccess());
    TcpCommClient client(At(server, "demo", "s3cret"));
    ASSERT_TRUE(Ready(client));
    EXPECT_EQ(heard_.States(), std::vector<bool>{true});
    ASSERT_TRUE(server.WaitForPackets([](const ReceivedPacket& packet) { return IsTh(packet, kHeartbeat); }, 2, 5s));

    const std::vector<ReceivedPacket> received = server.Received();
    ASSERT_TRUE(IsTh(received.front(), kAccessAnswer));
    // The 28 bytes begin with the id in a field of 20, filled up with zero bytes: demo takes 4 and
    // 16 follow, which leaves 8 bytes after the field.
    EXPECT_EQ(received.front().body.size(), 28u);
    EXPECT_EQ(received.front().body.substr(0, 20), std::string("demo") + std::string(16, '\0'));
    for (const ReceivedPacket& packet : received) {
        if (IsTh(packet, kHeartbeat)) {
            EXPECT_EQ(Hex(packet.wire), "54 48 00 00 00 00 00 00 00 00");
        }
    }
    EXPECT_EQ(heard_.States(), std::vector<bool>{true});
    client.Close();
}

TEST_F(TcpCommClientTest, WithoutAnAccessIdTheConnectionIsReadyAtOnceAndSendsNoHeartbeat)
{
    MarketServerSim server(Open());
    TcpCommClient client(At(server));
    ASSERT_TRUE(Ready(client));
    EXPECT_EQ(heard_.States(), std::vector<bool>{true});
    std::this_thread::sleep_for(4 * kHeartbeatEvery);
    EXPECT_TRUE(server.Received().empty());
    client.Close();
}

// The servers are tried in the order of the client's list, not in that of their creation. The
// first turns down the wrong secret, the second is set to answer with result 1, and the third
// grants the login.
TEST_F(TcpCommClientTest, ARefusedLoginMovesOnToTheNextServerAfterTheReconnectDelay)
{
    MarketServerSim refusing(WithAccess());
    refusing.SetLoginResult(1);
    MarketServerSim granting(WithAccess());
    MarketServerSim wrongSecret(WithAccess());
    TcpCommClient client(std::vector<ServerAddress>{At(wrongSecret, "demo", "guess"), At(refusing, "demo", "s3cret"),
                                                    At(granting, "demo", "s3cret")});
    client.Connect(heard_.Connections());
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{false, false, true}));
    const std::vector<Heard::Report> reports = heard_.Reports();
    EXPECT_GE(reports[2].at - reports[1].at, kReconnect);
    EXPECT_EQ(granting.AcceptedCount(), 1u);
    client.Close();
    // Counted after Close, when the client makes no further connection, so 1 means the refusing
    // server was not tried again.
    EXPECT_EQ(refusing.AcceptedCount(), 1u);
}

TEST_F(TcpCommClientTest, TheServersAreTriedInTurnUntilOneAnswers)
{
    MarketServerSim server(Open());
    TcpCommClient client(std::vector<ServerAddress>{ServerAddress(L"closed", "127.0.0.1", ClosedPort(), "", ""),
                                                    ServerAddress(L"closed too", "127.0.0.1", ClosedPort(), "", ""),
                                                    At(server)});
    const Clock::time_point start = Clock::now();
    client.Connect(heard_.Connections());
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{false, false, true}));
    EXPECT_GE(heard_.Reports()[2].at - start, 2 * kReconnect);
    client.Close();
}

TEST_F(TcpCommClientTest, AnAddressThatDoesNotResolveCountsAsAFailedConnection)
{
    MarketServerSim server(Open());
    // A port name no resolver knows, refused without asking the network.
    TcpCommClient client(
        std::vector<ServerAddress>{ServerAddress(L"unknown", "127.0.0.1", "no-such-service", "", ""), At(server)});
    client.Connect(heard_.Connections());
    ASSERT_TRUE(heard_.WaitForReports(2));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{false, true}));
    EXPECT_GE(heard_.Reports()[1].at - heard_.Reports()[0].at, kReconnect);
    client.Close();
}

TEST_F(TcpCommClientTest, SequenceNumbersCountFromOneAcrossReconnections)
{
    MarketServerSim server(Open());
    TcpCommClient client(At(server));
    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_COMMODITY_INFO, "0123456789", heard_.Replies());
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(2));
    // The counter belongs to the client and not to a connection: after two requests and a drop the
    // next one carries 3. Were it to start over, a new request could share its number with one
    // still waiting from before the drop.
    server.DropConnections();
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{true, false, true}));
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(3));

    std::vector<std::int32_t> sequences;
    for (const ReceivedPacket& packet : server.Received()) {
        sequences.push_back(packet.sequence);
    }
    EXPECT_EQ(sequences, (std::vector<std::int32_t>{1, 2, 3}));
    // A request header is 35 bytes. After TK and five more bytes the body length 10 appears twice
    // as 0a 00 00 00. The id 121001 is split into 121 and 1, two bytes each, lowest first: 79 00
    // 01 00. The sequence 1 follows as 01 00 00 00, then twelve zero bytes and the body.
    EXPECT_EQ(Hex(server.Received().front().wire), "54 4b 00 00 01 00 00 0a 00 00 00 0a 00 00 00 79 00 01 00 01 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 " + Hex("0123456789"));
    const std::vector<Heard::Reply> replies = heard_.ReplyList();
    pb::GetCommodityInfoResponse info;
    ASSERT_TRUE(info.ParseFromString(replies[2].body));
    EXPECT_EQ(replies[2].code, Success);
    EXPECT_EQ(replies[2].interfaceId, pb::MI_GET_COMMODITY_INFO);
    ASSERT_EQ(info.infos_size(), 1);
    EXPECT_EQ(info.infos(0).key().code(), "600000");
    EXPECT_FALSE(info.infos(0).name().empty());
    client.Close();
}

TEST_F(TcpCommClientTest, RepliesFindTheirRequestsBySequenceInWhateverOrderTheyCome)
{
    MarketServerSim server(Open());
    // The first request's reply is held back 100 ms, so the second request is answered before it.
    // Matching by order of arrival would pair each body with the wrong interface id, which the
    // checks below would show.
    server.Script(pb::MI_GET_COMMODITY_INFO, Scripted("slow", 100ms));
    server.Script(pb::MI_GET_COMMODITY_LIST, Scripted("fast"));
    // Answers a sequence no request carries: nothing happens, and the request times out.
    sim::ScriptedReply lost = Scripted("lost");
    lost.sequence = 999;
    server.Script(pb::MI_SEARCH_COMMODITY, lost);
    TcpCommClient client(At(server));
    ASSERT_TRUE(Ready(client));
    const Clock::time_point sent = Clock::now();
    client.Request(pb::MI_GET_COMMODITY_INFO, "", heard_.Replies());
    client.Request(pb::MI_GET_COMMODITY_LIST, "", heard_.Replies());
    client.Request(pb::MI_SEARCH_COMMODITY, "", heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(3));
    const std::vector<Heard::Reply> replies = heard_.ReplyList();
    EXPECT_EQ(replies[0].body, "fast");
    EXPECT_EQ(replies[0].interfaceId, pb::MI_GET_COMMODITY_LIST);
    EXPECT_EQ(replies[1].body, "slow");
    EXPECT_EQ(replies[1].interfaceId, pb::MI_GET_COMMODITY_INFO);
    EXPECT_EQ(replies[2].code, TimedOut);
    EXPECT_EQ(replies[2].interfaceId, pb::MI_SEARCH_COMMODITY);
    EXPECT_EQ(replies[2].body, "");
    EXPECT_GT(replies[2].at - sent, kTimeout);
    client.Close();
}

TEST_F(TcpCommClientTest, AnUnansweredRequestTimesOutNeverBeforeTheTimeOutAlsoAcrossADrop)
{
    MarketServerSim server(WithAccess());
    server.Script(pb::MI_GET_CANDLE_DATA, Silent());
    TcpCommClient client(At(server, "demo", "s3cret"));
    ASSERT_TRUE(Ready(client));
    const Clock::time_point sent = Clock::now();
    client.Request(pb::MI_GET_CANDLE_DATA, "candles", heard_.Replies());
    ASSERT_TRUE(server.WaitForPackets(IsRequest, 1, 5s));
    server.DropConnections();
    ASSERT_TRUE(heard_.WaitForReports(2));
    // The drop by itself does not answer the request. It goes on waiting across the reconnection
    // and ends with a time-out, not with NotConnected.
    EXPECT_TRUE(heard_.ReplyList().empty());
    ASSERT_TRUE(heard_.WaitForReplies(1));
    const Heard::Reply reply = heard_.ReplyList().front();
    EXPECT_EQ(reply.code, TimedOut);
    EXPECT_EQ(reply.interfaceId, pb::MI_GET_CANDLE_DATA);
    EXPECT_GT(reply.at - sent, kTimeout);
    EXPECT_LT(reply.at - sent, kTimeout + 2s);
    client.Close();
}

TEST_F(TcpCommClientTest, WhileNotReadyRequestsHearOneAtOnceAndSubscriptionsAreDropped)
{
    MarketServerSim server(WithAccess());
    TcpCommClient client(At(server, "demo", "s3cret"));
    // Connect has not been called yet, so these calls meet a client without a connection. A null
    // handler is accepted and simply hears nothing.
    client.Request(pb::MI_GET_COMMODITY_INFO, "", heard_.Replies());
    client.Request(pb::MI_GET_COMMODITY_INFO, "", nullptr);
    client.Subscribe(pb::MI_SUBSCRIBE_TICK_DATA, "keys");
    client.Subscribe(pb::MI_UNSUBSCRIBE_TICK_DATA);
    const std::vector<Heard::Reply> replies = heard_.ReplyList();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, NotConnected);
    // The refusal comes inside Request, on the caller's own thread, which is why the list can be
    // read without waiting. A handler that takes a non-recursive lock its caller holds around
    // Request would block itself.
    EXPECT_EQ(replies[0].thread, std::this_thread::get_id());

    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_COMMODITY_INFO, "", nullptr);
    ASSERT_TRUE(server.WaitForPackets(IsRequest, 1, 5s));
    // Nothing sent before the login reached the server; the refused requests used up their numbers.
    for (const ReceivedPacket& packet : server.Received()) {
        EXPECT_TRUE(IsRequest(packet) || IsTh(packet, kAccessAnswer) || IsTh(packet, kHeartbeat)) << packet.id;
        if (IsRequest(packet)) {
            // The first request that is really sent carries 1 although two were refused before it,
            // so a refused request takes no number.
            EXPECT_EQ(packet.sequence, 1);
        }
    }
    client.Close();
}

TEST_F(TcpCommClientTest, ClosingAnswersTheRequestsStillWaitingWithOne)
{
    MarketServerSim server(Open());
    server.Script(pb::MI_GET_MINUTE_DATA, Silent());
    TcpCommClient client(At(server));
    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_MINUTE_DATA, "", heard_.Replies());
    ASSERT_TRUE(server.WaitForPackets(IsRequest, 1, 5s));
    client.Close();
    // Read without waiting: Close returns only after the waiting handler has been called, here on
    // another thread. A handler must not need something that the thread inside Close holds.
    const std::vector<Heard::Reply> replies = heard_.ReplyList();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, NotConnected);
    EXPECT_NE(replies[0].thread, std::this_thread::get_id());
    // A closed client answers at once and reports nothing more.
    client.Request(pb::MI_GET_MINUTE_DATA, "", heard_.Replies());
    EXPECT_EQ(heard_.ReplyList().size(), 2u);
    // Closing is not reported as a lost connection: the one report is still the success at the
    // start.
    EXPECT_EQ(heard_.States(), std::vector<bool>{true});
}

TEST_F(TcpCommClientTest, CloseDuringTheAccessExchangeDoesNotWaitForItsTimeOut)
{
    // The time-out is stretched to 30 s so that the limit of 1 s on Close can tell a prompt end
    // from one that sat out the exchange.
    detail::CommTimings timings = detail::GetCommTimings();
    timings.timeout = 30s;
    detail::SetCommTimings(timings);
    // A peer that accepts and never sends its challenge; its one push shows that the client is connected
    // and waiting for the exchange.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
    TcpCommClient client(ServerAddress(L"mute", "127.0.0.1", std::to_string(acceptor.local_endpoint().port()), "demo", "s3cret"));
    client.SetPushEventHandler(heard_.Pushes());
    client.Connect(heard_.Connections());
    boost::asio::ip::tcp::socket peer = acceptor.accept();
    // A push is delivered although the login is not complete, and that is what makes it usable as
    // a signal here.
    boost::asio::write(peer, boost::asio::buffer(sim::ThPacket(321001, "connected")));
    ASSERT_TRUE(heard_.WaitForPushes(1));

    const Clock::time_point start = Clock::now();
    client.Close();
    EXPECT_LT(Clock::now() - start, 1s) << "Close waited for the access exchange to time out";
    EXPECT_TRUE(heard_.Reports().empty());
}

TEST_F(TcpCommClientTest, CloseWithoutConnectReturnsAndASecondConnectIsIgnored)
{
    MarketServerSim server(Open());
    {
        // The idle client uses the same server and the same heard_, so a connection made by the
        // Connect after Close would show in the accepted count and the reports below.
        TcpCommClient idle(At(server));
        idle.Close();
        idle.Close();
        idle.Connect(heard_.Connections());
    }
    Heard second;
    TcpCommClient client(At(server));
    client.Connect(heard_.Connections());
    client.Connect(second.Connections());
    ASSERT_TRUE(heard_.WaitForReports(1));
    // The client may report success before the server has counted the connection, so the count is
    // waited for.
    ASSERT_TRUE(WaitFor([&] { return server.AcceptedCount() == 1; }));
    server.DropConnections();
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_TRUE(second.Reports().empty());
    EXPECT_TRUE(WaitFor([&] { return server.AcceptedCount() == 2; }));
    client.Close();
}

TEST_F(TcpCommClientTest, PushesReachThePushHandler)
{
    MarketServerSim server(Open());
    TcpCommClient client(At(server));
    client.SetPushEventHandler(heard_.Pushes());
    ASSERT_TRUE(Ready(client));
    pb::SubscribeTickDataRequest subscription;
    subscription.add_keys()->set_exchange_code("SH");
    subscription.mutable_keys(0)->set_code("600000");
    client.Subscribe(pb::MI_SUBSCRIBE_TICK_DATA, subscription.SerializeAsString());
    // A subscription has no reply, so the server's own list is polled; a tick sent before the key
    // is registered would not reach this client.
    ASSERT_TRUE(WaitFor([&] { return server.Subscriptions() == std::vector<std::string>{"600000.SH.S"}; }));
    server.Tick();
    ASSERT_TRUE(heard_.WaitForPushes(1));
    const Heard::Reply push = heard_.PushList().front();
    EXPECT_EQ(push.code, Success);
    EXPECT_EQ(push.interfaceId, pb::MI_PUSH_TICK_DATA);
    pb::PushTickData ticks;
    ASSERT_TRUE(ticks.ParseFromString(push.body));
    ASSERT_EQ(ticks.ticks_size(), 1);
    EXPECT_EQ(ticks.ticks(0).key().code(), "600000");

    // Heartbeats and login results are the connection's own; any other id is a push, 2 included, and a
    // body of the largest size arrives whole.
    server.SendRaw(sim::ThPacket(kHeartbeat, "ignored") + sim::ThPacket(kLoginResult, std::string(4, '\0')) +
                   sim::ThPacket(kAccessAnswer, "two") + sim::ThPacket(321002, std::string(kMaxBodyLength, 'b')));
    ASSERT_TRUE(heard_.WaitForPushes(3));
    const std::vector<Heard::Reply> pushes = heard_.PushList();
    EXPECT_EQ(pushes[1].interfaceId, kAccessAnswer);
    EXPECT_EQ(pushes[1].body, "two");
    EXPECT_EQ(pushes[2].interfaceId, 321002);
    EXPECT_EQ(pushes[2].body.size(), kMaxBodyLength);
    // The login result with four zero bytes counts as a success and is reported again, even on a
    // connection that was already ready.
    EXPECT_EQ(heard_.States(), (std::vector<bool>{true, true}));

    client.Subscribe(pb::MI_UNSUBSCRIBE_TICK_DATA, subscription.SerializeAsString());
    ASSERT_TRUE(WaitFor([&] { return server.Subscriptions().empty(); }));
    client.Close();
}

TEST_F(TcpCommClientTest, ProtocolFaultsDropTheConnectionWithoutReadingPastThem)
{
    MarketServerSim server(Open());
    TcpCommClient client(At(server));
    client.SetPushEventHandler(heard_.Pushes());
    ASSERT_TRUE(Ready(client));
    const std::string oversized(kMaxBodyLength + 1, 'o');
    // Each fault is followed by a well-formed push that must not be delivered, which shows that
    // reading stops at the fault. In order: a wrong magic, a TH and a TK header whose lengths
    // exceed the limit by one, a challenge of 7 bytes, a login result of 3 bytes, and a login
    // result with the value 1. The oversized packets are cut after their headers of 10 and 35
    // bytes, so the length alone has to cause the drop.
    const std::string faults[] = {
        "TX" + sim::ThPacket(321001, "after"),
        sim::ThPacket(321001, oversized).substr(0, 10) + sim::ThPacket(321001, "after"),
        sim::TkPacket(0, 121001, 1, oversized).substr(0, 35) + sim::ThPacket(321001, "after"),
        sim::ThPacket(kAccessChallenge, "1234567") + sim::ThPacket(321001, "after"),
        sim::ThPacket(kLoginResult, std::string(3, '\0')) + sim::ThPacket(321001, "after"),
        sim::ThPacket(kLoginResult, Bytes("01 00 00 00")) + sim::ThPacket(321001, "after"),
    };
    std::size_t reports = 1;
    for (const std::string& fault : faults) {
        // Each round adds a failure and a success, so 2n + 1 reports mean n + 1 connections: 1
        // report gives 1, 3 give 2. Waiting for the count keeps the fault from going out before
        // the server holds the new connection.
        ASSERT_TRUE(WaitFor([&] { return server.AcceptedCount() == (reports + 1) / 2; }));
        server.SendRaw(fault);
        reports += 2;
        ASSERT_TRUE(heard_.WaitForReports(reports)) << Hex(fault.substr(0, 12));
    }
    std::vector<bool> expected{true};
    for (std::size_t i = 0; i < std::size(faults); ++i) {
        expected.insert(expected.end(), {false, true});
    }
    EXPECT_EQ(heard_.States(), expected);
    EXPECT_TRUE(heard_.PushList().empty());
    client.Close();
}

TEST_F(TcpCommClientTest, CompressedRepliesArriveInflatedAndBadStreamsAsReceived)
{
    MarketServerSimOptions options = Open();
    options.compressAbove = 100;
    MarketServerSim server(options);
    // Two scripts for one interface are answered in the order they were added. With flags 10 the
    // bytes cannot be inflated and arrive as sent; with flags 11 even a proper deflated stream is
    // handed over still deflated.
    for (const auto& [body, flags] : {std::pair{std::string("not zlib"), 10}, std::pair{sim::Deflate("kept"), 11}}) {
        sim::ScriptedReply reply = Scripted(body);
        reply.flags = static_cast<std::uint8_t>(flags);
        server.Script(pb::MI_GET_COMMODITY_LIST, reply);
    }
    TcpCommClient client(At(server));
    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_COMMODITY_INFO, "", heard_.Replies());
    client.Request(pb::MI_GET_COMMODITY_LIST, "", heard_.Replies());
    client.Request(pb::MI_GET_COMMODITY_LIST, "", heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(3));
    const std::vector<Heard::Reply> replies = heard_.ReplyList();
    pb::GetCommodityInfoResponse info;
    ASSERT_TRUE(info.ParseFromString(replies[0].body));
    // At two bytes or more each, 200 entries exceed the limit of 100 bytes, so this reply travels
    // compressed and parses only once inflated.
    EXPECT_EQ(info.infos_size(), 200);
    EXPECT_EQ(replies[1].body, "not zlib");
    EXPECT_EQ(replies[2].body, sim::Deflate("kept"));
    client.Close();
}

TEST_F(TcpCommClientTest, ANewConnectionBeginsWithTheAccessAnswerAndCarriesNothingStale)
{
    MarketServerSim server(WithAccess());
    TcpCommClient client(At(server, "demo", "s3cret"));
    ASSERT_TRUE(Ready(client));
    ASSERT_TRUE(server.WaitForPackets([](const ReceivedPacket& packet) { return IsTh(packet, kHeartbeat); }, 1, 5s));
    server.DropConnections();
    // Taken after the drop, so received[before] is the first packet of the next connection, which
    // has to be the access answer.
    const std::size_t before = server.Received().size();
    // While the connection is down nothing is accepted for sending.
    ASSERT_TRUE(WaitFor([&] { return heard_.Reports().size() >= 2; }));
    client.Subscribe(pb::MI_SUBSCRIBE_TICK_DATA, "stale");
    ASSERT_TRUE(heard_.WaitForReports(3));
    ASSERT_TRUE(server.WaitForPackets([](const ReceivedPacket& packet) { return IsTh(packet, kAccessAnswer); }, 2, 5s));
    const std::vector<ReceivedPacket> received = server.Received();
    ASSERT_GT(received.size(), before);
    EXPECT_TRUE(IsTh(received[before], kAccessAnswer));
    for (const ReceivedPacket& packet : received) {
        EXPECT_NE(packet.body, "stale");
    }
    client.Close();
}

// Both checks happen in the constructor, before there is a connection. The id's field in the
// access answer holds 20 bytes, so 20 is still accepted and 21 is refused.
TEST_F(TcpCommClientTest, AnAccessIdOverTwentyBytesOrNoServerIsRefused)
{
    EXPECT_THROW(TcpCommClient(L"long", "127.0.0.1", "1", std::string(21, 'i'), "s"), std::invalid_argument);
    EXPECT_THROW(TcpCommClient(std::vector<ServerAddress>{}), std::invalid_argument);
    EXPECT_NO_THROW(TcpCommClient(L"edge", "127.0.0.1", "1", std::string(20, 'i'), "s"));
}

}  // namespace

}  // namespace norvane::tessel::comm::test
