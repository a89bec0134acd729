// The bond list fetched again on a schedule while the session has none.

#include "varselex/bonds/BondListRetry.h"

#include "BondsFixture.h"

#include "tesselcore/testsupport/LogCapture.h"

#include <marlet/sim/Universe.h>

#include <boost/asio/ip/tcp.hpp>

#include <gmock/gmock.h>

#include <atomic>

namespace norvane::tessel::test {
namespace {

using ::testing::SizeIs;

// A port of 127.0.0.1 that nothing listens on.
int ClosedPort()
{
    boost::asio::io_context io;
    // Port 0 lets the system choose a free port. The acceptor closes when the function returns,
    // after the number has been read, so connections to it are then refused unless another program
    // takes the port.
    const boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

class BondListRetryTest : public BondsTest {
protected:
    void SetUp() override
    {
        BondsTest::SetUp();
        BondListRetry::SetPeriod(std::chrono::milliseconds(20));
        // The host is set before a test creates its retry, so the first attempts already meet the
        // closed port.
        BondTable::SetServiceHost("127.0.0.1:" + std::to_string(ClosedPort()));
    }
    void TearDown() override
    {
        // The period and the time-out are set through static functions and would outlast the test,
        // so later tests get these values.
        BondListRetry::SetPeriod(std::chrono::minutes(1));
        BondTable::SetTimeout(std::chrono::seconds(5));
        BondsTest::TearDown();
    }

    LogCapture log_;
};

TEST_F(BondListRetryTest, AListThatCouldNotBeHadIsFetchedAgainUntilItArrivesThenNoMore)
{
    // Atomic because the callback may run on another thread than the test's waits.
    std::atomic<int> arrivals{0};
    ::testing::internal::CaptureStderr();
    BondListRetry retry([&] { ++arrivals; });
    // Two failures show that the fetch was repeated; one could be the first attempt alone.
    EXPECT_TRUE(WaitFor([&] { return log_.Find("curl_easy_perform() failed: ").size() >= 2; }));
    // The 20 ms period reads as 0.02 s, and the notice appears once although at least two attempts
    // have failed.
    EXPECT_THAT(log_.Find("it is fetched again every 0.02 s until one arrives"), SizeIs(1));
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(ReadFile(BondFile()), kOldList);

    BondListPeer peer({});
    // The running retry must pick up the new host on a later attempt, without being created again.
    BondTable::SetServiceHost(peer.Address());
    EXPECT_TRUE(WaitFor([&] { return arrivals == 1; }));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(BondTable::Empty());
    EXPECT_EQ(ReadFile(BondFile()), BondListPeer::BondList(tolm::sim::Universe(1)));
    EXPECT_THAT(log_.Find("The bond list arrived: "), SizeIs(1));
    // Once it arrived, the service is not asked again.
    const int requests = peer.Requests();
    EXPECT_EQ(requests, 1);
    BondListPeer later({});
    BondTable::SetServiceHost(later.Address());
    // 200 ms is ten periods of 20 ms, enough for a retry still running to reach the second peer.
    EXPECT_FALSE(WaitFor([&] { return later.Requests() > 0; }, std::chrono::milliseconds(200)));
    EXPECT_EQ(arrivals, 1);
}

// A download under way when the retry goes (a service that never answers) ends with it, unreported.
TEST_F(BondListRetryTest, ADownloadUnderWayEndsWithTheRetry)
{
    // Far above the 3 s bound below, so the time-out cannot be what ends the download.
    BondTable::SetTimeout(std::chrono::seconds(60));
    BondListPeer::Options options;
    options.mode = BondListPeer::Mode::Silent;
    BondListPeer peer(options);
    BondTable::SetServiceHost(peer.Address());
    std::atomic<int> arrivals{0};
    auto retry = std::make_unique<BondListRetry>([&] { ++arrivals; });
    // Waits for the request to reach the peer, so that the reset meets a download under way and
    // not one yet to start.
    ASSERT_TRUE(WaitFor([&] { return peer.Requests() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    retry.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_THAT(log_.Find("The bond list download was stopped."), SizeIs(1));
    EXPECT_THAT(log_.Find("curl_easy_perform() failed"), ::testing::IsEmpty());
    EXPECT_EQ(arrivals, 0);
}

}  // namespace
}  // namespace norvane::tessel::test
