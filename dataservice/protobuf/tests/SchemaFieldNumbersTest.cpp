// Every field of market.proto against the numbers the servers use: a number changed in the schema
// breaks the wire form of every message that carries the field, so each one is checked by name.

#include "dataservice/protobuf/market.pb.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::comm::test {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// One message of the schema with the number of each of its fields.
struct MessageFields {
    // The plain name without the package, as the lookup within the file expects it. It must be a
    // top-level message, since nested ones are neither found nor counted by the test.
    std::string message;
    // Field names as spelled in the schema, each with its number. The same name may have different
    // numbers in different messages: key is 1 in CommodityInfo, 1102 in CommodityListItem and 2 in
    // CommodityTickData. Gaps are normal, as between 117 and 119 in CommodityTickData, because the
    // test compares the number of fields and not the highest number. An empty list is a statement
    // too: GetFutureCapitalFlowRequest must have no fields.
    std::vector<std::pair<std::string, int>> fields;
};

// In the order of the file.
const std::vector<MessageFields> kMarketFields = {
    {"CommodityKey", {{"type", 1}, {"exchange_code", 2}, {"code", 3}}},
    {"CommodityInfo", {{"key", 1}, {"display_code", 2}, {"name", 3}, {"py_name", 4}, {"precision", 5},
            {"price_tick", 6}, {"trading_times", 7}, {"candle_align_type", 8}, {"time_zone", 9}, {"currency", 10},
            {"status_code", 11}, {"sort_weight", 12}, {"stock_type", 100}, {"stock_status", 101}, {"list_date", 102},
            {"total_stock", 103}, {"circulation_stock", 104}, {"net_asset", 105}, {"net_profit", 106},
            {"net_asset_per_share", 107}, {"margin_trading", 108}, {"lot_size", 109}, {"list_day_count", 110},
            {"nq_transfer_status", 111}, {"issue_price", 112}, {"nq_transfer_type", 113},
            {"stock_exchange_type", 114}, {"pre_net_profit", 115}, {"future_type", 200}, {"product_code", 201},
            {"product_name", 202}, {"max_market_order_volume", 203}, {"min_market_order_volume", 204},
            {"max_limit_order_volume", 205}, {"min_limit_order_volume", 206}, {"volume_multiple", 207},
            {"create_date", 208}, {"open_date", 209}, {"expire_date", 210}, {"start_deliv_date", 211},
            {"end_deliv_date", 212}, {"future_status", 213}, {"position_type", 214}, {"position_date_type", 215},
            {"long_margin_ratio", 216}, {"short_margin_ratio", 217}, {"margin_type", 218}, {"main_type", 219},
            {"remaining_day_count", 220}, {"option_type", 300}, {"underlying_commodity_key", 301},
            {"call_put_type", 302}, {"strike_price", 303}, {"strike_mode", 304}, {"option_status", 305},
            {"option_month", 306}, {"forex_type", 400}, {"spot_type", 500}}},
    {"CommodityListItem", {{"category", 1101}, {"key", 1102}, {"display_code", 1103}, {"name", 1104},
            {"py_name", 1105}, {"precision", 1106}, {"price_tick", 1107}, {"trading_times", 1108},
            {"candle_align_type", 1109}, {"time_zone", 1110}, {"currency", 1111}, {"status_code", 1112},
            {"sort_weight", 1113}, {"timestamp", 1201}, {"trading_day", 1202}, {"last_price", 1203},
            {"bid_price1", 1204}, {"bid_volume1", 1205}, {"ask_price1", 1206}, {"ask_volume1", 1207},
            {"open_price", 1208}, {"highest_price", 1209}, {"lowest_price", 1210}, {"volume", 1211},
            {"total_volume", 1212}, {"turnover", 1213}, {"total_turnover", 1214}, {"pre_close_price", 1215},
            {"close_price", 1216}, {"upper_limit_price", 1217}, {"lower_limit_price", 1218}, {"average_price", 1219},
            {"change", 1220}, {"change_percent", 1221}, {"direction", 1222}, {"nature", 1223}, {"inside", 1224},
            {"outside", 1225}, {"int_out_flag", 1226}, {"amplitude", 1227}, {"order_ratio", 1228},
            {"order_diff", 1229}, {"volume_ratio", 1230}, {"last_trade_volume", 1231}, {"bid_prices", 1232},
            {"bid_volumes", 1233}, {"ask_prices", 1234}, {"ask_volumes", 1235}, {"trading_phase_code", 1236},
            {"is_deal", 1237}, {"stock_type", 2101}, {"stock_status", 2102}, {"list_date", 2103},
            {"total_stock", 2104}, {"circulation_stock", 2105}, {"net_asset", 2106}, {"net_profit", 2107},
            {"net_asset_per_share", 2108}, {"margin_trading", 2109}, {"lot_size", 2110}, {"list_day_count", 2111},
            {"nq_transfer_status", 2112}, {"issue_price", 2113}, {"nq_transfer_type", 2114},
            {"stock_exchange_type", 2115}, {"reverse_repo_trading_date", 2116}, {"reverse_repo_dated_date", 2117},
            {"reverse_repo_payment_date", 2118}, {"reverse_repo_withdraw_date", 2119},
            {"reverse_repo_occupation_days", 2120}, {"pre_net_profit", 2121}, {"total_value", 2208},
            {"circulation_market_value", 2209}, {"price_earning_ratio", 2210}, {"price_book_value_ratio", 2211},
            {"turnover_rate", 2212}, {"fund_in", 2213}, {"fund_out", 2214}, {"up_count", 2215}, {"down_count", 2216},
            {"flat_count", 2217}, {"change_percent_from_list", 2218}, {"up_percent", 2220}, {"net_fund_in", 2221},
            {"after_hours_total_volume", 2222}, {"after_hours_total_turnover", 2223},
            {"after_hours_bid_volume", 2224}, {"after_hours_ask_volume", 2225}, {"static_price_earning_ratio", 2226},
            {"change_percent_5min", 2401}, {"highest_price_52week", 2402}, {"lowest_price_52week", 2403},
            {"change_percent_1min", 2404}, {"change_percent_3min", 2405}, {"change_percent_10min", 2406},
            {"change_percent_15min", 2407}, {"raising_limit_day_count", 2408}, {"nq_reference_price", 2409},
            {"nq_matching_volume", 2410}, {"nq_unmatching_volume", 2411}, {"nq_after_hours_trading", 2412},
            {"exchange_price", 2413}, {"industry_name", 2501}, {"region_name", 2502}, {"future_type", 3101},
            {"product_code", 3102}, {"product_name", 3103}, {"max_market_order_volume", 3104},
            {"min_market_order_volume", 3105}, {"max_limit_order_volume", 3106}, {"min_limit_order_volume", 3107},
            {"volume_multiple", 3108}, {"create_date", 3109}, {"open_date", 3110}, {"expire_date", 3111},
            {"start_deliv_date", 3112}, {"end_deliv_date", 3113}, {"future_status", 3114}, {"position_type", 3115},
            {"position_date_type", 3116}, {"long_margin_ratio", 3117}, {"short_margin_ratio", 3118},
            {"margin_type", 3119}, {"main_type", 3120}, {"remaining_day_count", 3121}, {"pre_open_interest", 3201},
            {"open_interest", 3202}, {"total_open_interest", 3203}, {"daily_open_interest_diff", 3204},
            {"open_position", 3205}, {"close_position", 3206}, {"pre_settlement_price", 3207},
            {"settlement_price", 3208}, {"future_calc1", 3401}, {"future_calc2", 3402}, {"option_type", 4101},
            {"underlying_commodity_key", 4102}, {"call_put_type", 4103}, {"strike_price", 4104},
            {"strike_mode", 4105}, {"option_status", 4106}, {"option_month", 4107}, {"option_money_type", 4201},
            {"implied_volatility", 4202}, {"intrinsic_value", 4203}, {"time_value", 4204}, {"gearing", 4205},
            {"effective_gearing", 4206}, {"premium_rate", 4207}, {"delta", 4208}, {"pre_delta", 4209},
            {"gamma", 4210}, {"rho", 4211}, {"theta", 4212}, {"vega", 4213}, {"virtual_rate", 4214},
            {"estimate_margin", 4215}, {"spot_type", 6101}}},
    {"CommodityTickData", {{"category", 1}, {"key", 2}, {"timestamp", 3}, {"trading_day", 4}, {"last_price", 5},
            {"bid_prices", 6}, {"bid_volumes", 7}, {"ask_prices", 8}, {"ask_volumes", 9}, {"open_price", 10},
            {"highest_price", 11}, {"lowest_price", 12}, {"volume", 13}, {"total_volume", 14}, {"turnover", 15},
            {"total_turnover", 16}, {"pre_close_price", 17}, {"close_price", 18}, {"upper_limit_price", 19},
            {"lower_limit_price", 20}, {"average_price", 21}, {"change", 22}, {"change_percent", 23},
            {"direction", 24}, {"nature", 25}, {"inside", 26}, {"outside", 27}, {"int_out_flag", 28},
            {"amplitude", 29}, {"order_ratio", 30}, {"order_diff", 31}, {"volume_ratio", 32},
            {"last_trade_volume", 33}, {"trading_phase_code", 34}, {"is_deal", 35}, {"total_value", 107},
            {"circulation_market_value", 108}, {"price_earning_ratio", 109}, {"price_book_value_ratio", 110},
            {"turnover_rate", 111}, {"fund_in", 112}, {"fund_out", 113}, {"up_count", 114}, {"down_count", 115},
            {"flat_count", 116}, {"change_percent_from_list", 117}, {"up_percent", 119},
            {"after_hours_total_volume", 120}, {"after_hours_total_turnover", 121}, {"after_hours_bid_volume", 122},
            {"after_hours_ask_volume", 123}, {"static_price_earning_ratio", 124}, {"pre_open_interest", 200},
            {"open_interest", 201}, {"total_open_interest", 202}, {"open_position", 203}, {"close_position", 204},
            {"daily_open_interest_diff", 205}, {"pre_settlement_price", 206}, {"settlement_price", 207},
            {"option_money_type", 300}, {"implied_volatility", 301}, {"intrinsic_value", 302}, {"time_value", 303},
            {"gearing", 304}, {"effective_gearing", 305}, {"premium_rate", 306}, {"delta", 307}, {"pre_delta", 308},
            {"gamma", 309}, {"rho", 310}, {"theta", 311}, {"vega", 312}, {"underlying_last_price", 313},
            {"underlying_pre_settlement_price", 314}, {"virtual_rate", 315}, {"estimate_margin", 316}}},
    {"CommodityCandleData", {{"timestamp", 1}, {"display_timestamp", 2}, {"trading_day", 3}, {"open", 4}, {"high", 5},
            {"low", 6}, {"close", 7}, {"volume", 8}, {"total_volume", 9}, {"turnover", 10}, {"total_turnover", 11},
            {"turnover_rate", 12}, {"open_interest", 13}, {"total_open_interest", 14},
            {"after_hours_total_volume", 15}, {"after_hours_total_turnover", 16}}},
    {"CommodityMinuteData", {{"timestamp", 1}, {"display_timestamp", 2}, {"trading_day", 3}, {"price", 4},
            {"average_price", 5}, {"volume", 6}, {"total_volume", 7}, {"change", 8}, {"change_percent", 9},
            {"pre_close_price", 10}, {"open_interest", 11}, {"total_open_interest", 12}, {"pre_settlement_price", 13},
            {"red_green_bar", 14}, {"implied_volatility", 15}}},
    {"CommodityTradeDetailData", {{"timestamp", 1}, {"trading_day", 2}, {"price", 3}, {"volume", 4},
            {"total_volume", 5}, {"pre_close_price", 6}, {"direction", 7}, {"nature", 8}, {"open_interest", 9},
            {"total_open_interest", 10}, {"pre_settlement_price", 11}}},
    {"CommodityPriceVolumeData", {{"price", 1}, {"buy_count", 2}, {"buy_volume", 3}, {"sell_count", 4},
            {"sell_volume", 5}}},
    {"SearchCommodityData", {{"key", 1}, {"display_code", 2}, {"name", 3}, {"py_name", 4}, {"stock_type", 5},
            {"margin_trading", 6}, {"stock_exchange_type", 7}}},
    {"StockBlockListData", {{"key", 1}, {"name", 2}, {"stock_type", 3}, {"change", 4}, {"change_percent", 5},
            {"stock_count", 6}}},
    {"StockBlockRankingData", {{"block_item", 1}, {"stock_items", 2}}},
    {"GetMultiMarketCommodityInfoRequestItem", {{"category", 1}, {"timestamp", 2}}},
    {"GetMultiMarketCommodityInfoResponseItem", {{"category", 1}, {"timestamp", 2}, {"infos", 3}}},
    {"StockCapitalFlowData", {{"timestamp", 1}, {"super_volume", 2}, {"super_volume_in", 3}, {"super_volume_out", 4},
            {"super_amount", 5}, {"super_amount_in", 6}, {"super_amount_out", 7}, {"big_volume", 8},
            {"big_volume_in", 9}, {"big_volume_out", 10}, {"big_amount", 11}, {"big_amount_in", 12},
            {"big_amount_out", 13}, {"middle_volume", 14}, {"middle_volume_in", 15}, {"middle_volume_out", 16},
            {"middle_amount", 17}, {"middle_amount_in", 18}, {"middle_amount_out", 19}, {"small_volume", 20},
            {"small_volume_in", 21}, {"small_volume_out", 22}, {"small_amount", 23}, {"small_amount_in", 24},
            {"small_amount_out", 25}}},
    {"FuturePositionBillboardData", {{"timestamp", 1}, {"name", 2}, {"key", 3}, {"direction", 4},
            {"open_interest", 5}, {"change", 6}, {"average", 7}, {"profit", 8}, {"product_code", 9},
            {"product_name", 10}}},
    {"FutureWarrantInventoryData", {{"timestamp", 1}, {"inventory", 2}, {"change", 3}}},
    {"FutureCapitalFlowData", {{"product_code", 1}, {"product_name", 2}, {"capital_flow", 3}, {"capital_rate", 4},
            {"capital_amount", 5}, {"trend_rate", 6}, {"speculation_rate", 7}, {"amplitude", 8}, {"turnover", 9}}},
    {"FutureProductInfoData", {{"category", 1}, {"exchange_code", 2}, {"product_code", 3}, {"product_name", 4},
            {"night_trading", 5}, {"is_spread", 6}}},
    {"OptionMonthInfoData", {{"month", 1}, {"remaining_day_count", 2}, {"underlying_commodity_key", 3}}},
    {"OptionProductInfoData", {{"category", 1}, {"product_code", 2}, {"product_name", 3}, {"months", 4}}},
    {"OptionProfitChartData", {{"price", 1}, {"profit", 2}, {"profit_percent", 3}}},
    {"GetCommodityInfoRequest", {{"category", 1}, {"timestamp", 2}, {"keys", 3}}},
    {"GetCommodityInfoResponse", {{"response_info", 1}, {"category", 2}, {"timestamp", 3}, {"infos", 4}}},
    {"GetCommodityListRequest", {{"category", 1}, {"fields", 2}, {"sort_by", 3}, {"sort_direction", 4},
            {"start_pos", 5}, {"end_pos", 6}, {"return_total_count", 7}, {"keywords", 8}, {"keys", 9},
            {"exchange_codes", 10}, {"index_key", 11}, {"night_tradings", 12}, {"stock_types", 101},
            {"nq_transfer_types", 102}, {"future_types", 201}, {"product_codes", 202}, {"main_types", 203},
            {"option_months", 301}, {"call_put_types", 302}, {"extra_filter_types", 901}}},
    {"GetCommodityListResponse", {{"response_info", 1}, {"category", 2}, {"fields", 3}, {"sort_by", 4},
            {"sort_direction", 5}, {"start_pos", 6}, {"end_pos", 7}, {"total_count", 8}, {"items", 9}}},
    {"GetCandleDataRequest", {{"key", 1}, {"period", 2}, {"adjust", 3}, {"begin_timestamp", 4}, {"end_timestamp", 5},
            {"count", 6}, {"period_multiple", 7}}},
    {"GetCandleDataResponse", {{"response_info", 1}, {"key", 2}, {"period", 3}, {"adjust", 4}, {"begin_timestamp", 5},
            {"end_timestamp", 6}, {"count", 7}, {"candles", 8}, {"base_price", 9}}},
    {"GetMinuteDataRequest", {{"key", 1}, {"date", 2}, {"day_count", 3}, {"begin_timestamp", 4}, {"end_timestamp", 5},
            {"include_call_auction", 6}}},
    {"GetMinuteDataResponse", {{"response_info", 1}, {"key", 2}, {"date", 3}, {"day_count", 4},
            {"begin_timestamp", 5}, {"end_timestamp", 6}, {"minutes", 7}, {"call_auction_minutes", 8}}},
    {"GetTradeDetailDataRequest", {{"key", 1}, {"begin_timestamp", 2}, {"end_timestamp", 3}, {"count", 4}}},
    {"GetTradeDetailDataResponse", {{"response_info", 1}, {"key", 2}, {"begin_timestamp", 3}, {"end_timestamp", 4},
            {"count", 5}, {"trade_details", 6}}},
    {"GetPriceVolumeDataRequest", {{"key", 1}, {"date", 2}, {"begin_timestamp", 3}, {"end_timestamp", 4}}},
    {"GetPriceVolumeDataResponse", {{"response_info", 1}, {"key", 2}, {"date", 3}, {"begin_timestamp", 4},
            {"end_timestamp", 5}, {"items", 6}}},
    {"SearchCommodityRequest", {{"categories", 1}, {"keyword", 2}, {"count", 3}, {"stock_types", 4},
            {"future_types", 5}, {"start_pos", 6}, {"ignore_duplicated_code", 7}}},
    {"SearchCommodityResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetCustomCommodityListRequest", {{"keys", 1}, {"fields", 2}, {"sort_by", 3}, {"sort_direction", 4},
            {"start_pos", 5}, {"end_pos", 6}}},
    {"GetCustomCommodityListResponse", {{"response_info", 1}, {"fields", 2}, {"sort_by", 3}, {"sort_direction", 4},
            {"items", 5}, {"start_pos", 6}, {"end_pos", 7}}},
    {"GetMultiMarketCommodityInfoRequest", {{"items", 1}}},
    {"GetMultiMarketCommodityInfoResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetMultiCandleDataRequest", {{"requests", 1}}},
    {"GetMultiCandleDataResponse", {{"response_info", 1}, {"responses", 2}}},
    {"GetStockCapitalFlowDataRequest", {{"key", 1}, {"begin_timestamp", 2}, {"end_timestamp", 3}, {"count", 4}}},
    {"GetStockCapitalFlowDataResponse", {{"response_info", 1}, {"key", 2}, {"begin_timestamp", 3},
            {"end_timestamp", 4}, {"count", 5}, {"items", 6}}},
    {"GetAhStockListRequest", {{"fields", 1}, {"keys", 2}}},
    {"GetAhStockListResponse", {{"response_info", 1}, {"a_stocks", 2}, {"h_stocks", 3}}},
    {"GetStockBlockListRequest", {{"key", 1}, {"count", 2}}},
    {"GetStockBlockListResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetStockBlockRankingRequest", {{"category", 1}, {"block_types", 2}, {"fields", 3}, {"sort_by", 4},
            {"sort_direction", 5}, {"block_count", 6}, {"stock_count", 7}, {"block_start_pos", 8}}},
    {"GetStockBlockRankingResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetMultiStockCapitalFlowDataRequest", {{"requests", 1}}},
    {"GetMultiStockCapitalFlowDataResponse", {{"response_info", 1}, {"responses", 2}}},
    {"GetFuturePositionBillboardRequest", {{"exchange_code", 1}, {"product_code", 2}, {"name", 3},
            {"include_history", 4}}},
    {"GetFuturePositionBillboardResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetFutureWarrantInventoryRequest", {{"exchange_code", 1}, {"product_code", 2}}},
    {"GetFutureWarrantInventoryResponse", {{"response_info", 1}, {"exchange_code", 2}, {"product_code", 3},
            {"unit", 4}, {"items", 5}}},
    {"GetFutureCapitalFlowRequest", {}},
    {"GetFutureCapitalFlowResponse", {{"response_info", 1}, {"items", 2}, {"timestamp", 3}}},
    {"GetFutureProductListRequest", {{"categories", 1}}},
    {"GetFutureProductListResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetOptionMonthListRequest", {{"category", 1}, {"product_code", 2}}},
    {"GetOptionMonthListResponse", {{"response_info", 1}, {"category", 2}, {"product_code", 3}, {"months", 4}}},
    {"GetOptionProductListRequest", {{"categories", 1}}},
    {"GetOptionProductListResponse", {{"response_info", 1}, {"items", 2}}},
    {"GetOptionProfitChartDataRequest", {{"key", 1}, {"split_count", 2}, {"split_percent", 3}}},
    {"GetOptionProfitChartDataResponse", {{"response_info", 1}, {"precision", 2}, {"last_price", 3},
            {"left_price", 4}, {"left_profit", 5}, {"strike_price", 6}, {"strike_profit", 7}, {"middle_price", 8},
            {"middle_profit", 9}, {"right_price", 10}, {"right_profit", 11}, {"profit_list_items", 12}}},
    {"SubscribeTickDataRequest", {{"keys", 1}, {"is_full_subscribe", 2}, {"fields", 3}}},
    {"SubscribeTickDataResponse", {{"response_info", 1}}},
    {"UnsubscribeTickDataRequest", {{"keys", 1}}},
    {"UnsubscribeTickDataResponse", {{"response_info", 1}}},
    {"PushTickData", {{"ticks", 1}}},
};

// Makes the table and the schema match exactly in both directions. Looking up each row finds what
// the schema lacks, and comparing the counts finds what the table lacks: if all distinct names are
// found and the counts agree, there is nothing left over. A binary message carries numbers and no
// names, and a parser sets an unknown number aside without an error. A moved field would therefore
// read as its default rather than fail. Types and labels are not compared, so a field changed from
// an integer to a double passes here.
TEST(SchemaTest, EveryFieldOfMarketProtoKeepsItsNumber)
{
    // The generated code registers its descriptors in this pool when the program starts, so the
    // test reads the schema that was compiled in and needs no file at run time. The name is the
    // path the schema was given to the protobuf compiler, which here has no directory although the
    // header is included with one. The pool owns the descriptors, so nothing is released.
    const FileDescriptor* market = google::protobuf::DescriptorPool::generated_pool()->FindFileByName("market.proto");
    // The lookup gives null when no schema is registered under that name. The test has to stop
    // here, since the next line uses the pointer.
    ASSERT_NE(market, nullptr);
    // A message added to the schema without a row in the table fails here, before any field is
    // compared. The failure shows the two counts but not the name, so the new message has to be
    // looked up in the schema. The cast is there because protobuf counts in int and the vector in
    // an unsigned type.
    ASSERT_EQ(static_cast<std::size_t>(market->message_type_count()), kMarketFields.size());
    // Messages and fields are found by name, so the order of the table has no effect on the
    // result. It just makes the rows easy to compare with the schema.
    for (const MessageFields& expected : kMarketFields) {
        // A renamed message leaves the count above unchanged and shows up here as a null result
        // for its old name.
        const Descriptor* message = market->FindMessageTypeByName(expected.message);
        // This ends the whole test and not just the current row, so the rows after it stay
        // unchecked until the name is put right. The printed name tells which row it was.
        ASSERT_NE(message, nullptr) << expected.message;
        // The one check that notices a field missing from the table, because the loop below walks
        // the table and not the schema. If SubscribeTickDataResponse gained a second field, the
        // loop would still pass and the counts 2 and 1 would differ here. It does not stop the
        // test, so the loop can go on to name a field that is missing from the schema.
        EXPECT_EQ(static_cast<std::size_t>(message->field_count()), expected.fields.size()) << expected.message;
        // For a message with an empty list the loop does nothing, and the count above is its whole
        // check.
        for (const auto& [name, number] : expected.fields) {
            // The spelling must be that of the schema, with underscores, as in
            // change_percent_5min, and not the camel case of the JSON form. A field renamed under
            // the same number keeps its binary form but still fails, since its old name is not
            // found.
            const FieldDescriptor* field = message->FindFieldByName(name);
            if (field == nullptr) {
                // Records the failure and goes on, so one run can report several missing fields.
                // The message names both the message and the field, as many field names occur in
                // more than one message.
                ADD_FAILURE() << expected.message << "." << name << " is missing";
                // Skips the number check, which would use the null pointer.
                continue;
            }
            // Catches what the counts and the names cannot. If bid_prices and bid_volumes of
            // CommodityTickData traded their numbers 6 and 7, both names would be found and the
            // count would agree, and the two failures here would be the only sign. The text after
            // the check tells which field it was, since the numbers alone would not.
            EXPECT_EQ(field->number(), number) << expected.message << "." << name;
        }
    }
}

}  // namespace

}  // namespace norvane::tessel::comm::test
