/*
 * Makes the server misbehave on purpose and checks that the client recovers, or takes no more than
 * a record can hold. A test sets a fault on the running server, then drops the connections or
 * pushes a record, and looks at what reached the collector after a drain. Because the server is
 * paused, records come only from step and push, so a missing or extra batch shows up in the
 * counts.
 */
#include "FeedFixture.h"

#include <algorithm>

namespace marlet::testing {
namespace {

using Fault = tolm::sim::Fault;

class PeerFaultTest : public FeedTest {
protected:
    // The server's ports as the client's list, with a welcome awaited for 300 ms.
    std::vector<tolm::ConnectionInfo> impatientServers(const tolm::sim::Server& exchange) {
        std::vector<tolm::ConnectionInfo> list = serversOf(exchange);
        // The fixture's own 10 seconds would make one round against a silent server last longer
        // than the whole wait in the test.
        for (tolm::ConnectionInfo& each : list) {
            each.timeout = 300;
        }
        return list;
    }

    // Steps the exchange until the subscription receives a batch more than it has, or 5 s pass.
    bool recordsFlowAgain(tolm::sim::Server& exchange, const std::string& tag) {
        // Earlier batches stay in the collector, so only growth from here on counts.
        const std::size_t before = collected.count(tag);
        // 100 attempts with 50 ms between them give the 5 seconds. The exchange is stepped on each
        // attempt, because a step made before the client is back may reach no one.
        for (int attempt = 0; attempt < 100; ++attempt) {
            exchange.step(1);
            // A drain that does not finish ends the wait at once.
            if (!tolm::sim::drain()) {
                return false;
            }
            if (collected.count(tag) > before) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST_F(PeerFaultTest, AfterEveryConnectionFaultTheClientReconnectsAndResubscribes) {
    const auto exchange = startServer();
    const std::vector<tolm::ConnectionInfo> servers = impatientServers(*exchange);
    ASSERT_NO_FATAL_FAILURE(connect(servers));
    subscribe(collected, "sh", "SH", "600000", pricor::kTypeDepthData);
    subscribe(collected, "sz", "SZ", "000001", pricor::kTypeDepthData);
    ASSERT_TRUE(recordsFlowAgain(*exchange, "sh"));
    // Taken once records flow, so the connections are already up. Server and client share the
    // process, so threads of both are counted.
    const int threads = threadCount();
    const struct {
        Fault fault;
        const char* name;
    } faults[] = {
        {Fault::Silent, "accepted, never answered"}, {Fault::DropMidFrame, "dropped mid-frame"},
        {Fault::CutShort, "welcome cut short"},      {Fault::BadLength, "wrong length prefix"},
        {Fault::BadType, "wrong message type"},
    };
    for (const auto& each : faults) {
        SCOPED_TRACE(each.name);
        // The fault is set before the connections are dropped, so the reconnecting client meets it
        // on its first try.
        exchange->setFault(each.fault);
        exchange->dropConnections();
        // Several rounds of the server list fail: 50 ms between rounds, 300 ms for a welcome.
        std::this_thread::sleep_for(800ms);
        // Counted after the sleep and before the step, so an equal count afterwards shows that
        // this step delivered nothing.
        const std::size_t seen = collected.count("sh");
        exchange->step(1);
        ASSERT_TRUE(tolm::sim::drain());
        EXPECT_EQ(collected.count("sh"), seen) << "no records while no server greets";
        exchange->setFault(Fault::None);
        // The subscriptions made before are sent again on the new connections.
        EXPECT_TRUE(recordsFlowAgain(*exchange, "sh"));
        // SZ has a connection of its own, so its recovery does not follow from that of SH.
        EXPECT_TRUE(recordsFlowAgain(*exchange, "sz"));
        // The faulty connections are gone on both sides: one per site is left, and no thread more.
        EXPECT_TRUE(events.waitFor([&] { return exchange->connectionCount() == 2; }, 2s))
            << exchange->connectionCount() << " connections";
        EXPECT_TRUE(threadCountComesTo(threads)) << threadCount() << " threads, " << threads << " before";
    }
    // How often a site was lost depends on timing, so the number is not fixed; the test asks only
    // that each loss is matched by a return.
    const std::vector<int> codes = events.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), tolm::kConnected), 1) << "a reconnection is not a new init";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), tolm::kSiteLost),
              std::count(codes.begin(), codes.end(), tolm::kSiteRegained));
}

TEST_F(PeerFaultTest, BooksOfImpossibleCountsArriveCutToTheirTenLevels) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    subscribe(collected, "sh", "SH", "600000", pricor::kTypeDepthData);
    ASSERT_TRUE(tolm::sim::drain());
    auto book = std::make_shared<pricor::PricorDepthData>();
    book->lastPrice = 10;
    for (std::size_t gear = 0; gear < 10; ++gear) {
        // The asks run from 10.01 to 10.10 and their volumes from 100 to 1000, so each level can
        // be told from the others.
        book->askPrice[gear] = 10.01 + 0.01 * static_cast<double>(gear);
        book->askVolume[gear] = 100 * static_cast<std::int32_t>(gear + 1);
    }
    exchange->setFault(Fault::BadCount);
    exchange->push("SH", "600000", pricor::kTypeDepthData, {book});
    // The same book is pushed again without the fault, to serve as the reference for the spoiled
    // one.
    exchange->setFault(Fault::None);
    exchange->push("SH", "600000", pricor::kTypeDepthData, {book});
    ASSERT_TRUE(tolm::sim::drain());
    const auto batches = collected.batches("sh");
    ASSERT_EQ(batches.size(), 2u);
    // The cast to a reference throws if the record has another type, so a wrong record cannot pass
    // as a depth book.
    const auto& spoiled = dynamic_cast<const pricor::PricorDepthData&>(*batches[0].records.at(0));
    const auto& sound = dynamic_cast<const pricor::PricorDepthData&>(*batches[1].records.at(0));
    EXPECT_EQ(spoiled.askPrice, sound.askPrice) << "the ten prices of the book, the rest left out";
    // The third volume, 300, still arrives; the fourth would be 400 in the sound book and is 0 in
    // the spoiled one.
    EXPECT_EQ(spoiled.askVolume[2], sound.askVolume[2]);
    EXPECT_EQ(spoiled.askVolume[3], 0) << "volumes the server left out read as none";
}

TEST_F(PeerFaultTest, AfterAFloodOfPushesTheLastRecordIsTheLastDelivered) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    subscribe(collected, "sh", "SH", "600000", pricor::kTypeDepthData);
    ASSERT_TRUE(tolm::sim::drain());
    constexpr int kPushes = 20000;
    for (int push = 1; push <= kPushes; ++push) {
        // A new record for each push keeps the volumes apart even if an earlier one is still held
        // somewhere.
        auto book = std::make_shared<pricor::PricorDepthData>();
        book->volume = push;
        exchange->push("SH", "600000", pricor::kTypeDepthData, {book});
    }
    // The flood gets 30 seconds to be delivered before the batches are counted.
    ASSERT_TRUE(tolm::sim::drain(30s));
    const auto batches = collected.batches("sh");
    // One batch per push shows that none was dropped or merged; the volume of 20000 in the last
    // one shows that it was not overtaken.
    ASSERT_EQ(batches.size(), static_cast<std::size_t>(kPushes));
    EXPECT_EQ(dynamic_cast<const pricor::PricorDepthData&>(*batches.back().records.back()).volume, kPushes);
}

}  // namespace
}  // namespace marlet::testing
