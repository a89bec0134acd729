/*
 * Defines plain value records for querying market data and holding the replies. A caller fills in
 * a request, and the matching response carries a ResponseInfo together with the rows. The search
 * response repeats none of its request's parameters; the others repeat some or all of theirs, so
 * anything not repeated has to be kept by the caller. Commodity information and snapshots are held
 * through shared pointers, so copying such a response shares its rows, while the other rows are
 * copied by value. Nothing here checks ranges or consistency: beyond the defaults, the only code
 * is the zeroing constructors of the two unions.
 */
#pragma once

#include "dataservice/service/CommodityInfoDataSet.h"
#include "dataservice/service/CommodityKey.h"
#include "dataservice/service/CommoditySnapshot.h"
#include "dataservice/service/ValueRecords.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The request and response records of the market-server queries. Enumerated values hold the numbers
// of the schema enumeration of the same name; numbers start at 0, texts and containers empty, keys all
// zero.
namespace norvane::tessel::dataservice {

// A key inserted twice is held once, so the number of keys can be lower than the number of
// insertions.
struct GetCommodityInfoRequest {
    MarketCategory category = MarketCategory::Unknown;
    std::int64_t timestamp = 0;
    std::set<CommodityKey> keys;
};

// The requested keys are not repeated, so finding out which of them got no row takes the original
// request.
struct GetCommodityInfoResponse {
    ResponseInfo info;
    MarketCategory category = MarketCategory::Unknown;
    std::int64_t timestamp = 0;
    std::vector<std::shared_ptr<CommodityInfoDataSet>> infos;
};

// The filters are independent sets that start empty, and several can be filled in one request.
struct GetCommodityListRequest {
    MarketCategory category = MarketCategory::Unknown;
    // List-field numbers.
    std::set<std::int16_t> fields;
    // Separate from fields: setting a sort column does not add that column to the requested
    // fields.
    std::int16_t sort_by = 0;
    std::int16_t sort_direction = 0;
    // The window is two positions, not a start and a length, so moving it to another page changes
    // both.
    std::int32_t start_pos = 0;
    std::int32_t end_pos = 0;
    bool return_total_count = false;
    std::set<std::wstring> keywords;
    std::set<CommodityKey> keys;
    std::set<std::wstring> exchange_codes;
    CommodityKey index_key;
    // A set rather than a flag gives four states: empty, only true, only false, or both. A single
    // bool could not tell "no choice made" from false.
    std::set<bool> night_tradings;
    std::set<std::int16_t> stock_types;
    std::set<std::wstring> nq_transfer_types;
    std::set<std::int16_t> future_types;
    std::set<std::wstring> product_codes;
    // Streams print an 8-bit integer as a character, so widen these values before logging them.
    std::set<std::int8_t> main_types;
    std::set<std::int32_t> option_months;
    std::set<std::int16_t> call_put_types;
    std::set<std::int32_t> extra_filter_types;
};

struct GetCommodityListResponse {
    ResponseInfo info;
    MarketCategory category = MarketCategory::Unknown;
    std::set<std::int16_t> fields;
    std::int16_t sort_by = 0;
    std::int16_t sort_direction = 0;
    std::int32_t start_pos = 0;
    std::int32_t end_pos = 0;
    // Stays 0 unless filled in, so 0 alone does not prove an empty result when return_total_count
    // was false. The size of items is only the number of rows held here.
    std::int32_t total_count = 0;
    std::vector<std::shared_ptr<CommoditySnapshot>> items;
};

// The period needs 64 bits: one minute is 60,000, but 30 days are 2,592,000,000, above the 32-bit
// signed maximum of 2,147,483,647. The time range and the count are separate members that can both
// be set.
struct GetCandleDataRequest {
    CommodityKey key;
    // Milliseconds.
    std::int64_t period = 0;
    std::int16_t adjust = 0;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
    std::int32_t period_multiple = 0;
};

// Has no defaults of its own: a local variable of this type starts with indeterminate values.
// Inside a candle the zeros come from the union's constructor.
struct CandleStockValues {
    double turnover_rate;
    std::int64_t after_hours_total_volume;
    double after_hours_total_turnover;
};

struct CandleFutureValues {
    std::int64_t open_interest;
    std::int64_t total_open_interest;
};

// The values of a candle that depend on the key's type: stock (0), or future, option and spot (1, 2, 4).
union CandleTypeValues {
    // Clears the whole union, not one member. With 8-byte doubles, stock takes 24 bytes and future
    // 16, so zeroing future alone would leave the last stock value indeterminate.
    CandleTypeValues() { std::memset(static_cast<void*>(this), 0, sizeof(CandleTypeValues)); }
    CandleStockValues stock;
    CandleFutureValues future;
};

struct CandleData {
    std::int64_t timestamp = 0;
    std::int64_t display_timestamp = 0;
    std::int32_t trading_day = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::int64_t volume = 0;
    std::int64_t total_volume = 0;
    double turnover = 0;
    double total_turnover = 0;
    // The two views share storage, so writing one overwrites the other. The candle does not record
    // which was written; the reader has to decide from the key's type.
    CandleTypeValues values;
};

// The key stands here once for all candles and decides which union member to read in each of them.
// The request's period_multiple is not repeated.
struct GetCandleDataResponse {
    ResponseInfo info;
    CommodityKey key;
    std::int64_t period = 0;
    std::int16_t adjust = 0;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
    double base_price = 0;
    std::vector<CandleData> candles;
};

struct GetMinuteDataRequest {
    CommodityKey key;
    std::int32_t date = 0;
    std::int32_t day_count = 0;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    bool include_call_auction = false;
};

struct MinuteStockValues {
    double red_green_bar;
};

// The implied volatility is used for options only.
struct MinuteFutureValues {
    std::int64_t open_interest;
    std::int64_t total_open_interest;
    double pre_settlement_price;
    double implied_volatility;
};

// The values of a minute that depend on the key's type: stock (0), or future, option and spot (1, 2, 4).
union MinuteTypeValues {
    // As with candles, the larger view sets the size to clear: 32 bytes for future against 8 for
    // stock when doubles take 8 bytes.
    MinuteTypeValues() { std::memset(static_cast<void*>(this), 0, sizeof(MinuteTypeValues)); }
    MinuteStockValues stock;
    MinuteFutureValues future;
};

struct MinuteData {
    std::int64_t timestamp = 0;
    std::int64_t display_timestamp = 0;
    std::int32_t trading_day = 0;
    double price = 0;
    double average_price = 0;
    std::int64_t volume = 0;
    std::int64_t total_volume = 0;
    double change = 0;
    double change_percent = 0;
    double pre_close_price = 0;
    // Choose the view by the key of the enclosing response; the minute itself carries neither key
    // nor type.
    MinuteTypeValues values;
};

struct GetMinuteDataResponse {
    ResponseInfo info;
    CommodityKey key;
    std::int32_t date = 0;
    std::int32_t day_count = 0;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::vector<MinuteData> minutes;
    // Kept apart from minutes, so code that walks only minutes misses these. The request's
    // include_call_auction is not repeated, so an empty list does not tell whether they were asked
    // for.
    std::vector<MinuteData> call_auction_minutes;
};

struct GetTradeDetailDataRequest {
    CommodityKey key;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
};

// Uses plain members instead of a union, so the open interest and settlement values exist for
// every key type and stay 0 where nobody fills them in.
struct TradeDetailData {
    std::int64_t timestamp = 0;
    std::int32_t trading_day = 0;
    double price = 0;
    std::int64_t volume = 0;
    std::int64_t total_volume = 0;
    double pre_close_price = 0;
    std::int16_t direction = 0;
    std::int16_t nature = 0;
    std::int64_t open_interest = 0;
    std::int64_t total_open_interest = 0;
    double pre_settlement_price = 0;
};

struct GetTradeDetailDataResponse {
    ResponseInfo info;
    CommodityKey key;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
    std::vector<TradeDetailData> trade_details;
};

// Each row has its own key because one search can cover several categories.
struct SearchCommodityData {
    CommodityKey key;
    std::wstring display_code;
    std::wstring name;
    std::wstring py_name;
    std::int16_t stock_type = 0;
    bool margin_trading = false;
};

// Categories are a vector, which keeps order and duplicates, unlike the type sets. Paging uses a
// start and a count here, not the start and end positions of the list queries.
struct SearchCommodityRequest {
    std::vector<MarketCategory> categories;
    std::wstring keyword;
    std::int32_t count = 0;
    std::set<std::int16_t> stock_types;
    std::set<std::int16_t> future_types;
    std::int32_t start_pos = 0;
    bool ignore_duplicated_code = false;
};

struct SearchCommodityResponse {
    ResponseInfo info;
    std::vector<SearchCommodityData> items;
};

// Has no category, unlike the general list request: the keys alone name the instruments.
struct GetCustomCommodityListRequest {
    std::set<CommodityKey> keys;
    std::set<std::int16_t> fields;
    std::int16_t sort_by = 0;
    std::int16_t sort_direction = 0;
    std::int32_t start_pos = 0;
    std::int32_t end_pos = 0;
};

struct GetCustomCommodityListResponse {
    ResponseInfo info;
    std::set<std::int16_t> fields;
    std::int16_t sort_by = 0;
    std::int16_t sort_direction = 0;
    std::int32_t start_pos = 0;
    std::int32_t end_pos = 0;
    std::vector<std::shared_ptr<CommoditySnapshot>> items;
};

struct GetStockCapitalFlowDataRequest {
    CommodityKey key;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
};

// Capital flow at one point, by order size class.
struct StockCapitalFlowData {
    std::int64_t timestamp = 0;
    // Four size classes each hold a volume and an amount, both as a plain, an in and an out value,
    // giving 24 numbers. They are stored independently, so changing one in or out value leaves the
    // plain value as it was.
    std::int64_t super_volume = 0;
    std::int64_t super_volume_in = 0;
    std::int64_t super_volume_out = 0;
    double super_amount = 0;
    double super_amount_in = 0;
    double super_amount_out = 0;
    std::int64_t big_volume = 0;
    std::int64_t big_volume_in = 0;
    std::int64_t big_volume_out = 0;
    double big_amount = 0;
    double big_amount_in = 0;
    double big_amount_out = 0;
    std::int64_t middle_volume = 0;
    std::int64_t middle_volume_in = 0;
    std::int64_t middle_volume_out = 0;
    double middle_amount = 0;
    double middle_amount_in = 0;
    double middle_amount_out = 0;
    std::int64_t small_volume = 0;
    std::int64_t small_volume_in = 0;
    std::int64_t small_volume_out = 0;
    double small_amount = 0;
    double small_amount_in = 0;
    double small_amount_out = 0;
};

struct GetStockCapitalFlowDataResponse {
    ResponseInfo info;
    CommodityKey key;
    std::int64_t begin_timestamp = 0;
    std::int64_t end_timestamp = 0;
    std::int32_t count = 0;
    std::vector<StockCapitalFlowData> items;
};

}  // namespace norvane::tessel::dataservice
