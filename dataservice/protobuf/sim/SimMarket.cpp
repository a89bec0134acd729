/*
 * Turns a simulated exchange into serialized protobuf replies and tick pushes. A request body goes
 * through a switch on its interface id, is parsed into that interface's message, and is answered
 * by a short-lived Answerer that only reads the exchange. Keys and filters become instrument
 * indexes, and those indexes become rows, infos or ticks. Prices change only through Advance, so
 * replies and pushes made between two calls of it show the same quotes. Unserved ids and
 * unparsable bodies come back as an error message, not as an exception.
 */
#include "dataservice/protobuf/sim/SimMarket.h"

#include "dataservice/protobuf/common.pb.h"
#include "dataservice/protobuf/market.pb.h"

#include <algorithm>
#include <set>

namespace norvane::tessel::comm::sim {

namespace {

namespace pb = norvane::server::protobuf;
using tolm::sim::Instrument;
using tolm::sim::Quote;

// How many book levels a row and a tick carry.
constexpr std::size_t kBookLevels = 5;

// The market goes out as the exchange code, the same pair Find looks up, so a client can send back
// a key it received and reach the same instrument.
void SetKey(const Instrument& instrument, pb::CommodityKey& key)
{
    key.set_type(pb::CT_STOCK);
    key.set_exchange_code(instrument.market);
    key.set_code(instrument.code);
}

// Decimals to show for the price step. The 1e-9 margin keeps a step stored a hair under 0.01 at 2
// decimals; a step of 0.001 gives 3.
int Precision(const Instrument& instrument)
{
    return instrument.tick >= 0.01 - 1e-9 ? 2 : 3;
}

// YYYYMMDD of the exchange's trading day.
int TradingDayNumber(const tolm::sim::Exchange& exchange)
{
    // Digits are cut at fixed positions: four from 0, two from 5 and two from 8, skipping one
    // separator after the year and one after the month. A change in that text format would break
    // the number or make stoi throw.
    const std::string text = tolm::sim::marketTimeText(exchange.tradingDay());
    return std::stoi(text.substr(0, 4)) * 10000 + std::stoi(text.substr(5, 2)) * 100 + std::stoi(text.substr(8, 2));
}

// The quote values that list rows and ticks name alike.
template <class Message>
void FillQuote(const Instrument& instrument, const Quote& quote, int tradingDay, Message& message)
{
    message.set_timestamp(quote.timestamp);
    message.set_trading_day(tradingDay);
    message.set_last_price(quote.last);
    // Bids and asks are bounded separately, as one side can hold fewer levels than the other: 3
    // bids and 7 asks give 3 and 5 entries. Prices and volumes are added in pairs, so the same
    // position in both lists is the same level.
    for (std::size_t level = 0; level < std::min(kBookLevels, quote.bids.size()); ++level) {
        message.add_bid_prices(quote.bids[level].price);
        message.add_bid_volumes(static_cast<std::int32_t>(quote.bids[level].volume));
    }
    for (std::size_t level = 0; level < std::min(kBookLevels, quote.asks.size()); ++level) {
        message.add_ask_prices(quote.asks[level].price);
        message.add_ask_volumes(static_cast<std::int32_t>(quote.asks[level].volume));
    }
    message.set_open_price(quote.open);
    message.set_highest_price(quote.high);
    message.set_lowest_price(quote.low);
    message.set_volume(quote.volume);
    message.set_total_volume(quote.volume);
    message.set_turnover(quote.amount);
    message.set_total_turnover(quote.amount);
    message.set_pre_close_price(quote.preClose);
    // Without limits both fields stay unset, so no made-up bound is sent.
    if (instrument.hasLimits()) {
        message.set_upper_limit_price(instrument.upperLimit);
        message.set_lower_limit_price(instrument.lowerLimit);
    }
    // Guards the division: before any volume has traded there is no average, and the field stays
    // unset.
    if (quote.volume > 0) {
        message.set_average_price(quote.amount / static_cast<double>(quote.volume));
    }
    // The previous close is the divisor, so it must be positive. With 10 as previous close and
    // 10.5 as last, the change is 0.5 and the percentage 5.
    if (quote.preClose > 0) {
        message.set_change(quote.last - quote.preClose);
        message.set_change_percent(100 * (quote.last - quote.preClose) / quote.preClose);
    }
}

// Keeps only the fields the request asked for; each list field's number is the number of the row
// field it names.
void KeepFields(const google::protobuf::RepeatedField<int>& fields, pb::CommodityListItem& row)
{
    // A set makes repeated numbers harmless. An empty request list clears every field of the row,
    // the key included.
    const std::set<int> wanted(fields.begin(), fields.end());
    const google::protobuf::Descriptor* descriptor = row.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        // The index i is the place in the descriptor, not the field number, so the comparison has
        // to go through number().
        const google::protobuf::FieldDescriptor* field = descriptor->field(i);
        if (wanted.count(field->number()) == 0) {
            row.GetReflection()->ClearField(&row, field);
        }
    }
}

// The window [start, end) of a list of the size; an end of 0 or less reaches the end.
std::pair<std::size_t, std::size_t> Window(std::int32_t start, std::int32_t end, std::size_t size)
{
    // Both ends are clamped to the size, and the last line keeps the end from falling before the
    // start. For size 10: (-3, 4) gives [0, 4), (4, 0) gives [4, 10), (8, 5) gives the empty [8,
    // 8), and (20, 0) gives the empty [10, 10).
    const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), size);
    const std::size_t last = end > 0 ? std::min<std::size_t>(static_cast<std::size_t>(end), size) : size;
    return {first, std::max(first, last)};
}

std::string ErrorReply(const std::string& text)
{
    pb::EmptyResponse reply;
    reply.mutable_response_info()->set_code(pb::RC_ERROR);
    reply.mutable_response_info()->set_message(text);
    return reply.SerializeAsString();
}

// The code must begin with the keyword, while the name may hold it anywhere; both compare bytes,
// so case counts. An empty keyword matches every instrument, which is why Search tests for it
// first.
bool Matches(const Instrument& instrument, const std::string& keyword)
{
    return instrument.code.starts_with(keyword) || instrument.name.find(keyword) != std::string::npos;
}

// Answers one kind of request from the exchange.
class Answerer {
public:
    // The trading day is worked out once here and then reused for every row and tick. An Answerer
    // is therefore made anew for each call, since one kept across an Advance could carry an old
    // day.
    explicit Answerer(const tolm::sim::Exchange& exchange) : exchange_(exchange), tradingDay_(TradingDayNumber(exchange)) {}

    // The index must be one of this exchange's, as Find and All give them.
    pb::CommodityListItem Row(std::size_t index) const
    {
        const Instrument& instrument = exchange_.instruments()[index];
        pb::CommodityListItem row;
        row.set_category(pb::MC_DOMESTIC_STOCK);
        SetKey(instrument, *row.mutable_key());
        row.set_display_code(instrument.code);
        row.set_name(instrument.name);
        row.set_precision(Precision(instrument));
        row.set_price_tick(instrument.tick);
        row.set_currency("CNY");
        row.set_lot_size(instrument.lot);
        const Quote& quote = exchange_.quote(index);
        FillQuote(instrument, quote, tradingDay_, row);
        // The best level is repeated in fields of its own beside the level lists; an empty side
        // leaves them unset.
        if (!quote.bids.empty()) {
            row.set_bid_price1(quote.bids[0].price);
            row.set_bid_volume1(static_cast<std::int32_t>(quote.bids[0].volume));
        }
        if (!quote.asks.empty()) {
            row.set_ask_price1(quote.asks[0].price);
            row.set_ask_volume1(static_cast<std::int32_t>(quote.asks[0].volume));
        }
        return row;
    }

    pb::CommodityTickData Tick(std::size_t index) const
    {
        const Instrument& instrument = exchange_.instruments()[index];
        pb::CommodityTickData tick;
        tick.set_category(pb::MC_DOMESTIC_STOCK);
        SetKey(instrument, *tick.mutable_key());
        FillQuote(instrument, exchange_.quote(index), tradingDay_, tick);
        return tick;
    }

    // Only stock-type keys can name an instrument; any other type is turned away before the
    // lookup.
    std::optional<std::size_t> Find(const pb::CommodityKey& key) const
    {
        if (key.type() != pb::CT_STOCK) {
            return std::nullopt;
        }
        return exchange_.indexOf(key.exchange_code(), key.code());
    }

    // Keeps the order and the repeats of the keys and drops unknown ones, so the result can be
    // shorter than the request and positions in the two need not agree.
    std::vector<std::size_t> Found(const google::protobuf::RepeatedPtrField<pb::CommodityKey>& keys) const
    {
        std::vector<std::size_t> found;
        for (const pb::CommodityKey& key : keys) {
            if (const std::optional<std::size_t> index = Find(key)) {
                found.push_back(*index);
            }
        }
        return found;
    }

    std::string Info(const pb::GetCommodityInfoRequest& request) const
    {
        pb::GetCommodityInfoResponse reply;
        reply.set_category(request.category());
        reply.set_timestamp(request.timestamp());
        std::vector<std::size_t> indexes = Found(request.keys());
        // Tests the request's keys, not the indexes found: no keys means all instruments, but keys
        // that are all unknown give an empty reply.
        if (request.keys().empty()) {
            indexes = All();
        }
        for (const std::size_t index : indexes) {
            const Instrument& instrument = exchange_.instruments()[index];
            pb::CommodityInfo* info = reply.add_infos();
            SetKey(instrument, *info->mutable_key());
            info->set_display_code(instrument.code);
            info->set_name(instrument.name);
            info->set_precision(Precision(instrument));
            info->set_price_tick(instrument.tick);
            info->set_currency("CNY");
            info->set_lot_size(instrument.lot);
        }
        return reply.SerializeAsString();
    }

    // An instrument must pass the key, exchange and keyword filters together, while one hit within
    // a filter is enough. A filter left empty lets everything through. Rows keep the exchange's
    // instrument order; the sort settings are only echoed.
    std::string List(const pb::GetCommodityListRequest& request) const
    {
        std::vector<std::size_t> indexes;
        const std::set<std::string> exchanges(request.exchange_codes().begin(), request.exchange_codes().end());
        const std::vector<std::size_t> keyed = Found(request.keys());
        // Any category other than these two yields an empty list, not an error.
        const bool stocks = request.category() == pb::MC_UNKNOWN || request.category() == pb::MC_DOMESTIC_STOCK;
        for (const std::size_t index : stocks ? All() : std::vector<std::size_t>()) {
            const Instrument& instrument = exchange_.instruments()[index];
            // Looks at the request's keys, so a request naming only unknown keys matches nothing
            // instead of everything.
            const bool keyMatches = request.keys().empty() || std::find(keyed.begin(), keyed.end(), index) != keyed.end();
            const bool exchangeMatches = exchanges.empty() || exchanges.count(instrument.market) > 0;
            const bool keywordMatches =
                request.keywords().empty() || std::any_of(request.keywords().begin(), request.keywords().end(),
                                                          [&](const std::string& keyword) { return Matches(instrument, keyword); });
            if (keyMatches && exchangeMatches && keywordMatches) {
                indexes.push_back(index);
            }
        }
        pb::GetCommodityListResponse reply;
        reply.set_category(request.category());
        *reply.mutable_fields() = request.fields();
        reply.set_sort_by(request.sort_by());
        reply.set_sort_direction(request.sort_direction());
        // The reply reports the window after clamping, which can differ from the one requested.
        const auto [first, last] = Window(request.start_pos(), request.end_pos(), indexes.size());
        reply.set_start_pos(static_cast<std::int32_t>(first));
        reply.set_end_pos(static_cast<std::int32_t>(last));
        // Counts the matches before the window is cut: 30 matches with a window of [0, 10) give 10
        // rows and a total of 30.
        if (request.return_total_count()) {
            reply.set_total_count(static_cast<std::int32_t>(indexes.size()));
        }
        for (std::size_t at = first; at < last; ++at) {
            *reply.add_items() = Row(indexes[at]);
            // Trims the row just added, which is the last item of the reply.
            KeepFields(request.fields(), *reply.mutable_items()->rbegin());
        }
        return reply.SerializeAsString();
    }

    std::string Search(const pb::SearchCommodityRequest& request) const
    {
        pb::SearchCommodityResponse reply;
        std::int32_t skipped = 0;
        for (const std::size_t index : All()) {
            const Instrument& instrument = exchange_.instruments()[index];
            if (request.keyword().empty() || !Matches(instrument, request.keyword())) {
                continue;
            }
            // Counts matches, not instruments. With a start of 2 the first two matches compare 0
            // and 1 and are passed over, and the third compares 2 and is kept. A start of 0 or
            // less skips none.
            if (skipped++ < request.start_pos()) {
                continue;
            }
            // A count of 0 or less sets no cap.
            if (request.count() > 0 && reply.items_size() >= request.count()) {
                break;
            }
            pb::SearchCommodityData* item = reply.add_items();
            SetKey(instrument, *item->mutable_key());
            item->set_display_code(instrument.code);
            item->set_name(instrument.name);
        }
        return reply.SerializeAsString();
    }

    // Rows follow the order of the request's keys, and a key given twice gives two rows.
    std::string Custom(const pb::GetCustomCommodityListRequest& request) const
    {
        const std::vector<std::size_t> indexes = Found(request.keys());
        pb::GetCustomCommodityListResponse reply;
        *reply.mutable_fields() = request.fields();
        reply.set_sort_by(request.sort_by());
        reply.set_sort_direction(request.sort_direction());
        // The window runs over the keys that were found: five keys with one unknown make a list of
        // 4, and the unknown key takes up no position.
        const auto [first, last] = Window(request.start_pos(), request.end_pos(), indexes.size());
        reply.set_start_pos(static_cast<std::int32_t>(first));
        reply.set_end_pos(static_cast<std::int32_t>(last));
        for (std::size_t at = first; at < last; ++at) {
            *reply.add_items() = Row(indexes[at]);
            KeepFields(request.fields(), *reply.mutable_items()->rbegin());
        }
        return reply.SerializeAsString();
    }

private:
    std::vector<std::size_t> All() const
    {
        std::vector<std::size_t> all(exchange_.instruments().size());
        for (std::size_t index = 0; index < all.size(); ++index) {
            all[index] = index;
        }
        return all;
    }

    // Borrowed, so the exchange must outlive the Answerer.
    const tolm::sim::Exchange& exchange_;
    int tradingDay_;
};

// Request can't be deduced from the arguments, so callers name it. The answer callback runs only
// on a message that parsed.
template <class Request, class Answer>
std::string AnswerParsed(std::int32_t interfaceId, const std::string& body, Answer answer)
{
    Request request;
    if (!request.ParseFromString(body)) {
        return ErrorReply("the request of interface " + std::to_string(interfaceId) + " does not parse");
    }
    return answer(request);
}

}  // namespace

SimMarket::SimMarket(std::uint64_t seed, std::int64_t nowMs)
    : exchange_(seed, nowMs)
{
}

void SimMarket::Advance(std::int64_t nowMs)
{
    exchange_.advance(nowMs);
}

std::string SimMarket::Answer(std::int32_t interfaceId, const std::string& body) const
{
    // Built per call, so the trading day matches the exchange as it stands now.
    const Answerer answerer(exchange_);
    switch (interfaceId) {
    case pb::MI_GET_COMMODITY_INFO:
        return AnswerParsed<pb::GetCommodityInfoRequest>(interfaceId, body, [&](const auto& request) { return answerer.Info(request); });
    case pb::MI_GET_COMMODITY_LIST:
        return AnswerParsed<pb::GetCommodityListRequest>(interfaceId, body, [&](const auto& request) { return answerer.List(request); });
    case pb::MI_SEARCH_COMMODITY:
        return AnswerParsed<pb::SearchCommodityRequest>(interfaceId, body, [&](const auto& request) { return answerer.Search(request); });
    case pb::MI_GET_CUSTOM_COMMODITY_LIST:
        return AnswerParsed<pb::GetCustomCommodityListRequest>(interfaceId, body,
                                                               [&](const auto& request) { return answerer.Custom(request); });
    default:
        return ErrorReply("the simulated market server does not serve interface " + std::to_string(interfaceId));
    }
}

// Applies the same type rule as Answerer::Find to loose key parts, so a subscription and a request
// resolve a key alike. The index returned is what Push takes.
std::optional<std::size_t> SimMarket::IndexOf(std::int32_t type, const std::string& exchange, const std::string& code) const
{
    if (type != pb::CT_STOCK) {
        return std::nullopt;
    }
    return exchange_.indexOf(exchange, code);
}

// Indexes must come from IndexOf or lie within the instrument list. A repeated index gives a
// repeated tick, and an empty list serializes to a push without ticks.
std::string SimMarket::Push(const std::vector<std::size_t>& instruments) const
{
    const Answerer answerer(exchange_);
    pb::PushTickData push;
    for (const std::size_t index : instruments) {
        *push.add_ticks() = answerer.Tick(index);
    }
    return push.SerializeAsString();
}

}  // namespace norvane::tessel::comm::sim
