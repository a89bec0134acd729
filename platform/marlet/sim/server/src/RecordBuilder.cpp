/*
 * Turns the exchange's quotes, trades, notices and instruments into protobuf wire messages.
 * buildSnapshot chooses the body by data type and leaves the filling to a helper, while the other
 * builders copy fields straight across. The book helpers append to repeated fields, so the caller
 * must pass a record whose lists are still empty.
 */
#include "RecordBuilder.h"

#include "marlet_wire.pb.h"

#include <pricor/pricor.h>

#include <algorithm>

namespace tolm::sim::detail {
namespace {

// Caps the volumes listed for a side, not the count sent beside them: with 120 orders waiting, the
// count is 120 and 50 volumes follow.
constexpr std::size_t kQueueOrdersListed = 50;

// The gears of a side: prices and volumes of the best levels, zero beyond the book.
template <typename Prices, typename Volumes>
void gears(const std::vector<BookLevel>& levels, std::size_t count, Prices* prices, Volumes* volumes) {
    // Adds exactly count entries however deep the book is. Three levels with a count of 5 give
    // three prices and two zeros, and prices and volumes stay aligned by index.
    for (std::size_t index = 0; index < count; ++index) {
        const bool present = index < levels.size();
        prices->Add(present ? levels[index].price : 0.0);
        volumes->Add(present ? static_cast<std::int32_t>(levels[index].volume) : 0);
    }
}

// Five gears a side; an empty book still sends five zeros in each list.
void allData(const Instrument& instrument, const Quote& quote, marlet::wire::AllData& out) {
    out.set_last_price(quote.last);
    out.set_open_price(quote.open);
    out.set_high_price(quote.high);
    out.set_low_price(quote.low);
    out.set_pre_close_price(instrument.preClose);
    out.set_amount(quote.amount);
    out.set_volume(quote.volume);
    out.set_trading_status(quote.status);
    out.set_count(quote.tradeCount);
    gears(quote.asks, 5, out.mutable_ask_price(), out.mutable_ask_volume());
    gears(quote.bids, 5, out.mutable_bid_price(), out.mutable_bid_volume());
}

// Carries the same quote fields as allData, but with ten gears a side.
void depthData(const Instrument& instrument, const Quote& quote, marlet::wire::DepthData& out) {
    out.set_last_price(quote.last);
    out.set_open_price(quote.open);
    out.set_high_price(quote.high);
    out.set_low_price(quote.low);
    out.set_amount(quote.amount);
    out.set_volume(quote.volume);
    out.set_trading_status(quote.status);
    out.set_count(quote.tradeCount);
    out.set_pre_close_price(instrument.preClose);
    gears(quote.asks, 10, out.mutable_ask_price(), out.mutable_ask_volume());
    gears(quote.bids, 10, out.mutable_bid_price(), out.mutable_bid_volume());
}

// The average is weighted by volume: 100 at 10.00 and 300 at 10.04 give 4012 / 400 = 10.03. An
// empty side gives 0 for both results instead of dividing by zero.
void sideTotals(const std::vector<BookLevel>& levels, double& average, std::int64_t& total) {
    double value = 0;
    total = 0;
    for (const BookLevel& level : levels) {
        value += level.price * static_cast<double>(level.volume);
        total += level.volume;
    }
    average = total > 0 ? value / static_cast<double>(total) : 0;
}

void quoteAux(const Quote& quote, marlet::wire::QuoteAux& out) {
    double average = 0;
    std::int64_t total = 0;
    sideTotals(quote.bids, average, total);
    out.set_avg_bid_price(average);
    out.set_total_bid_volume(total);
    // sideTotals overwrites both results, so nothing of the bids carries over.
    sideTotals(quote.asks, average, total);
    out.set_avg_ask_price(average);
    out.set_total_ask_volume(total);
}

// Adds one queue holding the level's price and the volume of every order, without the cap that
// firstOrders applies.
template <typename Queue>
void queueOf(const BookLevel& level, const std::vector<QueuedOrder>& orders, Queue* queues) {
    marlet::wire::PriceQueue* queue = queues->Add();
    queue->set_price(level.price);
    for (const QueuedOrder& order : orders) {
        queue->add_volumes(static_cast<std::int32_t>(order.volume));
    }
}

// Sends every level of the quote. The price, volume and count lists of a side grow together, so
// one index means the same level in all three.
void levelThousand(const Quote& quote, marlet::wire::LevelThousand& out) {
    for (const BookLevel& level : quote.bids) {
        out.add_bid_prices(level.price);
        out.add_bid_volumes(static_cast<std::int32_t>(level.volume));
        out.add_bid_level_counts(level.orders);
    }
    for (const BookLevel& level : quote.asks) {
        out.add_ask_prices(level.price);
        out.add_ask_volumes(static_cast<std::int32_t>(level.volume));
        out.add_ask_level_counts(level.orders);
    }
    // Only the best level lists its orders. A side without levels sends no queue, and front() may
    // not be called on it.
    if (!quote.bids.empty()) {
        queueOf(quote.bids.front(), quote.bidQueue, out.mutable_bid_queues());
    }
    if (!quote.asks.empty()) {
        queueOf(quote.asks.front(), quote.askQueue, out.mutable_ask_queues());
    }
    out.set_last_price(quote.last);
}

// Takes volumes from the front of the queue; a queue shorter than the cap is sent whole.
template <typename Orders>
void firstOrders(const std::vector<QueuedOrder>& queue, Orders* out) {
    const std::size_t listed = std::min(queue.size(), kQueueOrdersListed);
    for (std::size_t index = 0; index < listed; ++index) {
        out->Add(static_cast<std::int32_t>(queue[index].volume));
    }
}

// A side without levels leaves its price, count and orders unset, which a protobuf reader sees as
// zero and an empty list.
void levelOrder(const Quote& quote, marlet::wire::LevelOrder& out) {
    if (!quote.bids.empty()) {
        out.set_bid_price(quote.bids.front().price);
        out.set_bid_count(static_cast<std::int32_t>(quote.bidQueue.size()));
        firstOrders(quote.bidQueue, out.mutable_bid_orders());
    }
    if (!quote.asks.empty()) {
        out.set_ask_price(quote.asks.front().price);
        out.set_ask_count(static_cast<std::int32_t>(quote.askQueue.size()));
        firstOrders(quote.askQueue, out.mutable_ask_orders());
    }
}

}  // namespace

// The order of the checks matters: the first two types are served for every kind, then an index is
// refused, and only then come the types that need a book. The timestamp is written before any
// check, so a false result leaves a record that has a time but no body.
bool buildSnapshot(std::int32_t type, const Instrument& instrument, const Quote& quote, marlet::wire::Record& out) {
    out.set_timestamp(quote.timestamp);
    if (type == pricor::kTypeAllData) {
        allData(instrument, quote, *out.mutable_all_data());
        return true;
    }
    if (type == pricor::kTypeDepthData) {
        depthData(instrument, quote, *out.mutable_depth_data());
        return true;
    }
    if (instrument.kind == InstrumentKind::Index) {
        return false;  // the other kinds describe a book
    }
    switch (type) {
    case pricor::kTypeQuoteAux: quoteAux(quote, *out.mutable_quote_aux()); return true;
    case pricor::kTypeLevelThousand: levelThousand(quote, *out.mutable_level_thousand()); return true;
    case pricor::kTypeLevelOrder: levelOrder(quote, *out.mutable_level_order()); return true;
    default: return false;
    }
}

// The buyer's order number goes into the first field and the seller's into the second; the wire
// names do not tell them apart.
void buildTrade(const Trade& trade, marlet::wire::Record& out) {
    out.set_timestamp(trade.timestamp);
    marlet::wire::Transaction& transaction = *out.mutable_transaction();
    transaction.set_price(trade.price);
    transaction.set_volume(trade.volume);
    transaction.set_amount(trade.amount);
    transaction.set_trade_code(trade.sequence);
    transaction.set_first_order_no(trade.buyOrder);
    transaction.set_second_order_no(trade.sellOrder);
}

// The numbered text fields get their meaning here: text1 is the id, text3 the source and text4 the
// time.
void buildNotice(const MarketNotice& notice, marlet::wire::Record& out) {
    out.set_timestamp(notice.timestamp);
    marlet::wire::Notice& text = *out.mutable_notice();
    text.set_level(notice.level);
    text.set_text1(notice.id);
    text.set_headline(notice.headline);
    text.set_text3(notice.source);
    text.set_text4(notice.time);
    text.set_content(notice.content);
}

// Class, tick, lot and previous close are not part of this message. The limits go out as
// setDayLimits left them, including kNoUpperLimit and kNoLowerLimit.
void buildInstrument(const Instrument& instrument, marlet::wire::Instrument& out) {
    out.set_market(instrument.market);
    out.set_code(instrument.code);
    out.set_name(instrument.name);
    out.set_upper_limit(instrument.upperLimit);
    out.set_lower_limit(instrument.lowerLimit);
    out.set_flags(instrument.flags);
}

}  // namespace tolm::sim::detail
