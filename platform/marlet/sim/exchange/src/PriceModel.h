#pragma once

#include "Random.h"
#include "marlet/sim/Instrument.h"
#include "marlet/sim/Quote.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tolm::sim::detail {

// The market of one instrument: a book of up to 50 levels a side, one tick apart, with the
// orders queued at the best levels, trades against the front of those queues, and the day's
// open, high, low, volume and amount. Prices stay on the tick and at least ten gears inside
// the limits; an index has only a price that wanders around its previous close.
class PriceModel {
public:
    static constexpr int kDepth = 50;
    static constexpr int kGears = 10;

    PriceModel(const Instrument& instrument, std::uint64_t seed, std::int64_t nowMs);

    // One tick at the given time: trades, then new and cancelled orders.
    void advance(std::int64_t nowMs);
    // A new trading day for the instrument's new previous close and limits.
    void startDay(const Instrument& instrument, std::int64_t nowMs);

    const Quote& quote() const;
    const std::vector<Trade>& trades() const { return m_trades; }

private:
    // A price level as the model keeps it; its price follows from its place in the side.
    struct Level {
        std::int64_t volume = 0;
        std::int32_t orders = 0;
    };
    // One side of the book; level i lies i ticks away from best, away from the other side.
    struct Side {
        std::int64_t best = 0;
        int away = 0;  // -1 for bids, +1 for asks
        std::deque<Level> levels;
        std::deque<QueuedOrder> queue;  // the orders of levels[0]
    };

    void setBand(const Instrument& instrument);
    void buildBook(std::int64_t bestBid);
    void openDay(std::int64_t nowMs);
    Level freshLevel();
    void fillQueue(Side& side);
    bool insideBand(std::int64_t ticks) const { return ticks >= m_lowTicks && ticks <= m_highTicks; }
    // How far the best price of a side may move away from the other side.
    bool mayRetreat(const Side& side) const;
    void trade(Side& resting, bool buyerStarts, std::int64_t nowMs);
    void exhaustBest(Side& side);
    void fillGap();
    void addOrder();
    void cancelOrder();
    void advanceIndex();
    std::int32_t newOrderId();

    Random m_random;
    bool m_isIndex;
    double m_tick;
    std::int64_t m_lot;
    std::int64_t m_preCloseTicks = 0;
    std::int64_t m_lowTicks = 0;
    std::int64_t m_highTicks = 0;
    Side m_bids;
    Side m_asks;
    std::int32_t m_nextOrderId = 1;
    std::int64_t m_timestamp = 0;
    std::int64_t m_lastTicks = 0;
    std::int64_t m_openTicks = 0;
    std::int64_t m_highestTicks = 0;
    std::int64_t m_lowestTicks = 0;
    std::int64_t m_volume = 0;
    double m_amount = 0;
    std::int32_t m_tradeCount = 0;
    double m_indexDeviation = 0;
    std::vector<Trade> m_trades;
    mutable Quote m_quote;
    mutable bool m_quoteStale = true;
};

}  // namespace tolm::sim::detail
