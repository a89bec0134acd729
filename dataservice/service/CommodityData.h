#pragma once

#include "dataservice/service/CommodityKey.h"

#include <cstdint>
#include <cstring>

// The fixed-size data blocks of instrument information, list rows and tick records, as the
// market-server replies fill them. Text fields are NUL-terminated: byte fields hold UTF-8, wide fields
// one character per element. The blocks are plain data: value-initialising one zeroes it, and the
// variant areas, of which only the one of the key's type is in use, start zeroed as a whole.
namespace norvane::tessel::dataservice {

// Static data of a stock.
struct CommodityStockInfo {
    std::int16_t stock_type;
    std::int8_t stock_status;
    std::int32_t list_date;
    std::int64_t total_stock;
    std::int64_t circulation_stock;
    double net_asset;
    double net_profit;
    double net_asset_per_share;
    bool margin_trading;
    std::int32_t lot_size;
    std::int32_t list_day_count;
    char nq_transfer_status[8];
    double issue_price;
    char nq_transfer_type[8];
    char stock_exchange_type[8];
    std::int32_t reverse_repo_trading_date;
    std::int32_t reverse_repo_dated_date;
    std::int32_t reverse_repo_payment_date;
    std::int32_t reverse_repo_withdraw_date;
    std::int32_t reverse_repo_occupation_days;
    double pre_net_profit;
};

// Static data of an option, after its futures data.
struct CommodityOptionInfo {
    std::int16_t option_type;
    CommodityKey underlying_commodity_key;
    std::int16_t call_put_type;
    double strike_price;
    std::int16_t strike_mode;
    std::int8_t option_status;
    std::int32_t option_month;
};

// An option's data, or a spot instrument's type in its first place.
union CommodityOptionOrSpotInfo {
    CommodityOptionOrSpotInfo() { std::memset(static_cast<void*>(this), 0, sizeof(CommodityOptionOrSpotInfo)); }
    CommodityOptionInfo option;
    std::int16_t spot_type;
};

// Static data of futures, options and spot instruments.
struct CommodityFutureInfo {
    std::int16_t future_type;
    char product_code[32];
    wchar_t product_name[32];
    std::int32_t max_market_order_volume;
    std::int32_t min_market_order_volume;
    std::int32_t max_limit_order_volume;
    std::int32_t min_limit_order_volume;
    std::int32_t volume_multiple;
    std::int32_t create_date;
    std::int32_t open_date;
    std::int32_t expire_date;
    std::int32_t start_deliv_date;
    std::int32_t end_deliv_date;
    std::int8_t future_status;
    std::int8_t position_type;
    std::int8_t position_date_type;
    double long_margin_ratio;
    double short_margin_ratio;
    std::int8_t margin_type;
    std::int8_t main_type;
    std::int32_t remaining_day_count;
    CommodityOptionOrSpotInfo derived;
};

// The type-dependent static data: stock (type 0); future, option or spot (types 1, 2, 4); forex (3).
union CommodityInfoVariant {
    CommodityInfoVariant() { std::memset(static_cast<void*>(this), 0, sizeof(CommodityInfoVariant)); }
    CommodityStockInfo stock;
    CommodityFutureInfo future;
    std::int16_t forex_type;
};

// The instrument part shared by information records and list rows.
struct CommodityInstrumentPart {
    char display_code[32];
    wchar_t name[32];
    char py_name[32];
    std::int32_t precision;
    double price_tick;
    std::int16_t trading_times[16];
    std::int16_t candle_align_type;
    std::int32_t time_zone;
    char currency[8];
    char status_code[32];
    std::int32_t sort_weight;
    CommodityInfoVariant variant;
};

// The quote values common to every instrument, of list rows and pushed ticks.
struct CommodityQuoteFields {
    std::int64_t timestamp;
    std::int32_t trading_day;
    double last_price;
    double bid_prices[10];
    std::int32_t bid_volumes[10];
    double ask_prices[10];
    std::int32_t ask_volumes[10];
    double open_price;
    double highest_price;
    double lowest_price;
    std::int64_t volume;
    std::int64_t total_volume;
    double turnover;
    double total_turnover;
    double pre_close_price;
    double close_price;
    double upper_limit_price;
    double lower_limit_price;
    double average_price;
    double change;
    double change_percent;
    std::int16_t direction;
    std::int16_t nature;
    std::int64_t inside;
    std::int64_t outside;
    std::int16_t int_out_flag;
    double amplitude;
    double order_ratio;
    std::int32_t order_diff;
    double volume_ratio;
    std::int64_t last_trade_volume;
    char trading_phase_code[16];
    bool is_deal;
};

// Quote statistics of a stock list row.
struct CommodityStockQuote {
    double total_value;
    double circulation_market_value;
    double price_earning_ratio;
    double price_book_value_ratio;
    double turnover_rate;
    double fund_in;
    double fund_out;
    std::int32_t up_count;
    std::int32_t down_count;
    std::int32_t flat_count;
    double change_percent_from_list;
    double up_percent;
    double net_fund_in;
    std::int64_t after_hours_total_volume;
    double after_hours_total_turnover;
    std::int32_t after_hours_bid_volume;
    std::int32_t after_hours_ask_volume;
    double static_price_earning_ratio;
};

// Quote values of a futures, option or spot list row; the option values are used for type 2 only.
struct CommodityFutureQuote {
    std::int64_t pre_open_interest;
    std::int64_t open_interest;
    std::int64_t total_open_interest;
    std::int64_t daily_open_interest_diff;
    std::int64_t open_position;
    std::int64_t close_position;
    double pre_settlement_price;
    double settlement_price;
    std::int16_t option_money_type;
    double implied_volatility;
    double intrinsic_value;
    double time_value;
    double gearing;
    double effective_gearing;
    double premium_rate;
    double delta;
    double pre_delta;
    double gamma;
    double rho;
    double theta;
    double vega;
    double virtual_rate;
    double estimate_margin;
};

union CommodityQuoteVariant {
    CommodityQuoteVariant() { std::memset(static_cast<void*>(this), 0, sizeof(CommodityQuoteVariant)); }
    CommodityStockQuote stock;
    CommodityFutureQuote future;
};

// The quote part of a list row.
struct CommodityQuotePart : CommodityQuoteFields {
    CommodityQuoteVariant variant;
};

// The further values of a stock list row.
struct CommodityStockFurther {
    double change_percent_5min;
    double highest_price_52week;
    double lowest_price_52week;
    double change_percent_1min;
    double change_percent_3min;
    double change_percent_10min;
    double change_percent_15min;
    std::int32_t raising_limit_day_count;
    double nq_reference_price;
    std::int32_t nq_matching_volume;
    std::int32_t nq_unmatching_volume;
    bool nq_after_hours_trading;
    double exchange_price;
    wchar_t industry_name[32];
    wchar_t region_name[32];
};

struct CommodityFutureFurther {
    double future_calc1;
    double future_calc2;
};

// The further part of a list row.
union CommodityFurtherPart {
    CommodityFurtherPart() { std::memset(static_cast<void*>(this), 0, sizeof(CommodityFurtherPart)); }
    CommodityStockFurther stock;
    CommodityFutureFurther future;
};

// One instrument's list values.
struct CommodityListData {
    CommodityInstrumentPart instrument;
    CommodityQuotePart quote;
    CommodityFurtherPart further;
};

// Statistics of a pushed stock tick.
struct CommodityTickStock {
    double total_value;
    double circulation_market_value;
    double price_earning_ratio;
    double price_book_value_ratio;
    double turnover_rate;
    double fund_in;
    double fund_out;
    std::int32_t up_count;
    std::int32_t down_count;
    std::int32_t flat_count;
    double change_percent_from_list;
    double up_percent;
    std::int64_t after_hours_total_volume;
    double after_hours_total_turnover;
    std::int32_t after_hours_bid_volume;
    std::int32_t after_hours_ask_volume;
    double static_price_earning_ratio;
};

// Values of a pushed futures, option or spot tick; the option values are used for type 2 only.
struct CommodityTickFuture {
    std::int64_t pre_open_interest;
    std::int64_t open_interest;
    std::int64_t total_open_interest;
    std::int64_t open_position;
    std::int64_t close_position;
    std::int64_t daily_open_interest_diff;
    double pre_settlement_price;
    double settlement_price;
    std::int16_t option_money_type;
    double implied_volatility;
    double intrinsic_value;
    double time_value;
    double gearing;
    double effective_gearing;
    double premium_rate;
    double delta;
    double pre_delta;
    double gamma;
    double rho;
    double theta;
    double vega;
    double underlying_last_price;
    double underlying_pre_settlement_price;
    double virtual_rate;
    double estimate_margin;
};

union CommodityTickVariant {
    CommodityTickVariant() { std::memset(static_cast<void*>(this), 0, sizeof(CommodityTickVariant)); }
    CommodityTickStock stock;
    CommodityTickFuture future;
};

// The values of one pushed tick.
struct CommodityTickPart : CommodityQuoteFields {
    CommodityTickVariant variant;
};

}  // namespace norvane::tessel::dataservice
