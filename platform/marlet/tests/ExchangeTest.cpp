/*
 * Checks the simulated instruments and the exchange that moves their prices. The Universe tests
 * build the list from fixed seeds and examine what stays still: codes, limits, lots and bonds. The
 * price model test drives an Exchange tick by tick, keeps a copy of the previous quotes and hands
 * both states to marketProblem, which answers with an empty text when nothing is wrong. Seeds and
 * times are passed in by the tests, so the expected dates and counts do not depend on the clock of
 * the machine.
 */
#include "marlet/sim/Exchange.h"
#include "marlet/sim/Universe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>

namespace {

using tolm::sim::Exchange;
using tolm::sim::Instrument;
using tolm::sim::InstrumentKind;
using tolm::sim::Universe;

// Milliseconds since the epoch, so adding tick * 500 moves the market by half a second per tick.
constexpr std::int64_t kStart = 1704166200000;  // 2024-01-02 11:30 at UTC+8

// The tolerance is in ticks, not in money, because a double cannot hold 0.01 exactly. With a tick
// of 0.01, 10.03 gives about 1003 and passes, while 10.035 gives about 1003.5 and fails.
bool onTick(double price, double tick) { return std::abs(price / tick - std::round(price / tick)) < 1e-6; }

bool chineseUtf8(const std::string& text) {
    // Only whole UTF-8 sequences, and at least one of three bytes (the CJK range).
    bool wide = false;
    for (std::size_t index = 0; index < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[index]);
        // The leading bits of the first byte give the length of the sequence: 0xE8 shifted right
        // by 4 is 14, so three bytes. A continuation byte such as 0x80 matches no case and gives
        // 0, which is refused below.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // This bound has to be checked before the loop below, which reads up to length - 1 bytes
        // past the index.
        if (length == 0 || index + length > text.size()) {
            return false;
        }
        for (std::size_t follow = 1; follow < length; ++follow) {
            // Continuation bytes have 10 as their top bits, so the shift by 6 leaves 2.
            if ((static_cast<unsigned char>(text[index + follow]) >> 6) != 2) {
                return false;
            }
        }
        wide = wide || length == 3;
        index += length;
    }
    // Empty or purely ASCII text ends here with false, although its encoding is valid.
    return wide;
}

TEST(Universe, TwoHundredInstrumentsOfEveryClassFromTheSeed) {
    const Universe universe(7);
    ASSERT_EQ(universe.instruments().size(), Universe::kSize);
    // The code groups the market backend and the quote board tell apart.
    const std::map<std::string, std::set<std::string>> groups = {
        {"SH", {"600", "601", "603", "605", "688", "510", "588", "110", "113", "118", "204", "900"}},
        {"SZ", {"000", "001", "002", "300", "159", "123", "127", "128", "56", "57", "58", "59"}},
    };
    for (const auto& [market, prefixes] : groups) {
        for (const std::string& prefix : prefixes) {
            const bool found = std::any_of(universe.instruments().begin(), universe.instruments().end(),
                                           [&](const Instrument& each) {
                                               // Indices are left out so that a group counts as
                                               // present through an instrument of another kind.
                                               return each.market == market && each.code.starts_with(prefix) &&
                                                      each.kind != InstrumentKind::Index;
                                           });
            EXPECT_TRUE(found) << market << " " << prefix;
        }
    }
    // The code 000001 is an index in SH and a different instrument in SZ, so a lookup needs the
    // market as well as the code.
    for (const auto& [market, code] : std::vector<std::pair<std::string, std::string>>{
             {"SH", "000001"}, {"SH", "000688"}, {"SZ", "399001"}, {"SZ", "399005"}, {"SZ", "399006"}}) {
        const Instrument* index = universe.find(market, code);
        ASSERT_NE(index, nullptr) << market << code;
        EXPECT_EQ(index->kind, InstrumentKind::Index);
        EXPECT_GT(index->preClose, 2500);
        EXPECT_LT(index->preClose, 3500);
    }
    EXPECT_NE(universe.find("SH", "600000"), nullptr);
    EXPECT_NE(universe.find("SZ", "000001"), nullptr);
    std::set<std::pair<std::string, std::string>> keys;
    for (const Instrument& each : universe.instruments()) {
        // emplace reports false when the pair is already there. The key holds the market too,
        // because the same code may stand once in each market.
        EXPECT_TRUE(keys.emplace(each.market, each.code).second) << each.code << " twice";
        EXPECT_EQ(each.code.size(), 6u);
        EXPECT_TRUE(chineseUtf8(each.name)) << each.code << " " << each.name;
        EXPECT_EQ(each.classId, tolm::sim::instrumentClass(each.market, each.code));
        // Classes 5 and 6 are priced in steps of 0.01, the rest in steps of 0.001. SZ 300750 is
        // class 6 and has 0.01; SH 510300 is class 7 and has 0.001.
        EXPECT_EQ(each.tick, each.classId == 5 || each.classId == 6 ? 0.01 : 0.001) << each.code;
        EXPECT_TRUE(onTick(each.preClose, each.tick)) << each.code;
    }
}

TEST(Universe, TheSameSeedGivesTheSameUniverse) {
    const Universe first(42);
    const Universe again(42);
    const Universe other(43);
    bool differs = false;
    for (std::size_t index = 0; index < Universe::kSize; ++index) {
        EXPECT_EQ(first.instruments()[index].code, again.instruments()[index].code);
        EXPECT_EQ(first.instruments()[index].name, again.instruments()[index].name);
        EXPECT_EQ(first.instruments()[index].preClose, again.instruments()[index].preClose);
        // One differing code is enough: some codes, such as SH 600000, are listed whatever the
        // seed, so two universes cannot be expected to differ at each position.
        differs = differs || first.instruments()[index].code != other.instruments()[index].code;
    }
    EXPECT_TRUE(differs);
}

TEST(Universe, BondsHaveTheirStockAConversionPriceAndNoLimits) {
    const Universe universe(3);
    std::map<std::string, int> bondsPerStock;
    int bonds = 0;
    for (const Instrument& bond : universe.instruments()) {
        if (bond.kind != InstrumentKind::Bond) {
            // An underlying code marks bonds alone, so code that reads it must expect an empty
            // text on other kinds.
            EXPECT_TRUE(bond.underlyingCode.empty());
            continue;
        }
        ++bonds;
        // The stock is looked up in the bond's own market, so a bond never points across markets.
        // The ASSERT stops the test before the null pointer would be used on the next line.
        const Instrument* stock = universe.find(bond.market, bond.underlyingCode);
        ASSERT_NE(stock, nullptr) << bond.code;
        EXPECT_EQ(stock->kind, InstrumentKind::Stock);
        EXPECT_GT(bond.conversionPrice, 0) << bond.code;
        // The pair 100000 and 0 stands for no limits, which hasLimits reports as false.
        // Comparisons against the limits still work on it without a special case.
        EXPECT_EQ(bond.upperLimit, 100000);
        EXPECT_EQ(bond.lowerLimit, 0);
        EXPECT_FALSE(bond.hasLimits());
        EXPECT_EQ(bond.lot, 10);
        EXPECT_TRUE(bond.name.ends_with("转债")) << bond.name;
        // The key is the market followed by the code, as in SH600000. A stock without bonds has no
        // entry, and reading it with [] gives 0.
        ++bondsPerStock[bond.market + bond.underlyingCode];
    }
    EXPECT_EQ(bonds, 41);
    EXPECT_EQ(bondsPerStock["SH600000"], 2) << "the always-listed stocks carry two bonds each";
    EXPECT_EQ(bondsPerStock["SZ000001"], 2);
}

// No bond beyond the two given them converts into the always-listed stocks, whichever stock a seed draws.
TEST(Universe, TheAlwaysListedStocksCarryTwoBondsOnEverySeed) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Adds the seed to the message of a failure inside this round.
        SCOPED_TRACE(seed);
        std::map<std::string, int> bondsPerStock;
        const Universe universe(seed);
        for (const Instrument& bond : universe.instruments()) {
            if (bond.kind == InstrumentKind::Bond) {
                ++bondsPerStock[bond.market + bond.underlyingCode];
            }
        }
        EXPECT_EQ(bondsPerStock["SH600000"], 2);
        EXPECT_EQ(bondsPerStock["SZ000001"], 2);
    }
}

TEST(Universe, LimitsLotsAndRegistrationMarks) {
    const Universe universe(5);
    bool registered = false;
    for (const Instrument& each : universe.instruments()) {
        registered = registered || each.registered();
        // These codes have a band of 20 percent and must be handled first, so that they do not
        // reach the 10 percent branch below.
        if (each.code.starts_with("688") || (each.market == "SZ" && each.code.starts_with("300"))) {
            EXPECT_TRUE(each.registered()) << each.code;
            // One tick of slack allows for rounding the limit to the tick: a close of 10.03 gives
            // 12.036, and both 12.03 and 12.04 pass.
            EXPECT_NEAR(each.upperLimit, each.preClose * 1.2, each.tick);
        } else if (each.kind == InstrumentKind::Stock || each.kind == InstrumentKind::Fund) {
            EXPECT_NEAR(each.upperLimit, each.preClose * 1.1, each.tick) << each.code;
            EXPECT_NEAR(each.lowerLimit, each.preClose * 0.9, each.tick) << each.code;
        }
        if (each.hasLimits()) {
            EXPECT_TRUE(onTick(each.upperLimit, each.tick) && onTick(each.lowerLimit, each.tick)) << each.code;
        }
        // Bonds and repos trade in lots of 10; the other kinds, indices included, carry 100.
        EXPECT_EQ(each.lot, each.kind == InstrumentKind::Bond || each.kind == InstrumentKind::Repo ? 10 : 100);
    }
    // Guards against an empty pass: with no registered instrument in the list, the checks inside
    // the loop could hold without having tested a mark.
    EXPECT_TRUE(registered);
}

TEST(InstrumentClass, FollowsTheQuoteBoardGroups) {
    // Class 9 is also the answer for input that fits no group: a market in lower case and a code
    // of five digits both end there. The same prefix means different things per market, so the
    // market is part of each case.
    const std::vector<std::tuple<const char*, const char*, int>> cases = {
        {"SH", "113050", 1}, {"SH", "204001", 2}, {"SH", "588000", 7}, {"SH", "510300", 7}, {"SH", "688001", 5},
        {"SH", "900901", 9}, {"SZ", "123001", 3}, {"SZ", "159915", 8}, {"SZ", "300750", 6}, {"SZ", "002415", 6},
        {"SZ", "560001", 4}, {"SZ", "520001", 6}, {"SZ", "399001", 9}, {"sh", "600000", 9}, {"SH", "60000", 9},
    };
    for (const auto& [market, code, expected] : cases) {
        EXPECT_EQ(tolm::sim::instrumentClass(market, code), expected) << market << " " << code;
    }
}

// What is wrong with an instrument's market after a tick, or nothing: both sides at least ten
// gears deep, one tick apart, best bid below best ask, inside the limits, in whole lots, the best
// level's queue adding up to its volume; trades near the best price of their side, in lots.
std::string marketProblem(const Instrument& instrument, const tolm::sim::Quote& before, const tolm::sim::Quote& quote,
                          const std::vector<tolm::sim::Trade>& trades) {
    // The first failed check returns its reason as text. The caller compares it with an empty
    // string, so a failing test prints what was wrong.
    if (quote.status != 13) {
        return "status " + std::to_string(quote.status);
    }
    if (quote.high < quote.last || quote.last < quote.low) {
        return "last outside high and low";
    }
    // Volume is a running total, so it may stay equal on a tick without trades but must not fall.
    if (quote.volume < before.volume) {
        return "volume went down";
    }
    if (!onTick(quote.last, instrument.tick)) {
        return "last off the tick";
    }
    // An index has no book, so it has to leave here, before the checks below that read the front
    // of both sides. Its value may stray at most 10 percent from the close before.
    if (instrument.kind == InstrumentKind::Index) {
        if (!quote.bids.empty() || !quote.asks.empty() || std::abs(quote.last / instrument.preClose - 1) > 0.1) {
            return "an index with a book or far from its close";
        }
        return {};
    }
    // The sizes are checked before front() is called below, since front() on an empty side is
    // undefined.
    if (quote.bids.size() < 10 || quote.asks.size() < 10 || quote.bids.size() > 50 || quote.asks.size() > 50) {
        return "depth " + std::to_string(quote.bids.size()) + "/" + std::to_string(quote.asks.size());
    }
    if (quote.bids.front().price >= quote.asks.front().price) {
        return "crossed book";
    }
    for (const auto* side : {&quote.bids, &quote.asks}) {
        // Bids step down from the best price and asks step up. With a best bid of 10.00 and a tick
        // of 0.01, level 3 must be at 9.97.
        const double step = side == &quote.bids ? -instrument.tick : instrument.tick;
        for (std::size_t level = 0; level < side->size(); ++level) {
            const tolm::sim::BookLevel& gear = (*side)[level];
            // Each level is measured from the front of its side, not from its neighbour, so small
            // errors do not add up along the book.
            if (!onTick(gear.price, instrument.tick) ||
                std::abs(gear.price - (side->front().price + step * static_cast<double>(level))) > 1e-6) {
                return "level " + std::to_string(level) + " not one tick from the next";
            }
            if (gear.price < instrument.lowerLimit || gear.price > instrument.upperLimit) {
                return "level outside the limits";
            }
            // Each order holds at least one lot, so a level of 3 orders with a lot of 100 needs a
            // volume of 300 or more.
            if (gear.volume <= 0 || gear.volume % instrument.lot != 0 ||
                gear.volume < gear.orders * static_cast<std::int64_t>(instrument.lot)) {
                return "level volume " + std::to_string(gear.volume);
            }
        }
    }
    for (const auto& [queue, best] :
         {std::pair(&quote.bidQueue, &quote.bids.front()), std::pair(&quote.askQueue, &quote.asks.front())}) {
        std::int64_t queued = 0;
        for (const tolm::sim::QueuedOrder& order : *queue) {
            // An order that is not in whole lots adds a large negative number instead of its
            // volume, so the sum misses the level's volume and the check below fails without a
            // separate return.
            queued += order.volume % instrument.lot == 0 ? order.volume : -1'000'000'000;
        }
        if (queued != best->volume || static_cast<std::int32_t>(queue->size()) != best->orders) {
            return "the best queue does not add up to its level";
        }
    }
    for (const tolm::sim::Trade& trade : trades) {
        // A buy takes the ask of the book before the tick, or one a tick or two above it when
        // an earlier trade of the tick used that level up; a sell the bid likewise.
        const double distance = trade.atAsk() ? trade.price - before.asks.front().price
                                              : before.bids.front().price - trade.price;
        if (distance < -1e-9 || distance > 2 * instrument.tick + 1e-9) {
            return "a trade away from the best price of its side";
        }
        // The amount is plain price times volume, with no multiplier for bonds or repos.
        if (trade.volume <= 0 || trade.volume % instrument.lot != 0 ||
            std::abs(trade.amount - trade.price * static_cast<double>(trade.volume)) > 1e-6) {
            return "trade volume " + std::to_string(trade.volume);
        }
    }
    return {};
}

TEST(PriceModel, EveryTickLeavesAPlausibleMarket) {
    for (const std::uint64_t seed : {1u, 99u}) {
        Exchange exchange(seed, kStart);
        // Holds copies, not references, so the values of the previous tick survive the next
        // advance.
        std::vector<tolm::sim::Quote> before;
        for (std::size_t index = 0; index < Universe::kSize; ++index) {
            before.push_back(exchange.quote(index));
        }
        // 150 ticks of 500 ms are 75 seconds of market time for each seed.
        for (int tick = 1; tick <= 150; ++tick) {
            exchange.advance(kStart + tick * 500);
            for (std::size_t index = 0; index < Universe::kSize; ++index) {
                const tolm::sim::Quote& quote = exchange.quote(index);
                ASSERT_EQ(quote.timestamp, kStart + tick * 500);
                // ASSERT ends the test at the first bad market; otherwise one fault could be
                // reported again for the ticks that follow.
                ASSERT_EQ(marketProblem(exchange.instruments()[index], before[index], quote, exchange.trades(index)), "")
                    << exchange.instruments()[index].code << " seed " << seed << " tick " << tick;
                // Replaced only after the check, because trades are judged against the book they
                // met, not the one they left.
                before[index] = quote;
            }
        }
    }
}

TEST(Exchange, TheNextTradingDaySkipsTheWeekendAndClosesAtTheLastPrice) {
    Exchange exchange(1, 1704440000000);  // Friday 2024-01-05 at UTC+8
    // A trading day is kept as its midnight at UTC+8.
    EXPECT_EQ(tolm::sim::marketTimeText(exchange.tradingDay()), "2024-01-05 00:00:00");
    for (int tick = 1; tick <= 20; ++tick) {
        exchange.advance(1704440000000 + tick * 500);
    }
    // The price is copied out before the day changes, because the closing price is what the new
    // day must start from.
    const double last = exchange.quote(10).last;
    // The time given is only 100 seconds after the start and still on Friday, so Monday comes from
    // the exchange's own step to the next trading day and not from this clock.
    exchange.nextTradingDay(1704440100000);
    EXPECT_EQ(tolm::sim::marketTimeText(exchange.tradingDay()), "2024-01-08 00:00:00");
    EXPECT_EQ(exchange.instruments()[10].preClose, last);
    // The close is kept in both the instrument and its quote, and the two must agree; the count of
    // trades starts again from zero.
    EXPECT_EQ(exchange.quote(10).preClose, last);
    EXPECT_EQ(exchange.quote(10).tradeCount, 0);
}

TEST(Exchange, NoticesComeWithTheirTextsAndNewOnesEveryFortyTicks) {
    Exchange exchange(1, kStart);
    EXPECT_EQ(exchange.notices("SH").size(), 12u);
    // The notices present at the start do not count as new.
    EXPECT_EQ(exchange.newNotices("SH"), 0u);
    const tolm::sim::MarketNotice& first = exchange.notices("SZ").front();
    EXPECT_EQ(first.id, "SZ-000001");
    EXPECT_EQ(first.source, "深圳证券交易所");
    EXPECT_FALSE(first.headline.empty());
    EXPECT_FALSE(first.content.empty());
    for (int tick = 1; tick <= Exchange::kTicksPerNotice; ++tick) {
        // Time moves by 1 ms per call here instead of 500, which shows that notices are due by the
        // number of ticks and not by the time passed.
        exchange.advance(kStart + tick);
        EXPECT_EQ(exchange.newNotices("SH"), tick == Exchange::kTicksPerNotice ? 1u : 0u);
    }
    // Notices are kept oldest first, so the new one is at the back, stamped with the time of the
    // tick that brought it.
    EXPECT_EQ(exchange.notices("SH").back().timestamp, kStart + Exchange::kTicksPerNotice);
}

}  // namespace
