// TcpCommClient against a market server that stalls or breaks off: it gives the connection up, comes
// back after the reconnect delay once the server behaves, and its requests end with a code.

#include "CommClientFixture.h"

namespace norvane::tessel::comm::test {

namespace {

using CommPeerFaultTest = TcpCommClientTest;

// The first report must say false, and no sooner than the 300 ms timeout; the second must say
// true, at least the 100 ms reconnect delay later.
TEST_F(CommPeerFaultTest, AServerThatAcceptsAndNeverAnswersIsGivenUpAndTheNextConnectionLogsIn)
{
    MarketServerSim server(WithAccess());
    // Silenced before the client exists, so even its first access exchange gets no answer.
    server.SetSilent(true);
    TcpCommClient client(At(server, "demo", "s3cret"));
    // Taken before connecting, so the span covers the whole exchange. A slow machine can only
    // lengthen it, which a lower bound tolerates.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(Ready(client));
    EXPECT_EQ(heard_.States(), std::vector<bool>{false});
    EXPECT_GE(heard_.Reports()[0].at - start, kTimeout) << "the access exchange had its time";
    server.SetSilent(false);
    ASSERT_TRUE(heard_.WaitForReports(2));
    EXPECT_EQ(heard_.States().back(), true);
    EXPECT_GE(heard_.Reports().back().at - heard_.Reports()[0].at, kReconnect);
    // A request that succeeds shows the second connection is usable, beyond being reported as up.
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(1));
    EXPECT_EQ(heard_.ReplyList()[0].code, Success);
    client.Close();
}

TEST_F(CommPeerFaultTest, AConnectionDroppedMidPacketReconnectsAndItsRequestTimesOut)
{
    MarketServerSim server(WithAccess());
    sim::ScriptedReply silent = Silent();
    server.Script(pb::MI_GET_COMMODITY_INFO, silent);
    TcpCommClient client(At(server, "demo", "s3cret"));
    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    // The connection must not drop before the request has reached the server, or there would be no
    // outstanding request to time out.
    ASSERT_TRUE(server.WaitForPackets(IsRequest, 1, 5s));
    // The whole packet is 35 + 400 = 435 bytes. The first 100 carry the header and 65 body bytes,
    // so the client is left waiting for the rest when the connection goes.
    server.SendRaw(sim::TkPacket(0, pb::MI_GET_COMMODITY_INFO, 1, std::string(400, 'r')).substr(0, 100));
    server.DropConnections();
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{true, false, true}));
    EXPECT_GE(heard_.Reports()[2].at - heard_.Reports()[1].at, kReconnect);
    ASSERT_TRUE(heard_.WaitForReplies(1));
    // The new connection does not rescue the old request: it still ends with a timeout.
    EXPECT_EQ(heard_.ReplyList()[0].code, TimedOut);
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(2));
    // Success here relies on the scripted silence having been spent on the first request.
    EXPECT_EQ(heard_.ReplyList()[1].code, Success);
    client.Close();
}

TEST_F(CommPeerFaultTest, AReplyCutShortTimesOutAndTheMisreadStreamEndsInAReconnection)
{
    MarketServerSim server(WithAccess());
    sim::ScriptedReply cut = Scripted(std::string(400, 'c'));
    // The reply breaks off before its announced end, while the connection itself stays open.
    cut.cut = true;
    server.Script(pb::MI_GET_COMMODITY_INFO, cut);
    TcpCommClient client(At(server, "demo", "s3cret"));
    ASSERT_TRUE(Ready(client));
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    // The reply's timeout is awaited before the reconnection, and both must come from this one cut
    // packet.
    ASSERT_TRUE(heard_.WaitForReplies(1));
    EXPECT_EQ(heard_.ReplyList()[0].code, TimedOut);
    // The echoed heartbeats complete the cut body; what follows them is no packet.
    ASSERT_TRUE(heard_.WaitForReports(3));
    EXPECT_EQ(heard_.States(), (std::vector<bool>{true, false, true}));
    client.Request(pb::MI_GET_COMMODITY_INFO, InfoRequest("600000"), heard_.Replies());
    ASSERT_TRUE(heard_.WaitForReplies(2));
    EXPECT_EQ(heard_.ReplyList()[1].code, Success);
    client.Close();
}

}  // namespace

}  // namespace norvane::tessel::comm::test
