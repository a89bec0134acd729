/*
 * Runs the client library against simulated servers in the same process and checks what
 * subscriptions deliver: ids, counts, order, backlog, contents, and their survival of lost or
 * changed connections. Most tests start a paused server, connect, subscribe through a collector
 * that sorts batches by tag, advance the market with step and call drain before they count.
 * Without the drain, batches still on their way would make the counts uncertain. Where a
 * connection has to be made again, the tests step in a loop until data flows, because a paused
 * server sends no snapshots by itself.
 */
#include "FeedFixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <regex>

namespace marlet::testing {
namespace {

using SubscriptionTest = FeedTest;

TEST_F(SubscriptionTest, IdsIncreaseAndNothingArrivesAfterUnsubscribing) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // Code 000001 exists in both markets, so the tags join market and code; with the code alone
    // the two would be counted together.
    const std::vector<std::pair<std::string, std::string>> instruments = {
        {"SH", "600000"}, {"SH", "000001"}, {"SZ", "000001"}, {"SZ", "399001"}};
    std::vector<std::int64_t> ids;
    for (const auto& [market, code] : instruments) {
        ids.push_back(subscribe(collected, market + code, market, code, pricor::kTypeDepthData));
    }
    EXPECT_GT(ids.front(), 0);
    // Sorted and without equal neighbours means strictly increasing.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    ASSERT_TRUE(tolm::sim::drain());
    exchange->step(2);
    ASSERT_TRUE(tolm::sim::drain());
    // Removes SH600000 and SZ000001 after two steps. They stay at 2, while the other two see all
    // four steps and reach 4.
    tolm::unsubQuote(ids[0]);
    tolm::unsubQuote(ids[2]);
    exchange->step(2);
    ASSERT_TRUE(tolm::sim::drain());
    EXPECT_EQ(collected.count("SH600000"), 2u);
    EXPECT_EQ(collected.count("SZ000001"), 2u);
    EXPECT_EQ(collected.count("SH000001"), 4u);
    EXPECT_EQ(collected.count("SZ399001"), 4u);
}

TEST_F(SubscriptionTest, NoCallbackStartsOnceUnsubscribingHasReturned) {
    // This server is not stepped by the test; snapshots come on their own, so that unsubscribing
    // meets callbacks in full flow.
    const auto exchange = startServer("SH_L2=0;SZ_L2=0", 1, false, 1);
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> returned{false};
        std::atomic<int> seen{0};
        std::atomic<int> late{0};
        pricor::TRegionInfo region;
        const std::int64_t id = tolm::subscribeQuote(
            {"SH", "600000", pricor::kTypeDepthData}, region,
            [&](int, int, const tolm::RecordVector&) {
                // The flag is read first, so a call that began before unsubQuote returned is not
                // counted as late, even if it ends afterwards.
                late += returned ? 1 : 0;
                ++seen;
                // The pause lengthens each call, which makes it likelier that unsubQuote lands in
                // the middle of one.
                std::this_thread::sleep_for(100us);
            },
            true);
        // Three calls must have been seen, so the stream is known to be running when it is cut.
        while (seen < 3) {
            std::this_thread::sleep_for(100us);
        }
        tolm::unsubQuote(id);
        returned = true;
        // Leaves time for a late call to show itself. The drain then ends the round before the
        // locals go away that the callback holds by reference.
        std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(tolm::sim::drain());
        EXPECT_EQ(late, 0) << "round " << round;
    }
}

TEST_F(SubscriptionTest, CallsFromInsideCallbacksDoNotDeadlock) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // These are written in callbacks and read by the test, which may be on different threads, so
    // they are atomic.
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> inner{0};
    std::atomic<std::int64_t> self{0};
    std::atomic<int> outerCalls{0};
    pricor::TRegionInfo region;
    // No initial snapshot is asked for and the server is paused, so the first callback comes with
    // the first step, when self already holds the id it has to remove.
    self = tolm::subscribeQuote(
        {"SH", "600000", pricor::kTypeDepthData}, region,
        [&](int, int, const tolm::RecordVector&) {
            if (outerCalls++ > 0) {
                return;
            }
            // Subscribing and then removing the very subscription whose callback is running are
            // the two calls most likely to wait for themselves.
            inner = tolm::subscribeQuote({"SZ", "000001", pricor::kTypeAllData}, {}, collected.into("inner"), false);
            tolm::unsubQuote(self);
            std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks;
            tolm::queryStockList(stocks);
            // The queries are made from inside the callback as well; their answers are joined in
            // one flag that the test checks later.
            const bool answered = !stocks.empty() && tolm::getCInstrumentDetailPtr("SH", "600000") != nullptr &&
                                  !tolm::isLevel2User("SH") && !tolm::getCurrentConnectionStatus().empty() &&
                                  !tolm::getAvailableServerList().empty() && tolm::getMarketLastTradeDate("SH") > 0;
            // drain returns false here instead of blocking, since it would wait for the callback
            // it is called from.
            EXPECT_FALSE(tolm::sim::drain()) << "a callback cannot wait for itself";
            done = answered;
        },
        false);
    // The level callback moves a subscription the way the market backend does on a level switch.
    tolm::registerQuoteLevelChangeCallback([&](const std::string& market, tolm::EQuoteLevel) {
        const std::int64_t moved = tolm::subscribeQuote({market, "600000", pricor::kTypeDepthData}, {},
                                                        collected.into("moved" + market), false);
        tolm::unsubQuote(moved);
        tolm::subscribeQuote({market, market == "SH" ? "600000" : "000001", pricor::kTypeAllData}, {},
                             collected.into("level" + market), false);
    });
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_2, "");
    // Lets the level callbacks finish, so that their subscriptions exist before the first step.
    ASSERT_TRUE(tolm::sim::drain());
    exchange->step(1);
    ASSERT_TRUE(tolm::sim::drain());
    exchange->step(2);
    ASSERT_TRUE(tolm::sim::drain());
    EXPECT_TRUE(done);
    // The first call unsubscribed itself, so the two later steps must not reach it.
    EXPECT_EQ(outerCalls, 1);
    EXPECT_GT(inner, self);
    // The inner subscription was made during the first step and sees the two after it, hence 2.
    // The level subscriptions existed before that step and see 1 + 2 = 3, and the moved one was
    // removed again before any step.
    EXPECT_EQ(collected.count("inner"), 2u);
    EXPECT_EQ(collected.count("movedSH"), 0u);
    EXPECT_EQ(collected.count("levelSH"), 3u);
    EXPECT_EQ(collected.count("levelSZ"), 3u);
}

TEST_F(SubscriptionTest, WithThePausedClockThreeStepsGiveExactlyThreeSnapshotsEach) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    std::vector<std::string> tags;
    const auto& instruments = exchange->universe().instruments();
    // Every tenth instrument is enough of a sample. The tag includes the type, because each
    // instrument is subscribed twice.
    for (std::size_t index = 0; index < instruments.size(); index += 10) {
        const tolm::sim::Instrument& each = instruments[index];
        for (const std::int32_t type : {pricor::kTypeAllData, pricor::kTypeDepthData}) {
            tags.push_back(each.market + each.code + std::to_string(type));
            subscribe(collected, tags.back(), each.market, each.code, type, true);
        }
    }
    ASSERT_TRUE(tolm::sim::drain());
    for (const std::string& tag : tags) {
        ASSERT_EQ(collected.count(tag), 1u) << tag << ": the current snapshot at once";
        EXPECT_EQ(collected.batches(tag).front().initial, 1);
    }
    // Drops the initial snapshots, so that the three steps give exactly three batches and not
    // four.
    collected.clear();
    exchange->step(3);
    ASSERT_TRUE(tolm::sim::drain());
    for (const std::string& tag : tags) {
        const auto batches = collected.batches(tag);
        ASSERT_EQ(batches.size(), 3u) << tag;
        for (const Collector::Batch& batch : batches) {
            EXPECT_EQ(batch.records.size(), 1u);
            EXPECT_EQ(batch.initial, 0);
        }
    }
}

TEST_F(SubscriptionTest, ANoticeSubscriptionBringsAtMostItsFirstCountOfBacklog) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // The last argument limits the backlog. Two subscriptions to the same index with limits 3 and
    // 0 show that the limit belongs to the subscription and not to the instrument.
    subscribe(collected, "ten", "SH", "000001", pricor::kTypeNotice, true, 10);
    subscribe(collected, "three", "SZ", "399001", pricor::kTypeNotice, true, 3);
    subscribe(collected, "none", "SZ", "399001", pricor::kTypeNotice, true, 0);
    ASSERT_TRUE(tolm::sim::drain());
    for (const auto& [tag, count] : std::vector<std::pair<std::string, std::size_t>>{{"ten", 10}, {"three", 3}}) {
        const auto batches = collected.batches(tag);
        // The backlog comes as one batch of several records, unlike snapshots, which come one to a
        // batch.
        ASSERT_EQ(batches.size(), 1u) << tag;
        EXPECT_EQ(batches[0].initial, 1);
        EXPECT_EQ(batches[0].type, pricor::kTypeNotice);
        ASSERT_EQ(batches[0].records.size(), count) << tag;
        std::int64_t previous = 0;
        for (const auto& record : batches[0].records) {
            const auto* notice = dynamic_cast<const pricor::Notice*>(record.get());
            ASSERT_NE(notice, nullptr);
            EXPECT_FALSE(notice->headline.empty());
            EXPECT_FALSE(notice->content.empty());
            EXPECT_GE(notice->timestamp, previous) << "oldest first";
            previous = notice->timestamp;
        }
    }
    // A limit of 0 brings no batch at all, not an empty one.
    EXPECT_EQ(collected.count("none"), 0u);
    // This many steps produce one new notice, so the tag ten has its backlog batch and one more.
    exchange->step(tolm::sim::Exchange::kTicksPerNotice);
    ASSERT_TRUE(tolm::sim::drain());
    ASSERT_EQ(collected.count("ten"), 2u);
    EXPECT_EQ(collected.batches("ten")[1].records.size(), 1u) << "a new notice comes alone";
}

TEST_F(SubscriptionTest, ADroppedConnectionComesBackWithItsSubscriptions) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    subscribe(collected, "SH", "SH", "600000", pricor::kTypeDepthData);
    subscribe(collected, "SZ", "SZ", "000001", pricor::kTypeDepthData);
    const std::int64_t gone = subscribe(collected, "gone", "SZ", "000001", pricor::kTypeAllData);
    // Removed before the connection is lost: restoring the subscriptions must not bring this one
    // back.
    tolm::unsubQuote(gone);
    ASSERT_TRUE(tolm::sim::drain());
    // Gives each live subscription its first batch, so a count above 1 further down proves a
    // delivery after the loss.
    exchange->step(1);
    ASSERT_TRUE(tolm::sim::drain());
    exchange->dropConnections();
    bool back = false;
    // Each attempt waits 10 ms and steps once, as a step taken before the client is back reaches
    // nobody. 200 attempts allow at least two seconds.
    for (int attempt = 0; attempt < 200 && !back; ++attempt) {
        std::this_thread::sleep_for(10ms);
        exchange->step(1);
        ASSERT_TRUE(tolm::sim::drain());
        back = collected.count("SH") > 1 && collected.count("SZ") > 1;
    }
    EXPECT_TRUE(back) << "the subscriptions deliver again";
    EXPECT_EQ(collected.count("gone"), 0u);
    // One connect, two losses and two returns make five events.
    EXPECT_TRUE(events.waitFor([this] { return events.connects.size() == 5; }));
    std::vector<int> codes = events.codes();
    // The two sites lose and regain their connections independently, so the order of the events
    // can vary; sorting leaves the number of each code to be compared.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{tolm::kConnected, tolm::kSiteLost, tolm::kSiteLost, tolm::kSiteRegained,
                                       tolm::kSiteRegained}))
        << "code 2 comes once, each site's loss and return once";
}

// What is wrong with a pushed snapshot or trade of an instrument, or nothing.
std::string recordProblem(const tolm::sim::Instrument& instrument, const pricor::PricorBase& record,
                          std::int64_t& volume) {
    // Doubles seldom hold a decimal price exactly, so price / tick is compared with the nearest
    // whole number within 1e-6: with a tick of 0.01, 10.01 gives about 1001 and passes, 10.015
    // gives about 1001.5 and fails.
    const auto onTick = [&](double price) {
        return std::abs(price / instrument.tick - std::round(price / instrument.tick)) < 1e-6;
    };
    // Both limits are themselves allowed prices. An instrument without limits just needs a price
    // above zero.
    const auto inLimits = [&](double price) {
        return price > 0 && (!instrument.hasLimits() || (price >= instrument.lowerLimit && price <= instrument.upperLimit));
    };
    const bool index = instrument.kind == tolm::sim::InstrumentKind::Index;
    // Generic parameters let the same check serve both snapshot classes, with 5 gears for one and
    // 10 for the other. An empty string means that nothing is wrong.
    const auto gears = [&](const auto& bids, const auto& bidVolumes, const auto& asks, const auto& askVolumes,
                           std::size_t depth) -> std::string {
        for (std::size_t gear = 0; gear < depth; ++gear) {
            // An index is not traded, so its gear prices must be zero, and the tick, lot and order
            // checks do not apply to it.
            if (index) {
                if (bids[gear] != 0 || asks[gear] != 0) {
                    return "an index with gears";
                }
                continue;
            }
            if (!onTick(bids[gear]) || !onTick(asks[gear]) || !inLimits(bids[gear]) || !inLimits(asks[gear])) {
                return "gear " + std::to_string(gear) + " off the tick or outside the limits";
            }
            if (bidVolumes[gear] <= 0 || askVolumes[gear] <= 0 || bidVolumes[gear] % instrument.lot != 0 ||
                askVolumes[gear] % instrument.lot != 0) {
                return "gear " + std::to_string(gear) + " not in whole lots";
            }
            // Away from the best price bids must fall and asks must rise, strictly: bids of 10.02
            // and 10.01 with asks of 10.03 and 10.04 pass, while two equal bids do not.
            if (gear > 0 && (bids[gear] >= bids[gear - 1] || asks[gear] <= asks[gear - 1])) {
                return "gears out of order";
            }
        }
        // The index is exempt here because its prices are both zero, and zero is not below zero.
        return index || bids[0] < asks[0] ? "" : "best bid not below best ask";
    };
    // volume is the caller's running total for one subscription: each snapshot must be at least as
    // high as the one before and then becomes the new mark. An unchanged total is fine, for a step
    // without trades.
    const auto day = [&](double last, double high, double low, std::int64_t total) -> std::string {
        // Written as a negated condition so that a NaN, for which every comparison is false, is
        // reported too.
        if (!(high >= last && last >= low) || !onTick(last)) {
            return "last outside high and low, or off the tick";
        }
        if (total < volume) {
            return "the volume went down";
        }
        volume = total;
        return {};
    };
    // The gears are checked first; when they are wrong, the day figures are not looked at and the
    // running volume stays as it was.
    if (const auto* all = dynamic_cast<const pricor::PricorAllData*>(&record)) {
        const std::string problem = gears(all->bidPrice, all->bidVolume, all->askPrice, all->askVolume, 5);
        return problem.empty() ? day(all->lastPrice, all->highPrice, all->lowPrice, all->volume) : problem;
    }
    if (const auto* depth = dynamic_cast<const pricor::PricorDepthData*>(&record)) {
        const std::string problem = gears(depth->bidPrice, depth->bidVolume, depth->askPrice, depth->askVolume, 10);
        return problem.empty() ? day(depth->lastPrice, depth->highPrice, depth->lowPrice, depth->volume) : problem;
    }
    if (const auto* trade = dynamic_cast<const pricor::TransactionData*>(&record)) {
        // The two order numbers give a trade its direction, so they must differ. A single trade
        // leaves the running volume alone.
        if (!onTick(trade->price) || !inLimits(trade->price) || trade->volume <= 0 ||
            trade->volume % instrument.lot != 0 || trade->firstOrderNo == trade->secondOrderNo) {
            return "a trade off the tick, outside the limits, not in lots, or without a direction";
        }
        return {};
    }
    return "a record of another class";
}

TEST_F(SubscriptionTest, EveryRecordIsPlausible) {
    for (const std::uint64_t seed : {1u, 77u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto exchange = startServer("SH_L2=0;SZ_L2=0", seed);
        ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
        Collector records;
        const auto& instruments = exchange->universe().instruments();
        // The pointers lead into the universe of this round's server, which lives until the end of
        // the loop body.
        std::map<std::string, const tolm::sim::Instrument*> byTag;
        for (const tolm::sim::Instrument& each : instruments) {
            for (const std::int32_t type : {pricor::kTypeAllData, pricor::kTypeDepthData, pricor::kTypeTransaction}) {
                const std::string tag = each.market + each.code + "." + std::to_string(type);
                byTag[tag] = &each;
                subscribe(records, tag, each.market, each.code, type, true);
            }
            // The details the client gives out must agree with the server's own instruments in
            // name, limits and registration.
            const tolm::InstrumentDetailPtr detail = tolm::getCInstrumentDetailPtr(each.market, each.code);
            ASSERT_NE(detail, nullptr) << each.code;
            EXPECT_EQ(detail->m_strName, each.name);
            EXPECT_EQ(detail->m_dUpperLimitPrice, each.upperLimit);
            EXPECT_EQ(detail->m_dLowerLimitPrice, each.lowerLimit);
            EXPECT_EQ(detail->isRegistered(), each.registered());
        }
        ASSERT_TRUE(tolm::sim::drain());
        exchange->step(25);
        ASSERT_TRUE(tolm::sim::drain());
        std::size_t trades = 0;
        for (const auto& [tag, instrument] : byTag) {
            const auto batches = records.batches(tag);
            // Starts from zero for every tag, because snapshots of one instrument and type are
            // compared among themselves.
            std::int64_t volume = 0;
            // Snapshots come once at the start and once per step, 1 + 25 = 26. The number of
            // trades varies with the market, so type 1801 is checked by its total alone.
            if (!tag.ends_with(".1801")) {
                EXPECT_EQ(batches.size(), 26u) << tag;
            }
            trades += tag.ends_with(".1801") ? batches.size() : 0;
            for (const Collector::Batch& batch : batches) {
                ASSERT_EQ(batch.records.size(), 1u);
                ASSERT_EQ(recordProblem(*instrument, *batch.records.front(), volume), "") << tag;
            }
        }
        EXPECT_GT(trades, 1000u) << "the market trades";
        // Ends the client's session and empties the event list, so that the next seed connects
        // from a clean start.
        tolm::quit(true);
        events.connects.clear();
    }
}

TEST_F(SubscriptionTest, TheCodeTableHoldsBothMarketsWithBondsWithoutLimits) {
    const auto exchange = startServer();
    ASSERT_NO_FATAL_FAILURE(connect(serversOf(*exchange)));
    // The map goes in with an entry that is not a market; a size of 2 afterwards shows that the
    // query replaces the contents instead of adding to them.
    std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks{{"stale", {}}};
    tolm::queryStockList(stocks);
    EXPECT_EQ(stocks.size(), 2u);
    EXPECT_EQ(stocks["SH"].front()->m_strCode, "000001") << "the index is listed; the backend leaves it out";
    for (const tolm::sim::Instrument& bond : exchange->universe().instruments()) {
        if (bond.kind != tolm::sim::InstrumentKind::Bond) {
            continue;
        }
        // The underlying stock has to be listed in the same market as its bond.
        EXPECT_NE(exchange->universe().find(bond.market, bond.underlyingCode), nullptr) << bond.code;
        EXPECT_GT(bond.conversionPrice, 0) << bond.code;
        const tolm::InstrumentDetailPtr detail = tolm::getCInstrumentDetailPtr(bond.market, bond.code);
        ASSERT_NE(detail, nullptr);
        // A bond without limits is reported with 100000 and 0 as its upper and lower limit, so
        // code that compares prices with the limits works unchanged.
        EXPECT_EQ(detail->m_dUpperLimitPrice, 100000);
        EXPECT_EQ(detail->m_dLowerLimitPrice, 0);
    }
    // A lookup gives null both for a code nobody lists and for one that exists in the other
    // market.
    EXPECT_EQ(tolm::getCInstrumentDetailPtr("SH", "999999"), nullptr);
    EXPECT_EQ(tolm::getCInstrumentDetailPtr("SZ", "600000"), nullptr);
}

TEST_F(SubscriptionTest, ServerListsAndTheConnectionTableComeInTheirTextForms) {
    const auto exchange = startServer("SH_L2=0,0;SZ_L2=0");
    // A second server that serves Shenzhen alone is the target of the move further down.
    const auto other = startServer("SZ_L2=0");
    const int shanghai = portOf(*exchange, "SH_L2", 1);
    const int shenzhen = portOf(*exchange, "SZ_L2");
    // Shenzhen is refused by the Shanghai port first and goes on to its own.
    ASSERT_NO_FATAL_FAILURE(connect({server(shanghai), server(shenzhen)}));
    const auto lists = tolm::getAvailableServerList();
    const auto entry = [](int port, const std::string& name) { return "127.0.0.1:" + std::to_string(port) + "_" + name; };
    // Both Shanghai ports are listed although the client was given just the second, so the list
    // reflects what the server announced and not what was passed to connect.
    EXPECT_EQ(lists, (std::map<std::string, std::set<std::string>>{
                         {"SH_L2",
                          {entry(portOf(*exchange, "SH_L2", 0), "上海模拟行情1"), entry(shanghai, "上海模拟行情2")}},
                         {"SZ_L2", {entry(shenzhen, "深圳模拟行情1")}}}));
    for (const auto& [site, entries] : lists) {
        for (const std::string& each : entries) {
            EXPECT_TRUE(std::regex_match(each, std::regex("127\\.0\\.0\\.1:\\d{4}_.+"))) << each;
        }
    }
    // Keys are the site with 0_ in front; values are the address followed by an underscore, with
    // no server name behind it.
    EXPECT_EQ(tolm::getCurrentConnectionStatus(),
              (std::map<std::string, std::string>{{"0_SH_L2", "127.0.0.1:" + std::to_string(shanghai) + "_"},
                                                  {"0_SZ_L2", "127.0.0.1:" + std::to_string(shenzhen) + "_"}}));

    subscribe(collected, "SZ", "SZ", "000001", pricor::kTypeDepthData);
    ASSERT_TRUE(tolm::sim::drain());
    const std::string moved = "127.0.0.1:" + std::to_string(portOf(*other, "SZ_L2"));
    // An address without a port, a port that is no number, an address with a leading colon, and a
    // good address for a site that does not exist.
    for (const auto& [address, site] : std::vector<std::pair<std::string, std::string>>{
             {"127.0.0.1", "SZ_L2"}, {"127.0.0.1:abc", "SZ_L2"}, {":" + moved, "SZ_L2"}, {moved, "HK_L2"}}) {
        tolm::changeServer(address, site);
    }
    EXPECT_EQ(tolm::getCurrentConnectionStatus()["0_SZ_L2"], "127.0.0.1:" + std::to_string(shenzhen) + "_")
        << "bad addresses and sites change nothing";
    tolm::changeServer(moved, "SZ_L2");
    EXPECT_EQ(tolm::getCurrentConnectionStatus()["0_SZ_L2"], moved + "_");
    bool delivered = false;
    // Only the second server is stepped, so a batch under SZ must have come from it.
    for (int attempt = 0; attempt < 200 && !delivered; ++attempt) {
        std::this_thread::sleep_for(10ms);
        other->step(1);
        ASSERT_TRUE(tolm::sim::drain());
        delivered = collected.count("SZ") > 0;
    }
    EXPECT_TRUE(delivered) << "the subscription moved with the site";
    // One connection each: the second server has the Shenzhen site, and the first keeps Shanghai
    // after its Shenzhen connection was closed.
    EXPECT_EQ(other->connectionCount(), 1u);
    EXPECT_EQ(exchange->connectionCount(), 1u);
    EXPECT_EQ(tolm::getCurrentConnectionStatus()["0_SH_L2"], "127.0.0.1:" + std::to_string(shanghai) + "_");
}

}  // namespace
}  // namespace marlet::testing
