/*
 * Turns the market server's protobuf messages into the data service's fixed-width records, and
 * keys back into messages. Each converter converts the key before any instrument or quote field,
 * because the key's type decides which stock, future, option, spot or forex values are filled.
 * Shared templates copy the fields that two messages name alike, and the converters add what only
 * one of them supplies. No state is kept between calls. A decoder passed down as a function
 * pointer sets how bad UTF-8 in wide names is treated.
 */
#include "dataservice/protobuf/Converters.h"

#include "dataservice/protobuf/detail/FieldCopy.h"
#include "tesselcore/runtime/Utility.h"

#include <boost/locale/encoding_utf.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace norvane::tessel::comm {

namespace pb = norvane::server::protobuf;
namespace ds = dataservice;

namespace {

using detail::Assign;

// N is deduced from the array, so the bound follows the declared width of the field. Only the
// characters and N are passed on, not the length of the text.
template <std::size_t N>
void CopyText(char (&target)[N], const std::string& text)
{
    Utility::SafeStrcpy(target, text.c_str(), N);
}

template <std::size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text)
{
    Utility::SafeWcscpy(target, text.c_str(), N);
}

// Element i of the target from element i of the list, for as many as both hold; the rest stays.
template <class Target, std::size_t N, class List>
void CopyElements(Target (&target)[N], const List& list)
{
    // With a field of 5 levels and a list of 3, levels 0 to 2 are written and 3 and 4 keep their
    // values; of a list of 10, the last 5 are ignored.
    const std::size_t count = std::min<std::size_t>(N, static_cast<std::size_t>(list.size()));
    for (std::size_t i = 0; i < count; ++i) {
        Assign(target[i], list.Get(static_cast<int>(i)));
    }
}

using Decode = std::wstring (*)(const std::string& utf8);

// Drops what is not valid UTF-8: the bytes 41 FF 42 become "AB". Information records use this one.
std::wstring DecodeSkipping(const std::string& utf8)
{
    return boost::locale::conv::utf_to_utf<wchar_t>(utf8, boost::locale::conv::skip);
}

// Marks a bad sequence instead of dropping it, so 41 FF 42 gives three characters with U+FFFD in
// the middle. List rows use this one.
std::wstring DecodeReplacing(const std::string& utf8)
{
    return Utility::ConvertString(utf8);
}

// The information record and the list row name their instrument fields alike, so one set of fillers
// serves both messages; what differs between them is left to the converters.
template <class Message>
void FillInstrument(const Message& message, ds::CommodityInstrumentPart& part, Decode decode)
{
    CopyText(part.display_code, message.display_code());
    // Only the name is a wide field and needs the decoder; the other texts here stay UTF-8 bytes.
    CopyText(part.name, decode(message.name()));
    CopyText(part.py_name, message.py_name());
    COPY_FIELD(part, message, precision);
    COPY_FIELD(part, message, price_tick);
    // An entry the list does not reach is marked unused.
    std::fill(std::begin(part.trading_times), std::end(part.trading_times), INT16_MAX);
    // Has to follow the fill: a list of 4 then leaves INT16_MAX from entry 4 on, while the reverse
    // order would wipe out the times just copied.
    CopyElements(part.trading_times, message.trading_times());
    COPY_FIELD(part, message, candle_align_type);
    COPY_FIELD(part, message, time_zone);
    CopyText(part.currency, message.currency());
    CopyText(part.status_code, message.status_code());
}

// The text fields are byte arrays, so no decoder is passed in. Each accessor used here must exist
// in both the information record and the list row, or one of the two instantiations does not
// compile.
template <class Message>
void FillStockInfo(const Message& message, ds::CommodityStockInfo& stock)
{
    COPY_FIELD(stock, message, stock_type);
    COPY_FIELD(stock, message, stock_status);
    COPY_FIELD(stock, message, list_date);
    COPY_FIELD(stock, message, total_stock);
    COPY_FIELD(stock, message, circulation_stock);
    COPY_FIELD(stock, message, net_asset);
    COPY_FIELD(stock, message, net_profit);
    COPY_FIELD(stock, message, net_asset_per_share);
    COPY_FIELD(stock, message, margin_trading);
    COPY_FIELD(stock, message, lot_size);
    COPY_FIELD(stock, message, list_day_count);
    CopyText(stock.nq_transfer_status, message.nq_transfer_status());
    COPY_FIELD(stock, message, issue_price);
    CopyText(stock.nq_transfer_type, message.nq_transfer_type());
    CopyText(stock.stock_exchange_type, message.stock_exchange_type());
    COPY_FIELD(stock, message, pre_net_profit);
}

// Fills what futures, options and spot instruments share; FillInstrumentVariant adds the option or
// spot part under derived. The product name is the one wide text here and takes the caller's
// decoder.
template <class Message>
void FillFutureInfo(const Message& message, ds::CommodityFutureInfo& future, Decode decode)
{
    COPY_FIELD(future, message, future_type);
    CopyText(future.product_code, message.product_code());
    CopyText(future.product_name, decode(message.product_name()));
    COPY_FIELD(future, message, max_market_order_volume);
    COPY_FIELD(future, message, min_market_order_volume);
    COPY_FIELD(future, message, max_limit_order_volume);
    COPY_FIELD(future, message, min_limit_order_volume);
    COPY_FIELD(future, message, volume_multiple);
    COPY_FIELD(future, message, create_date);
    COPY_FIELD(future, message, open_date);
    COPY_FIELD(future, message, expire_date);
    COPY_FIELD(future, message, start_deliv_date);
    COPY_FIELD(future, message, end_deliv_date);
    COPY_FIELD(future, message, future_status);
    COPY_FIELD(future, message, position_type);
    COPY_FIELD(future, message, position_date_type);
    COPY_FIELD(future, message, long_margin_ratio);
    COPY_FIELD(future, message, short_margin_ratio);
    COPY_FIELD(future, message, margin_type);
    COPY_FIELD(future, message, main_type);
    COPY_FIELD(future, message, remaining_day_count);
}

template <class Message>
void FillOptionInfo(const Message& message, ds::CommodityOptionInfo& option)
{
    COPY_FIELD(option, message, option_type);
    ConvertCommodityKey(message.underlying_commodity_key(), option.underlying_commodity_key);
    COPY_FIELD(option, message, call_put_type);
    COPY_FIELD(option, message, strike_price);
    COPY_FIELD(option, message, strike_mode);
    COPY_FIELD(option, message, option_status);
    COPY_FIELD(option, message, option_month);
}

// The variant of a stock, future, option or spot instrument; forex and unknown types fill nothing here.
template <class Message>
void FillInstrumentVariant(const Message& message, ds::CommodityType type, ds::CommodityInfoVariant& variant,
                           Decode decode)
{
    switch (type) {
    case ds::CommodityType::Stock:
        FillStockInfo(message, variant.stock);
        break;
    // These three types share the future area, so its common fields are filled once and the inner
    // test adds only what an option or a spot instrument has on top.
    case ds::CommodityType::Future:
    case ds::CommodityType::Option:
    case ds::CommodityType::Spot:
        FillFutureInfo(message, variant.future, decode);
        if (type == ds::CommodityType::Option) {
            FillOptionInfo(message, variant.future.derived.option);
        } else if (type == ds::CommodityType::Spot) {
            COPY_FIELD(variant.future.derived, message, spot_type);
        }
        break;
    default:
        break;
    }
}

// Has to name the same types as the grouped cases in FillInstrumentVariant. A type added to only
// one of the two would get its instrument fields without its quote fields, or the reverse.
bool HasFutureFields(ds::CommodityType type)
{
    return type == ds::CommodityType::Future || type == ds::CommodityType::Option || type == ds::CommodityType::Spot;
}

// The quote values that list rows and ticks name alike; the order book from the lists, as far as they
// reach.
template <class Message>
void FillQuoteFields(const Message& message, ds::CommodityQuoteFields& quote)
{
    COPY_FIELD(quote, message, timestamp);
    COPY_FIELD(quote, message, trading_day);
    COPY_FIELD(quote, message, last_price);
    // Prices and volumes come as four separate lists, each copied by its own length: with 3 bid
    // prices and 2 bid volumes, the volume of level 2 keeps what the record held before.
    CopyElements(quote.bid_prices, message.bid_prices());
    CopyElements(quote.bid_volumes, message.bid_volumes());
    CopyElements(quote.ask_prices, message.ask_prices());
    CopyElements(quote.ask_volumes, message.ask_volumes());
    COPY_FIELD(quote, message, open_price);
    COPY_FIELD(quote, message, highest_price);
    COPY_FIELD(quote, message, lowest_price);
    COPY_FIELD(quote, message, volume);
    COPY_FIELD(quote, message, total_volume);
    COPY_FIELD(quote, message, turnover);
    COPY_FIELD(quote, message, total_turnover);
    COPY_FIELD(quote, message, pre_close_price);
    COPY_FIELD(quote, message, close_price);
    COPY_FIELD(quote, message, upper_limit_price);
    COPY_FIELD(quote, message, lower_limit_price);
    COPY_FIELD(quote, message, average_price);
    COPY_FIELD(quote, message, change);
    COPY_FIELD(quote, message, change_percent);
    COPY_FIELD(quote, message, direction);
    COPY_FIELD(quote, message, nature);
    COPY_FIELD(quote, message, inside);
    COPY_FIELD(quote, message, outside);
    COPY_FIELD(quote, message, int_out_flag);
    COPY_FIELD(quote, message, amplitude);
    COPY_FIELD(quote, message, order_ratio);
    COPY_FIELD(quote, message, order_diff);
    COPY_FIELD(quote, message, volume_ratio);
    COPY_FIELD(quote, message, last_trade_volume);
    CopyText(quote.trading_phase_code, message.trading_phase_code());
    COPY_FIELD(quote, message, is_deal);
}

// Stock statistics of a list row or a tick.
template <class Message, class Statistics>
void FillStockStatistics(const Message& message, Statistics& stock)
{
    COPY_FIELD(stock, message, total_value);
    COPY_FIELD(stock, message, circulation_market_value);
    COPY_FIELD(stock, message, price_earning_ratio);
    COPY_FIELD(stock, message, price_book_value_ratio);
    COPY_FIELD(stock, message, turnover_rate);
    COPY_FIELD(stock, message, fund_in);
    COPY_FIELD(stock, message, fund_out);
    COPY_FIELD(stock, message, up_count);
    COPY_FIELD(stock, message, down_count);
    COPY_FIELD(stock, message, flat_count);
    COPY_FIELD(stock, message, change_percent_from_list);
    COPY_FIELD(stock, message, up_percent);
    COPY_FIELD(stock, message, after_hours_total_volume);
    COPY_FIELD(stock, message, after_hours_total_turnover);
    COPY_FIELD(stock, message, after_hours_bid_volume);
    COPY_FIELD(stock, message, after_hours_ask_volume);
    COPY_FIELD(stock, message, static_price_earning_ratio);
}

// Open interest, positions and settlement prices of a list row or a tick.
template <class Message, class Values>
void FillFutureQuote(const Message& message, Values& future)
{
    COPY_FIELD(future, message, pre_open_interest);
    COPY_FIELD(future, message, open_interest);
    COPY_FIELD(future, message, total_open_interest);
    COPY_FIELD(future, message, daily_open_interest_diff);
    COPY_FIELD(future, message, open_position);
    COPY_FIELD(future, message, close_position);
    COPY_FIELD(future, message, pre_settlement_price);
    COPY_FIELD(future, message, settlement_price);
}

// Values is the future area again, not an option area of its own: an option's figures stand beside
// the open interest and settlement prices from FillFutureQuote, so an option needs both calls.
template <class Message, class Values>
void FillOptionQuote(const Message& message, Values& option)
{
    COPY_FIELD(option, message, option_money_type);
    COPY_FIELD(option, message, implied_volatility);
    COPY_FIELD(option, message, intrinsic_value);
    COPY_FIELD(option, message, time_value);
    COPY_FIELD(option, message, gearing);
    COPY_FIELD(option, message, effective_gearing);
    COPY_FIELD(option, message, premium_rate);
    COPY_FIELD(option, message, delta);
    COPY_FIELD(option, message, pre_delta);
    COPY_FIELD(option, message, gamma);
    COPY_FIELD(option, message, rho);
    COPY_FIELD(option, message, theta);
    COPY_FIELD(option, message, vega);
    COPY_FIELD(option, message, virtual_rate);
    COPY_FIELD(option, message, estimate_margin);
}

void FillStockFurther(const pb::CommodityListItem& item, ds::CommodityStockFurther& further)
{
    COPY_FIELD(further, item, change_percent_5min);
    COPY_FIELD(further, item, highest_price_52week);
    COPY_FIELD(further, item, lowest_price_52week);
    COPY_FIELD(further, item, change_percent_1min);
    COPY_FIELD(further, item, change_percent_3min);
    COPY_FIELD(further, item, change_percent_10min);
    COPY_FIELD(further, item, change_percent_15min);
    COPY_FIELD(further, item, raising_limit_day_count);
    COPY_FIELD(further, item, nq_reference_price);
    COPY_FIELD(further, item, nq_matching_volume);
    COPY_FIELD(further, item, nq_unmatching_volume);
    COPY_FIELD(further, item, nq_after_hours_trading);
    COPY_FIELD(further, item, exchange_price);
    CopyText(further.industry_name, DecodeReplacing(item.industry_name()));
    CopyText(further.region_name, DecodeReplacing(item.region_name()));
}

// Spreads a stock row over three areas of the record: the reverse repo fields join the instrument
// data that FillInstrumentVariant has begun, the statistics go to the quote, and the rest goes to
// the further area.
void FillListItemStock(const pb::CommodityListItem& item, ds::CommodityListData& data)
{
    ds::CommodityStockInfo& stock = data.instrument.variant.stock;
    COPY_FIELD(stock, item, reverse_repo_trading_date);
    COPY_FIELD(stock, item, reverse_repo_dated_date);
    COPY_FIELD(stock, item, reverse_repo_payment_date);
    COPY_FIELD(stock, item, reverse_repo_withdraw_date);
    COPY_FIELD(stock, item, reverse_repo_occupation_days);
    FillStockStatistics(item, data.quote.variant.stock);
    // Kept out of FillStockStatistics because ticks pass through it too, and their converter does
    // not assign this field.
    COPY_FIELD(data.quote.variant.stock, item, net_fund_in);
    FillStockFurther(item, data.further.stock);
}

void FillListItemFuture(const pb::CommodityListItem& item, ds::CommodityType type, ds::CommodityListData& data)
{
    FillFutureQuote(item, data.quote.variant.future);
    // An option passes through both quote fillers, futures and spot instruments through the first
    // only. The two calculated values below are stored for all three.
    if (type == ds::CommodityType::Option) {
        FillOptionQuote(item, data.quote.variant.future);
    }
    COPY_FIELD(data.further.future, item, future_calc1);
    COPY_FIELD(data.further.future, item, future_calc2);
}

}  // namespace

// Serves the record's own key as well as an option's underlying key. The result tells nothing
// apart, and the converters here ignore it.
bool ConvertCommodityKey(const pb::CommodityKey& source, ds::CommodityKey& target)
{
    // The converters branch on this converted value, not on the message's enum, so the key must be
    // converted before its type is read.
    Assign(target.type, source.type());
    CopyText(target.exchange, source.exchange_code());
    CopyText(target.code, source.code());
    return true;
}

std::shared_ptr<ds::CommodityInfoDataSet> ConvertCommodityInfo(const pb::CommodityInfo& info)
{
    auto record = std::make_shared<ds::CommodityInfoDataSet>();
    ConvertCommodityKey(info.key(), record->key);
    const ds::CommodityType type = record->key.type;
    ds::CommodityInstrumentPart& instrument = record->instrument;
    FillInstrument(info, instrument, DecodeSkipping);
    // For other types the weight keeps the value the new record was created with, even if the
    // message carries one; the list row converter takes it for every type.
    if (HasFutureFields(type)) {
        instrument.sort_weight = info.sort_weight();
    }
    // Forex has a single value here instead of an area. FillInstrumentVariant would reach its
    // default case and leave that value unset.
    if (type == ds::CommodityType::Forex) {
        Assign(instrument.variant.forex_type, info.forex_type());
    } else {
        FillInstrumentVariant(info, type, instrument.variant, DecodeSkipping);
    }
    return record;
}

std::shared_ptr<ds::CommoditySnapshot> ConvertCommodityListItem(const pb::CommodityListItem& item)
{
    // Category and key are converted into locals first because the snapshot's constructor takes
    // both. The category has no defined value until Assign writes it.
    ds::MarketCategory category;
    Assign(category, item.category());
    ds::CommodityKey key;
    ConvertCommodityKey(item.key(), key);
    auto snapshot = std::make_shared<ds::CommoditySnapshot>(category, key);
    const ds::CommodityType type = key.type;
    ds::CommodityListData& data = snapshot->data;

    FillInstrument(item, data.instrument, DecodeReplacing);
    data.instrument.sort_weight = item.sort_weight();
    FillInstrumentVariant(item, type, data.instrument.variant, DecodeReplacing);

    // Level 1 comes first; the order-book lists then overwrite the levels they hold.
    data.quote.bid_prices[0] = item.bid_price1();
    data.quote.bid_volumes[0] = item.bid_volume1();
    data.quote.ask_prices[0] = item.ask_price1();
    data.quote.ask_volumes[0] = item.ask_volume1();
    // With a bid_price1 of 10.1 and an empty bid_prices list, level 0 stays 10.1; with a list of
    // 10.2 and 10.0, level 0 becomes 10.2 and level 1 becomes 10.0. Placed above the four
    // assignments, this call would lose its level 0 to the single values.
    FillQuoteFields(item, data.quote);

    if (type == ds::CommodityType::Stock) {
        FillListItemStock(item, data);
    } else if (HasFutureFields(type)) {
        FillListItemFuture(item, type, data);
    }
    return snapshot;
}

// Fills quote values only, with no instrument data. Level 0 of the order book comes from the lists
// alone, so an empty list leaves it as the new record had it.
std::shared_ptr<ds::CommodityTickDataSet> ConvertCommodityTickData(const pb::CommodityTickData& tick)
{
    auto record = std::make_shared<ds::CommodityTickDataSet>();
    Assign(record->category, tick.category());
    ConvertCommodityKey(tick.key(), record->key);
    const ds::CommodityType type = record->key.type;
    ds::CommodityTickPart& values = record->tick;
    FillQuoteFields(tick, values);
    if (type == ds::CommodityType::Stock) {
        FillStockStatistics(tick, values.variant.stock);
    } else if (HasFutureFields(type)) {
        FillFutureQuote(tick, values.variant.future);
        if (type == ds::CommodityType::Option) {
            FillOptionQuote(tick, values.variant.future);
            // The underlying's two prices are set from ticks and only for an option; the list row
            // converter does not assign them.
            values.variant.future.underlying_last_price = tick.underlying_last_price();
            values.variant.future.underlying_pre_settlement_price = tick.underlying_pre_settlement_price();
        }
    }
    return record;
}

// The reverse of ConvertCommodityKey. A text that was cut to its field on the way in goes out in
// its cut form.
void ToProtobufKey(const ds::CommodityKey& source, pb::CommodityKey& target)
{
    target.set_type(static_cast<pb::CommodityType>(static_cast<std::int32_t>(source.type)));
    // strnlen stops at the end of the field, so a text that fills it without a terminating zero is
    // still read within bounds. sizeof serves as the limit because the fields are char arrays, not
    // pointers.
    target.set_exchange_code(std::string(source.exchange, strnlen(source.exchange, sizeof(source.exchange))));
    target.set_code(std::string(source.code, strnlen(source.code, sizeof(source.code))));
}

}  // namespace norvane::tessel::comm
