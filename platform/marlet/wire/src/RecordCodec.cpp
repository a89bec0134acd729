/*
 * Translates between pricor records and the protobuf Record message in both directions. toWire
 * picks the body by the record's dynamic type and calls the matching Out helper; fromWire picks by
 * the body that is set and calls the matching In helper, which builds a new object. The timestamp
 * sits on the Record itself, so the two entry points carry it and the helpers leave it alone. An
 * Out helper and its In partner must cover the same fields, or a value is lost on the way.
 */
#include "marlet/wire/RecordCodec.h"

#include "marlet_wire.pb.h"

#include <pricor/pricor.h>

#include <algorithm>
#include <array>

namespace marlet::wire {
namespace {

// Add appends, so the wire field must be empty beforehand. Writing five gears twice into one
// message would leave ten values, and copyIn would then keep the first, older five.
template <typename Value, std::size_t Size>
void copyOut(const std::array<Value, Size>& from, google::protobuf::RepeatedField<Value>* to) {
    to->Add(from.begin(), from.end());
}

// Copies the smaller of the two sizes. For ten gears, 12 values on the wire give 10 copies, while
// a single value fills gear 0 and leaves the other nine as the new record had them.
template <typename Value, std::size_t Size>
void copyIn(const google::protobuf::RepeatedField<Value>& from, std::array<Value, Size>& to) {
    std::copy_n(from.begin(), std::min<std::size_t>(Size, from.size()), to.begin());
}

// For lists of free length: the element count travels with the field, so an empty vector comes
// back empty.
template <typename Value>
void copyOut(const std::vector<Value>& from, google::protobuf::RepeatedField<Value>* to) {
    to->Add(from.begin(), from.end());
}

template <typename Value>
std::vector<Value> copyIn(const google::protobuf::RepeatedField<Value>& from) {
    // The braces pick the range constructor, since the field's iterators do not convert to the
    // numbers the vector holds.
    return {from.begin(), from.end()};
}

// The map is walked in ascending price, so 9.99 is sent before 10.0. A price with no volumes is
// still sent, as a queue with an empty list, which keeps its key.
void queuesOut(const std::map<double, std::vector<std::int32_t>>& from,
               google::protobuf::RepeatedPtrField<PriceQueue>* to) {
    for (const auto& [price, volumes] : from) {
        PriceQueue* queue = to->Add();
        queue->set_price(price);
        copyOut(volumes, queue->mutable_volumes());
    }
}

// A price listed twice keeps its first queue, as a map insert does.
std::map<double, std::vector<std::int32_t>> queuesIn(const google::protobuf::RepeatedPtrField<PriceQueue>& from) {
    std::map<double, std::vector<std::int32_t>> queues;
    for (const PriceQueue& queue : from) {
        // emplace does nothing when the key exists: 10.0 with {100} followed by 10.0 with {200}
        // leaves {100}. The order of the wire entries matters only between such duplicates.
        queues.emplace(queue.price(), copyIn(queue.volumes()));
    }
    return queues;
}

void allDataOut(const pricor::PricorAllData& in, AllData& out) {
    out.set_last_price(in.lastPrice);
    out.set_open_price(in.openPrice);
    out.set_high_price(in.highPrice);
    out.set_low_price(in.lowPrice);
    out.set_pre_close_price(in.preClosePrice);
    out.set_amount(in.amount);
    out.set_volume(in.volume);
    out.set_trading_status(in.tradingStatus);
    out.set_count(in.count);
    // Each array goes out whole, zeros included, because the position in the list is the only
    // thing that tells which gear a value belongs to.
    copyOut(in.askPrice, out.mutable_ask_price());
    copyOut(in.bidPrice, out.mutable_bid_price());
    copyOut(in.askVolume, out.mutable_ask_volume());
    copyOut(in.bidVolume, out.mutable_bid_volume());
}

std::shared_ptr<pricor::PricorBase> allDataIn(const AllData& in) {
    // A new object for every call, shared with nobody else, so fromWire can still set its
    // timestamp afterwards.
    auto out = std::make_shared<pricor::PricorAllData>();
    out->lastPrice = in.last_price();
    out->openPrice = in.open_price();
    out->highPrice = in.high_price();
    out->lowPrice = in.low_price();
    out->preClosePrice = in.pre_close_price();
    out->amount = in.amount();
    out->volume = in.volume();
    out->tradingStatus = in.trading_status();
    out->count = in.count();
    copyIn(in.ask_price(), out->askPrice);
    copyIn(in.bid_price(), out->bidPrice);
    copyIn(in.ask_volume(), out->askVolume);
    copyIn(in.bid_volume(), out->bidVolume);
    return out;
}

// Has the same field names as allDataOut but its own record and message types, so a field added to
// one of them has to be added to the other by hand.
void depthDataOut(const pricor::PricorDepthData& in, DepthData& out) {
    out.set_last_price(in.lastPrice);
    out.set_open_price(in.openPrice);
    out.set_high_price(in.highPrice);
    out.set_low_price(in.lowPrice);
    out.set_amount(in.amount);
    out.set_volume(in.volume);
    out.set_trading_status(in.tradingStatus);
    out.set_count(in.count);
    out.set_pre_close_price(in.preClosePrice);
    copyOut(in.askPrice, out.mutable_ask_price());
    copyOut(in.askVolume, out.mutable_ask_volume());
    copyOut(in.bidPrice, out.mutable_bid_price());
    copyOut(in.bidVolume, out.mutable_bid_volume());
}

std::shared_ptr<pricor::PricorBase> depthDataIn(const DepthData& in) {
    auto out = std::make_shared<pricor::PricorDepthData>();
    out->lastPrice = in.last_price();
    out->openPrice = in.open_price();
    out->highPrice = in.high_price();
    out->lowPrice = in.low_price();
    out->amount = in.amount();
    out->volume = in.volume();
    out->tradingStatus = in.trading_status();
    out->count = in.count();
    out->preClosePrice = in.pre_close_price();
    // The gear limit is deduced from the size of the target array, so no number has to be kept in
    // step here.
    copyIn(in.ask_price(), out->askPrice);
    copyIn(in.ask_volume(), out->askVolume);
    copyIn(in.bid_price(), out->bidPrice);
    copyIn(in.bid_volume(), out->bidVolume);
    return out;
}

// Unqualified QuoteAux is the wire message of this namespace, and pricor::QuoteAux is the record.
// Notice below is split the same way.
void quoteAuxOut(const pricor::QuoteAux& in, QuoteAux& out) {
    out.set_avg_bid_price(in.avgBidPrice);
    out.set_total_bid_volume(in.totalBidVolume);
    out.set_avg_ask_price(in.avgAskPrice);
    out.set_total_ask_volume(in.totalAskVolume);
}

// Four plain values: one absent from the wire reads as its protobuf default, with nothing to tell
// it from a value that was sent.
std::shared_ptr<pricor::PricorBase> quoteAuxIn(const QuoteAux& in) {
    auto out = std::make_shared<pricor::QuoteAux>();
    out->avgBidPrice = in.avg_bid_price();
    out->totalBidVolume = in.total_bid_volume();
    out->avgAskPrice = in.avg_ask_price();
    out->totalAskVolume = in.total_ask_volume();
    return out;
}

// The lists are written independently and their lengths are not compared. Three prices with one
// volume arrive as three and one, so a reader may not assume that an index valid in one list is
// valid in another.
void levelThousandOut(const pricor::LevelThousandData& in, LevelThousand& out) {
    copyOut(in.bidPrices, out.mutable_bid_prices());
    copyOut(in.bidVolumes, out.mutable_bid_volumes());
    copyOut(in.bidLevelCounts, out.mutable_bid_level_counts());
    queuesOut(in.bidQueues, out.mutable_bid_queues());
    copyOut(in.askPrices, out.mutable_ask_prices());
    copyOut(in.askVolumes, out.mutable_ask_volumes());
    copyOut(in.askLevelCounts, out.mutable_ask_level_counts());
    queuesOut(in.askQueues, out.mutable_ask_queues());
    out.set_last_price(in.lastPrice);
}

std::shared_ptr<pricor::PricorBase> levelThousandIn(const LevelThousand& in) {
    auto out = std::make_shared<pricor::LevelThousandData>();
    out->bidPrices = copyIn(in.bid_prices());
    out->bidVolumes = copyIn(in.bid_volumes());
    out->bidLevelCounts = copyIn(in.bid_level_counts());
    // Queues are keyed by price, not by position in bidPrices, so they need no matching order.
    out->bidQueues = queuesIn(in.bid_queues());
    out->askPrices = copyIn(in.ask_prices());
    out->askVolumes = copyIn(in.ask_volumes());
    out->askLevelCounts = copyIn(in.ask_level_counts());
    out->askQueues = queuesIn(in.ask_queues());
    out->lastPrice = in.last_price();
    return out;
}

// Numbers and codes pass through as they are, with no check of their range or meaning.
void transactionOut(const pricor::TransactionData& in, Transaction& out) {
    out.set_price(in.price);
    out.set_volume(in.volume);
    out.set_amount(in.amount);
    out.set_trade_code(in.tradeCode);
    out.set_first_order_no(in.firstOrderNo);
    out.set_second_order_no(in.secondOrderNo);
    out.set_kind(in.kind);
}

// Only the copied fields differ from the other In helpers; the base pointer it returns still owns
// a TransactionData, which dynamic_pointer_cast can recover.
std::shared_ptr<pricor::PricorBase> transactionIn(const Transaction& in) {
    auto out = std::make_shared<pricor::TransactionData>();
    out->price = in.price();
    out->volume = in.volume();
    out->amount = in.amount();
    out->tradeCode = in.trade_code();
    out->firstOrderNo = in.first_order_no();
    out->secondOrderNo = in.second_order_no();
    out->kind = in.kind();
    return out;
}

void levelOrderOut(const pricor::LevelOrderData& in, LevelOrder& out) {
    out.set_bid_price(in.bidPrice);
    copyOut(in.bidOrders, out.mutable_bid_orders());
    out.set_ask_price(in.askPrice);
    copyOut(in.askOrders, out.mutable_ask_orders());
    // The counts are copied, not worked out from the lists: 60 orders may travel with a count of
    // 61.
    out.set_bid_count(in.bidCount);
    out.set_ask_count(in.askCount);
}

std::shared_ptr<pricor::PricorBase> levelOrderIn(const LevelOrder& in) {
    auto out = std::make_shared<pricor::LevelOrderData>();
    out->bidPrice = in.bid_price();
    // Unlike the gear arrays, these lists have no fixed size, so nothing is cut off.
    out->bidOrders = copyIn(in.bid_orders());
    out->askPrice = in.ask_price();
    out->askOrders = copyIn(in.ask_orders());
    out->bidCount = in.bid_count();
    out->askCount = in.ask_count();
    return out;
}

// The text fields are copied unchanged, including those with only a number in their name, so that
// the record comes back complete.
void noticeOut(const pricor::Notice& in, Notice& out) {
    out.set_level(in.level);
    out.set_text1(in.text1);
    out.set_headline(in.headline);
    out.set_text3(in.text3);
    out.set_text4(in.text4);
    out.set_content(in.content);
}

std::shared_ptr<pricor::PricorBase> noticeIn(const Notice& in) {
    auto out = std::make_shared<pricor::Notice>();
    out->level = in.level();
    out->text1 = in.text1();
    out->headline = in.headline();
    out->text3 = in.text3();
    out->text4 = in.text4();
    out->content = in.content();
    return out;
}

}  // namespace

bool toWire(const pricor::PricorBase& record, Record& out) {
    // Written before the class is known, so after a false return out already holds this timestamp.
    out.set_timestamp(record.timestamp);
    // The first matching cast wins, so a class derived from one listed here is sent as that base
    // unless its own test comes earlier. The mutable call selects the body even when every value
    // is a default, which lets an all-zero record come back as its own class.
    if (const auto* all = dynamic_cast<const pricor::PricorAllData*>(&record)) {
        allDataOut(*all, *out.mutable_all_data());
    } else if (const auto* depth = dynamic_cast<const pricor::PricorDepthData*>(&record)) {
        depthDataOut(*depth, *out.mutable_depth_data());
    } else if (const auto* aux = dynamic_cast<const pricor::QuoteAux*>(&record)) {
        quoteAuxOut(*aux, *out.mutable_quote_aux());
    } else if (const auto* thousand = dynamic_cast<const pricor::LevelThousandData*>(&record)) {
        levelThousandOut(*thousand, *out.mutable_level_thousand());
    } else if (const auto* trade = dynamic_cast<const pricor::TransactionData*>(&record)) {
        transactionOut(*trade, *out.mutable_transaction());
    } else if (const auto* orders = dynamic_cast<const pricor::LevelOrderData*>(&record)) {
        levelOrderOut(*orders, *out.mutable_level_order());
    } else if (const auto* notice = dynamic_cast<const pricor::Notice*>(&record)) {
        noticeOut(*notice, *out.mutable_notice());
    } else {
        return false;
    }
    return true;
}

std::shared_ptr<pricor::PricorBase> fromWire(const Record& record) {
    std::shared_ptr<pricor::PricorBase> out;
    // With no default label, a compiler that checks enum switches can point out a body that has no
    // case.
    switch (record.body_case()) {
    case Record::kAllData: out = allDataIn(record.all_data()); break;
    case Record::kDepthData: out = depthDataIn(record.depth_data()); break;
    case Record::kQuoteAux: out = quoteAuxIn(record.quote_aux()); break;
    case Record::kLevelThousand: out = levelThousandIn(record.level_thousand()); break;
    case Record::kTransaction: out = transactionIn(record.transaction()); break;
    case Record::kLevelOrder: out = levelOrderIn(record.level_order()); break;
    case Record::kNotice: out = noticeIn(record.notice()); break;
    // Also reached when the bytes held a body unknown to this schema, as protobuf keeps that as an
    // unknown field.
    case Record::BODY_NOT_SET: return nullptr;
    }
    // Each case above either fills out or returns, so the pointer is set here. A new body needs
    // its own case for this to stay true.
    out->timestamp = record.timestamp();
    return out;
}

}  // namespace marlet::wire
