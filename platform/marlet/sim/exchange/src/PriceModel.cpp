/*
 * Simulates one instrument's market in whole ticks and lots, and turns it into prices when a quote
 * is asked for. A day starts by setting the band, building a book around the previous close and
 * booking an opening trade. Each tick then trades against the best orders, may narrow the spread,
 * and adds and cancels orders; an index skips the book and moves a deviation instead. The queue of
 * a side must match its front level in order count and volume, and changes to that level keep both
 * in step. One random sequence feeds it all, so a changed order of draws changes the prices of a
 * seed.
 */
#include "PriceModel.h"

#include <algorithm>
#include <cmath>

namespace tolm::sim::detail {
namespace {

constexpr std::int32_t kMaxOrdersAtLevel = 120;
constexpr std::int32_t kOrderIdLimit = 2'000'000'000;

}  // namespace

PriceModel::PriceModel(const Instrument& instrument, std::uint64_t seed, std::int64_t nowMs)
    : m_random(seed),
      m_isIndex(instrument.kind == InstrumentKind::Index),
      m_tick(instrument.tick),
      m_lot(instrument.lot) {
    // Set before startDay, which lays out the levels with these directions.
    m_bids.away = -1;
    m_asks.away = 1;
    startDay(instrument, nowMs);
}

void PriceModel::startDay(const Instrument& instrument, std::int64_t nowMs) {
    m_preCloseTicks = toTicks(instrument.preClose, m_tick);
    setBand(instrument);
    m_nextOrderId = 1;
    m_tradeCount = 0;
    m_trades.clear();
    if (m_isIndex) {
        m_indexDeviation = m_random.uniform(-0.005, 0.005);
        m_lastTicks = toTicks(instrument.preClose * (1 + m_indexDeviation), m_tick);
    } else {
        const std::int64_t start = toTicks(instrument.preClose * (1 + m_random.uniform(-0.01, 0.01)), m_tick);
        // Leaves room for ten levels on each side. With a band of 900 to 1100 ticks the best bid
        // lies from 909 to 1090, and the best ask one tick above it. The band must span at least
        // 19 ticks, as std::clamp needs its bounds in order.
        buildBook(std::clamp(start, m_lowTicks + kGears - 1, m_highTicks - kGears));
        m_lastTicks = m_random.chance(0.5) ? m_bids.best : m_asks.best;
    }
    openDay(nowMs);
}

// Instruments without limits still trade inside a band of 30 % around their previous close.
void PriceModel::setBand(const Instrument& instrument) {
    if (instrument.hasLimits()) {
        m_lowTicks = toTicks(instrument.lowerLimit, m_tick);
        m_highTicks = toTicks(instrument.upperLimit, m_tick);
    } else {
        // The floor of ten ticks keeps the prices of very cheap instruments above zero.
        m_lowTicks = std::max<std::int64_t>(kGears, toTicks(instrument.preClose * 0.7, m_tick));
        m_highTicks = toTicks(instrument.preClose * 1.3, m_tick);
    }
}

void PriceModel::buildBook(std::int64_t bestBid) {
    m_bids.best = bestBid;
    m_asks.best = bestBid + 1;
    for (Side* side : {&m_bids, &m_asks}) {
        side->levels.clear();
        // Near the edge of the band a side gets fewer than 50 levels.
        for (int level = 0; level < kDepth && insideBand(side->best + side->away * level); ++level) {
            side->levels.push_back(freshLevel());
        }
        fillQueue(*side);
    }
}

// The day opens with one trade at the last price, as an opening auction would.
void PriceModel::openDay(std::int64_t nowMs) {
    m_timestamp = nowMs;
    m_openTicks = m_highestTicks = m_lowestTicks = m_lastTicks;
    // The opening volume enters the day's totals, but neither the trade list nor the trade count.
    m_volume = m_isIndex ? m_random.between(1'000'000, 5'000'000) * 100 : m_lot * m_random.between(50, 500);
    m_amount = static_cast<double>(m_volume) * fromTicks(m_lastTicks, m_tick);
    m_quoteStale = true;
}

PriceModel::Level PriceModel::freshLevel() {
    Level level;
    level.orders = static_cast<std::int32_t>(m_random.between(1, 60));
    // At least one lot per order, which fillQueue relies on: 3 orders share 3 to 60 lots.
    level.volume = m_lot * m_random.between(level.orders, level.orders * 20LL);
    return level;
}

// Splits the best level's volume into its orders, each a whole number of lots.
void PriceModel::fillQueue(Side& side) {
    side.queue.clear();
    if (side.levels.empty()) {
        return;
    }
    Level& level = side.levels.front();
    // One lot is set aside for each order and the rest is shared out. Take 1000 shares in 3 orders
    // with a lot of 100: 7 lots are spare. The first order draws from 0 to 4, say 3; the second
    // again from 0 to 4, say 1; the last takes the remaining 3. The orders hold 400, 200 and 400
    // shares, so the sum is exact.
    std::int64_t spareLots = level.volume / m_lot - level.orders;
    for (std::int32_t order = 0; order < level.orders; ++order) {
        const std::int64_t left = level.orders - order;
        const std::int64_t extra =
            left == 1 ? spareLots : std::min<std::int64_t>(spareLots, m_random.between(0, 2 * spareLots / left));
        spareLots -= extra;
        side.queue.push_back({newOrderId(), m_lot * (1 + extra)});
    }
}

// Numbers rise with age, and Trade::atAsk tells the starting side by them. They may restart only
// when no older order is left in the book.
std::int32_t PriceModel::newOrderId() { return m_nextOrderId++; }

void PriceModel::advance(std::int64_t nowMs) {
    m_timestamp = nowMs;
    m_trades.clear();
    m_quoteStale = true;
    if (m_isIndex) {
        advanceIndex();
        return;
    }
    if (m_nextOrderId >= kOrderIdLimit) {
        // Numbers restart with a fresh book, so that resting orders stay older than new ones; a
        // tick uses far fewer numbers than the room left above the limit.
        m_nextOrderId = 1;
        buildBook(m_bids.best);
    }
    // Buyers grow fewer the further the price has risen, so prices wander around the close.
    const double deviation = static_cast<double>(m_bids.best - m_preCloseTicks) / static_cast<double>(m_preCloseTicks);
    // At 5 % above the close a trade is a buy with a chance of 0.35. From about 8.3 % on, the
    // chance stays at 0.25.
    const double buyShare = std::clamp(0.5 - 3 * deviation, 0.25, 0.75);
    const double draw = m_random.unit();
    // No trade in 40 % of ticks, one in 30 %, two in 20 % and three in 10 %.
    const int tradeCount = draw < 0.4 ? 0 : draw < 0.7 ? 1 : draw < 0.9 ? 2 : 3;
    for (int count = 0; count < tradeCount; ++count) {
        const bool buy = m_random.chance(buyShare);
        trade(buy ? m_asks : m_bids, buy, nowMs);
    }
    fillGap();
    addOrder();
    addOrder();
    cancelOrder();
}

// Trades against the oldest order at the best price and for no more than its volume, so a trade
// never spans two orders. The starter gets the newest number and leaves nothing in the book. The
// queue must not be empty, which exhaustBest ensures by refilling it.
void PriceModel::trade(Side& resting, bool buyerStarts, std::int64_t nowMs) {
    QueuedOrder& front = resting.queue.front();
    const std::int64_t volume = std::min(front.volume, m_lot * m_random.between(1, 30));
    const std::int32_t starter = newOrderId();
    Trade trade;
    trade.timestamp = nowMs;
    trade.price = fromTicks(resting.best, m_tick);
    trade.volume = volume;
    trade.amount = trade.price * static_cast<double>(volume);
    trade.sequence = ++m_tradeCount;
    trade.buyOrder = buyerStarts ? starter : front.id;
    trade.sellOrder = buyerStarts ? front.id : starter;
    m_trades.push_back(trade);

    m_lastTicks = resting.best;
    m_highestTicks = std::max(m_highestTicks, m_lastTicks);
    m_lowestTicks = std::min(m_lowestTicks, m_lastTicks);
    m_volume += volume;
    m_amount += trade.amount;

    front.volume -= volume;
    resting.levels.front().volume -= volume;
    // After the pop, front refers to a removed order and must not be used.
    if (front.volume == 0) {
        resting.queue.pop_front();
        --resting.levels.front().orders;
    }
    if (resting.queue.empty()) {
        exhaustBest(resting);
    }
}

// With an upper limit of 1100 ticks the best ask may rise to 1091, which leaves the ten prices
// 1091 to 1100.
bool PriceModel::mayRetreat(const Side& side) const {
    const std::int64_t next = side.best + side.away;
    return side.away > 0 ? next <= m_highTicks - (kGears - 1) : next >= m_lowTicks + (kGears - 1);
}

// The best level is used up: the side's best price moves one tick away, or, at the edge of the
// band, fresh orders come in at the same price.
void PriceModel::exhaustBest(Side& side) {
    if (mayRetreat(side)) {
        side.levels.pop_front();
        side.best += side.away;
        // The first free price behind the side. Asks from 1000 to 1049 lose 1000, and the new
        // level goes to 1050.
        const std::int64_t farthest = side.best + side.away * static_cast<std::int64_t>(side.levels.size());
        if (side.levels.size() < kDepth && insideBand(farthest)) {
            side.levels.push_back(freshLevel());
        }
    } else {
        side.levels.front() = freshLevel();
    }
    // The new front level had only totals until now; its orders get their numbers here.
    fillQueue(side);
}

// A spread wider than one tick draws a new best level into the gap from one side.
void PriceModel::fillGap() {
    if (m_asks.best - m_bids.best <= 1 || !m_random.chance(0.5)) {
        return;
    }
    Side& side = m_random.chance(0.5) ? m_bids : m_asks;
    // Moves one tick toward the other side. The spread was at least two ticks, so the sides cannot
    // meet.
    side.best -= side.away;
    side.levels.push_front(freshLevel());
    if (side.levels.size() > kDepth) {
        side.levels.pop_back();
    }
    // Replaces the queue, as the former best level now lies behind and keeps only its totals.
    fillQueue(side);
}

void PriceModel::addOrder() {
    Side& side = m_random.chance(0.5) ? m_bids : m_asks;
    const std::size_t index = std::min<std::size_t>(side.levels.size() - 1, m_random.below(kGears));
    Level& level = side.levels[index];
    if (level.orders >= kMaxOrdersAtLevel) {
        return;
    }
    const std::int64_t volume = m_lot * m_random.between(1, 20);
    level.volume += volume;
    ++level.orders;
    // Levels behind the best have no queue. At the best level the new order goes to the back,
    // which keeps the oldest first.
    if (index == 0) {
        side.queue.push_back({newOrderId(), volume});
    }
}

// A cancel takes away part of a level behind the best, never below one lot per order.
void PriceModel::cancelOrder() {
    Side& side = m_random.chance(0.5) ? m_bids : m_asks;
    if (side.levels.size() < 2) {
        return;
    }
    // Starts at level 1, so a cancel never touches the queued orders of the best level.
    Level& level = side.levels[1 + m_random.below(side.levels.size() - 1)];
    if (level.orders > 1 && m_random.chance(0.5)) {
        --level.orders;
    }
    // Counted after an order may have left, as that frees its lot. With 4 lots in 4 orders nothing
    // is spare, but once one order goes, one lot can go too.
    const std::int64_t spareLots = level.volume / m_lot - level.orders;
    if (spareLots > 0) {
        level.volume -= m_lot * m_random.between(1, spareLots);
    }
}

void PriceModel::advanceIndex() {
    // Each step adds at most 0.06 % and takes back 2 % of the deviation. At 3 % the two balance,
    // so the index never strays further from its previous close.
    m_indexDeviation += m_random.uniform(-0.0006, 0.0006) - 0.02 * m_indexDeviation;
    m_lastTicks = toTicks(fromTicks(m_preCloseTicks, m_tick) * (1 + m_indexDeviation), m_tick);
    m_highestTicks = std::max(m_highestTicks, m_lastTicks);
    m_lowestTicks = std::min(m_lowestTicks, m_lastTicks);
    const std::int64_t volume = m_random.between(10'000, 100'000) * 100;
    m_volume += volume;
    // The amount uses a share price drawn from 8 to 16, not the index value.
    m_amount += static_cast<double>(volume) * m_random.uniform(8.0, 16.0);
}

// Builds the quote on the first call after a change and returns the stored one until the next. The
// reference stays the same, so its contents change with a later call; copy the quote to keep it.
// The call writes to members although it is const, so it must not run in two threads at once.
const Quote& PriceModel::quote() const {
    if (!m_quoteStale) {
        return m_quote;
    }
    m_quote.timestamp = m_timestamp;
    m_quote.status = Quote::kInSession;
    m_quote.last = fromTicks(m_lastTicks, m_tick);
    m_quote.open = fromTicks(m_openTicks, m_tick);
    m_quote.high = fromTicks(m_highestTicks, m_tick);
    m_quote.low = fromTicks(m_lowestTicks, m_tick);
    m_quote.preClose = fromTicks(m_preCloseTicks, m_tick);
    m_quote.volume = m_volume;
    m_quote.amount = m_amount;
    m_quote.tradeCount = m_tradeCount;
    auto copySide = [&](const Side& side, std::vector<BookLevel>& levels, std::vector<QueuedOrder>& queue) {
        levels.clear();
        for (std::size_t index = 0; index < side.levels.size(); ++index) {
            const std::int64_t ticks = side.best + side.away * static_cast<std::int64_t>(index);
            levels.push_back({fromTicks(ticks, m_tick), side.levels[index].volume, side.levels[index].orders});
        }
        queue.assign(side.queue.begin(), side.queue.end());
    };
    copySide(m_bids, m_quote.bids, m_quote.bidQueue);
    copySide(m_asks, m_quote.asks, m_quote.askQueue);
    m_quoteStale = false;
    return m_quote;
}

}  // namespace tolm::sim::detail
