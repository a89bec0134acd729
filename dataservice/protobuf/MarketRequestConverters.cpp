/*
 * Translates market data between the data service's own records and protobuf messages, in both
 * directions. The ToProtobufRequest overloads fill a message from a request, with small helpers
 * for keys, numbers and wide texts in repeated fields. The ConvertResponse overloads go the other
 * way: a series reply starts with ConvertSeriesHead, whose result tells the candle, minute and
 * trade converters which type-dependent fields to copy. Nothing is kept between calls. The helpers
 * append without clearing, so the target should come in empty if it is to hold a single exchange.
 */
#include "dataservice/protobuf/MarketRequestConverters.h"

#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/detail/FieldCopy.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdint>
#include <string>

namespace norvane::tessel::comm {

namespace pb = norvane::server::protobuf;
namespace ds = dataservice;

namespace {

using detail::Assign;

// Add() appends a message owned by the repeated field and ToProtobufKey fills it in place, so no
// key message is copied. Empty keys leave the field as it was.
template <class Keys>
void AddKeys(const Keys& keys, google::protobuf::RepeatedPtrField<pb::CommodityKey>& target)
{
    for (const ds::CommodityKey& key : keys) {
        ToProtobufKey(key, *target.Add());
    }
}

// Target is deduced from the field. The explicit cast lets scoped enumerators through as well as
// plain numbers, since they do not convert to a number by themselves.
template <class Values, class Target>
void AddNumbers(const Values& values, google::protobuf::RepeatedField<Target>& target)
{
    for (const auto value : values) {
        target.Add(static_cast<Target>(value));
    }
}

template <class Texts>
void AddTexts(const Texts& texts, google::protobuf::RepeatedPtrField<std::string>& target)
{
    for (const std::wstring& text : texts) {
        target.Add(Utility::ConvertString(text));
    }
}

// Every list request asks for the key column first.
void AddListFields(const std::set<std::int16_t>& fields, google::protobuf::RepeatedField<int>& target)
{
    // A std::set yields its numbers in ascending order, whatever order they were inserted in: 7
    // and then 3 are sent as CLF_KEY, 3, 7.
    target.Add(pb::CLF_KEY);
    AddNumbers(fields, target);
}

// Which of the type-dependent values of candles, minutes and trades an instrument type carries.
enum class TypeValues { Stock, Future, Option, None };

// A type without a case falls to None and its records then carry just the common fields, so a new
// type with values of its own needs a case here first.
TypeValues TypeValuesOf(const ds::CommodityKey& key)
{
    switch (key.type) {
    case ds::CommodityType::Stock:
        return TypeValues::Stock;
    case ds::CommodityType::Future:
    case ds::CommodityType::Spot:
        return TypeValues::Future;
    case ds::CommodityType::Option:
        return TypeValues::Option;
    default:
        return TypeValues::None;
    }
}

// The rows of both list replies.
template <class Reply, class Response>
void ConvertListRows(const Reply& reply, Response& response)
{
    for (const int field : reply.fields()) {
        response.fields.insert(static_cast<std::int16_t>(field));
    }
    COPY_FIELD(response, reply, sort_by);
    COPY_FIELD(response, reply, sort_direction);
    COPY_FIELD(response, reply, start_pos);
    COPY_FIELD(response, reply, end_pos);
    for (const pb::CommodityListItem& item : reply.items()) {
        // A null result means that the item gave no row. It is skipped, so response.items can be
        // shorter than reply.items() and positions in the two need not match.
        if (std::shared_ptr<ds::CommoditySnapshot> row = ConvertCommodityListItem(item)) {
            response.items.push_back(std::move(row));
        }
    }
}

// The instrument and time range every series reply begins with; the values its items take by the
// instrument's type.
template <class Reply, class Response>
TypeValues ConvertSeriesHead(const Reply& reply, Response& response)
{
    // The key has to be converted first, because TypeValuesOf reads the type from response.key and
    // not from the message.
    ConvertCommodityKey(reply.key(), response.key);
    COPY_FIELD(response, reply, begin_timestamp);
    COPY_FIELD(response, reply, end_timestamp);
    return TypeValuesOf(response.key);
}

// One record per element, in reply order.
template <class Elements, class Items, class Convert>
void AppendItems(const Elements& elements, Items& items, Convert convert)
{
    for (const auto& element : elements) {
        items.push_back(convert(element));
    }
}

ds::CandleData ConvertCandle(const pb::CommodityCandleData& candle, TypeValues values)
{
    ds::CandleData item;
    COPY_FIELD(item, candle, timestamp);
    COPY_FIELD(item, candle, display_timestamp);
    COPY_FIELD(item, candle, trading_day);
    COPY_FIELD(item, candle, open);
    COPY_FIELD(item, candle, high);
    COPY_FIELD(item, candle, low);
    COPY_FIELD(item, candle, close);
    COPY_FIELD(item, candle, volume);
    COPY_FIELD(item, candle, total_volume);
    COPY_FIELD(item, candle, turnover);
    COPY_FIELD(item, candle, total_turnover);
    // At most one of values.stock and values.future is written per candle, so a reader has to know
    // the instrument type before picking a group. Options have no group of their own and use the
    // future one.
    switch (values) {
    case TypeValues::Stock:
        COPY_FIELD(item.values.stock, candle, turnover_rate);
        COPY_FIELD(item.values.stock, candle, after_hours_total_volume);
        COPY_FIELD(item.values.stock, candle, after_hours_total_turnover);
        break;
    case TypeValues::Future:
    case TypeValues::Option:
        COPY_FIELD(item.values.future, candle, open_interest);
        COPY_FIELD(item.values.future, candle, total_open_interest);
        break;
    case TypeValues::None:
        break;
    }
    return item;
}

ds::MinuteData ConvertMinute(const pb::CommodityMinuteData& minute, TypeValues values)
{
    ds::MinuteData item;
    COPY_FIELD(item, minute, timestamp);
    COPY_FIELD(item, minute, display_timestamp);
    COPY_FIELD(item, minute, trading_day);
    COPY_FIELD(item, minute, price);
    COPY_FIELD(item, minute, average_price);
    COPY_FIELD(item, minute, volume);
    COPY_FIELD(item, minute, total_volume);
    COPY_FIELD(item, minute, change);
    COPY_FIELD(item, minute, change_percent);
    COPY_FIELD(item, minute, pre_close_price);
    switch (values) {
    case TypeValues::Stock:
        COPY_FIELD(item.values.stock, minute, red_green_bar);
        break;
    // Implied volatility is copied for options only, but it is kept in the future group. The
    // fallthrough then adds the future values, so an option minute gets four values here and a
    // future minute three; the order of these two cases matters.
    case TypeValues::Option:
        COPY_FIELD(item.values.future, minute, implied_volatility);
        [[fallthrough]];
    case TypeValues::Future:
        COPY_FIELD(item.values.future, minute, open_interest);
        COPY_FIELD(item.values.future, minute, total_open_interest);
        COPY_FIELD(item.values.future, minute, pre_settlement_price);
        break;
    case TypeValues::None:
        break;
    }
    return item;
}

ds::TradeDetailData ConvertTrade(const pb::CommodityTradeDetailData& trade, TypeValues values)
{
    ds::TradeDetailData item;
    COPY_FIELD(item, trade, timestamp);
    COPY_FIELD(item, trade, trading_day);
    COPY_FIELD(item, trade, price);
    COPY_FIELD(item, trade, volume);
    COPY_FIELD(item, trade, total_volume);
    COPY_FIELD(item, trade, pre_close_price);
    COPY_FIELD(item, trade, direction);
    // Trades keep these fields directly in the record and not under a values member, so futures
    // and options share one test. Stock and None trades both end with the seven common fields.
    if (values == TypeValues::Future || values == TypeValues::Option) {
        COPY_FIELD(item, trade, nature);
        COPY_FIELD(item, trade, open_interest);
        COPY_FIELD(item, trade, total_open_interest);
        COPY_FIELD(item, trade, pre_settlement_price);
    }
    return item;
}

// Takes no TypeValues, since nothing here depends on the instrument type; with its single argument
// it can be handed to AppendItems as it stands. Super, big, middle and small each bring volume and
// amount, plain, in and out: 4 x 6 = 24 fields besides the timestamp.
ds::StockCapitalFlowData ConvertCapitalFlow(const pb::StockCapitalFlowData& flow)
{
    ds::StockCapitalFlowData item;
    COPY_FIELD(item, flow, timestamp);
    COPY_FIELD(item, flow, super_volume);
    COPY_FIELD(item, flow, super_volume_in);
    COPY_FIELD(item, flow, super_volume_out);
    COPY_FIELD(item, flow, super_amount);
    COPY_FIELD(item, flow, super_amount_in);
    COPY_FIELD(item, flow, super_amount_out);
    COPY_FIELD(item, flow, big_volume);
    COPY_FIELD(item, flow, big_volume_in);
    COPY_FIELD(item, flow, big_volume_out);
    COPY_FIELD(item, flow, big_amount);
    COPY_FIELD(item, flow, big_amount_in);
    COPY_FIELD(item, flow, big_amount_out);
    COPY_FIELD(item, flow, middle_volume);
    COPY_FIELD(item, flow, middle_volume_in);
    COPY_FIELD(item, flow, middle_volume_out);
    COPY_FIELD(item, flow, middle_amount);
    COPY_FIELD(item, flow, middle_amount_in);
    COPY_FIELD(item, flow, middle_amount_out);
    COPY_FIELD(item, flow, small_volume);
    COPY_FIELD(item, flow, small_volume_in);
    COPY_FIELD(item, flow, small_volume_out);
    COPY_FIELD(item, flow, small_amount);
    COPY_FIELD(item, flow, small_amount_in);
    COPY_FIELD(item, flow, small_amount_out);
    return item;
}

}  // namespace

void ToProtobufRequest(const ds::GetCommodityInfoRequest& request, pb::GetCommodityInfoRequest& message)
{
    message.set_category(static_cast<pb::MarketCategory>(request.category));
    message.set_timestamp(request.timestamp);
    AddKeys(request.keys, *message.mutable_keys());
}

void ToProtobufRequest(const ds::GetCommodityListRequest& request, pb::GetCommodityListRequest& message)
{
    message.set_category(static_cast<pb::MarketCategory>(request.category));
    AddListFields(request.fields, *message.mutable_fields());
    message.set_sort_by(static_cast<pb::CommodityListField>(request.sort_by));
    message.set_sort_direction(static_cast<pb::SortDirection>(request.sort_direction));
    message.set_start_pos(request.start_pos);
    message.set_end_pos(request.end_pos);
    message.set_return_total_count(request.return_total_count);
    // The rest are filters. An empty container adds no element, so that filter takes no space in
    // the serialized request.
    AddTexts(request.keywords, *message.mutable_keywords());
    AddKeys(request.keys, *message.mutable_keys());
    AddTexts(request.exchange_codes, *message.mutable_exchange_codes());
    // mutable_index_key() creates the sub-message as soon as it is called, and the receiver would
    // see it as present even with nothing in it. The test on the first character keeps an unset
    // index key out of the message.
    if (request.index_key.code[0] != '\0') {
        ToProtobufKey(request.index_key, *message.mutable_index_key());
    }
    AddNumbers(request.night_tradings, *message.mutable_night_tradings());
    AddNumbers(request.stock_types, *message.mutable_stock_types());
    AddTexts(request.nq_transfer_types, *message.mutable_nq_transfer_types());
    AddNumbers(request.future_types, *message.mutable_future_types());
    AddTexts(request.product_codes, *message.mutable_product_codes());
    AddNumbers(request.main_types, *message.mutable_main_types());
    AddNumbers(request.option_months, *message.mutable_option_months());
    AddNumbers(request.call_put_types, *message.mutable_call_put_types());
    AddNumbers(request.extra_filter_types, *message.mutable_extra_filter_types());
}

void ToProtobufRequest(const ds::GetCandleDataRequest& request, pb::GetCandleDataRequest& message)
{
    ToProtobufKey(request.key, *message.mutable_key());
    // The record counts in milliseconds, so 60000 becomes 60. Integer division drops a remainder:
    // 1500 would go out as 1. The quotient is narrowed to int first and then turned into the enum.
    message.set_period(static_cast<pb::CandlePeriod>(static_cast<int>(request.period / 1000)));
    message.set_adjust(static_cast<pb::CandleAdjustType>(request.adjust));
    message.set_begin_timestamp(request.begin_timestamp);
    message.set_end_timestamp(request.end_timestamp);
    message.set_count(request.count);
    message.set_period_multiple(request.period_multiple);
}

void ToProtobufRequest(const ds::GetMinuteDataRequest& request, pb::GetMinuteDataRequest& message)
{
    ToProtobufKey(request.key, *message.mutable_key());
    message.set_date(request.date);
    message.set_day_count(request.day_count);
    message.set_begin_timestamp(request.begin_timestamp);
    message.set_end_timestamp(request.end_timestamp);
    message.set_include_call_auction(request.include_call_auction);
}

void ToProtobufRequest(const ds::GetTradeDetailDataRequest& request, pb::GetTradeDetailDataRequest& message)
{
    ToProtobufKey(request.key, *message.mutable_key());
    message.set_begin_timestamp(request.begin_timestamp);
    message.set_end_timestamp(request.end_timestamp);
    message.set_count(request.count);
}

void ToProtobufRequest(const ds::SearchCommodityRequest& request, pb::SearchCommodityRequest& message)
{
    AddNumbers(request.categories, *message.mutable_categories());
    message.set_keyword(Utility::ConvertString(request.keyword));
    message.set_count(request.count);
    AddNumbers(request.stock_types, *message.mutable_stock_types());
    AddNumbers(request.future_types, *message.mutable_future_types());
    message.set_start_pos(request.start_pos);
    message.set_ignore_duplicated_code(request.ignore_duplicated_code);
}

// Unlike the market list request, this one has no category and no filters: the keys alone say
// which instruments are meant, and they go out in the container's order.
void ToProtobufRequest(const ds::GetCustomCommodityListRequest& request, pb::GetCustomCommodityListRequest& message)
{
    AddKeys(request.keys, *message.mutable_keys());
    AddListFields(request.fields, *message.mutable_fields());
    message.set_sort_by(static_cast<pb::CommodityListField>(request.sort_by));
    message.set_sort_direction(static_cast<pb::SortDirection>(request.sort_direction));
    message.set_start_pos(request.start_pos);
    message.set_end_pos(request.end_pos);
}

void ToProtobufRequest(const ds::GetStockCapitalFlowDataRequest& request, pb::GetStockCapitalFlowDataRequest& message)
{
    ToProtobufKey(request.key, *message.mutable_key());
    message.set_begin_timestamp(request.begin_timestamp);
    message.set_end_timestamp(request.end_timestamp);
    message.set_count(request.count);
}

void ConvertResponse(const pb::GetCommodityInfoResponse& reply, ds::GetCommodityInfoResponse& response)
{
    // The category has to be copied before the loop, because each record takes it from response
    // and not from its own message. Infos that convert to null are left out without an error, so
    // the list can be short or even empty.
    COPY_FIELD(response, reply, category);
    COPY_FIELD(response, reply, timestamp);
    for (const pb::CommodityInfo& info : reply.infos()) {
        if (std::shared_ptr<ds::CommodityInfoDataSet> record = ConvertCommodityInfo(info)) {
            record->category = response.category;
            response.infos.push_back(std::move(record));
        }
    }
}

void ConvertResponse(const pb::GetCommodityListResponse& reply, ds::GetCommodityListResponse& response)
{
    COPY_FIELD(response, reply, category);
    // This is the reply's own figure. It is not lowered when ConvertListRows skips an item, so it
    // can differ from the number of items.
    COPY_FIELD(response, reply, total_count);
    ConvertListRows(reply, response);
}

void ConvertResponse(const pb::GetCandleDataResponse& reply, ds::GetCandleDataResponse& response)
{
    const TypeValues values = ConvertSeriesHead(reply, response);
    // Widening to 64 bits before multiplying matters: a period of 2592000 seconds gives 2592000000
    // milliseconds, more than a 32-bit int can hold (2147483647).
    response.period = std::int64_t{reply.period()} * 1000;
    COPY_FIELD(response, reply, adjust);
    COPY_FIELD(response, reply, count);
    COPY_FIELD(response, reply, base_price);
    AppendItems(reply.candles(), response.candles, [values](const auto& candle) { return ConvertCandle(candle, values); });
}

void ConvertResponse(const pb::GetMinuteDataResponse& reply, ds::GetMinuteDataResponse& response)
{
    const TypeValues values = ConvertSeriesHead(reply, response);
    COPY_FIELD(response, reply, date);
    COPY_FIELD(response, reply, day_count);
    AppendItems(reply.minutes(), response.minutes, [values](const auto& minute) { return ConvertMinute(minute, values); });
}

void ConvertResponse(const pb::GetTradeDetailDataResponse& reply, ds::GetTradeDetailDataResponse& response)
{
    const TypeValues values = ConvertSeriesHead(reply, response);
    COPY_FIELD(response, reply, count);
    AppendItems(reply.trade_details(), response.trade_details, [values](const auto& trade) { return ConvertTrade(trade, values); });
}

// Each hit becomes a record of its own, in reply order, with its UTF-8 texts turned back into wide
// strings. Nothing is filtered here, so a key that the reply repeats is repeated in items.
void ConvertResponse(const pb::SearchCommodityResponse& reply, ds::SearchCommodityResponse& response)
{
    for (const pb::SearchCommodityData& found : reply.items()) {
        ds::SearchCommodityData item;
        ConvertCommodityKey(found.key(), item.key);
        item.display_code = Utility::ConvertString(found.display_code());
        item.name = Utility::ConvertString(found.name());
        item.py_name = Utility::ConvertString(found.py_name());
        COPY_FIELD(item, found, stock_type);
        COPY_FIELD(item, found, margin_trading);
        response.items.push_back(std::move(item));
    }
}

// No category or total count is taken from this reply; ConvertListRows does all the work.
void ConvertResponse(const pb::GetCustomCommodityListResponse& reply, ds::GetCustomCommodityListResponse& response)
{
    ConvertListRows(reply, response);
}

void ConvertResponse(const pb::GetStockCapitalFlowDataResponse& reply, ds::GetStockCapitalFlowDataResponse& response)
{
    // Called for the key and the time range. The returned TypeValues is not needed, as
    // ConvertCapitalFlow copies the same fields whatever the type.
    ConvertSeriesHead(reply, response);
    COPY_FIELD(response, reply, count);
    AppendItems(reply.items(), response.items, ConvertCapitalFlow);
}

}  // namespace norvane::tessel::comm
