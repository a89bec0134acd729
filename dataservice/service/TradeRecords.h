/*
 * Three families of plain records share small bases: requests and responses carry a request id,
 * which ties a reply to its question, and pushes carry a channel instead. List responses hold
 * their items by value, while the data push points to the same item types through shared pointers.
 * The bases have no virtual members, so a base pointer can neither be cast dynamically to the
 * derived record nor be used to delete it, and copying into a base object drops the derived
 * members.
 */
#pragma once

#include "dataservice/service/CommodityKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The records of a trading channel: requests, responses and pushes for connecting, logging in and
// out, the account, capital, orders, trades, positions, credit, money transfers, timestamps and
// extensions. They are exported value types only: no operation of the system uses them yet. Numbers
// start at 0, texts and lists empty, keys all zero; prices and amounts are doubles, volumes integers.
namespace norvane::tessel::dataservice {

// The id starts empty and is not generated here; whoever sends the request has to set it for a
// reply to be matched.
struct Request {
    std::wstring request_id;
};

struct Push {
    std::wstring channel;
};

// The result code and message in the shape of ResponseInfo, then the id of the request answered.
struct Response {
    // The default 0 is also what an unfilled response shows, so the code means something only once
    // a reply has been stored.
    std::int32_t code = 0;
    std::wstring message;
    std::wstring request_id;
};

// These add no members but remain distinct types, so overloads and templates can tell the
// operations apart.
struct ConnectRequest : Request {};
struct LogoutRequest : Request {};
struct GetConnStatusRequest : Request {};
struct GetAccountRequest : Request {};
struct GetCapitalRequest : Request {};
struct GetPositionListRequest : Request {};
struct GetTradeListRequest : Request {};
struct GetMoneyTransferListRequest : Request {};
struct GetTimestampRequest : Request {};

// The account type is text here, an 8-bit number in LoginResponse and a 32-bit number in
// GetAccountResponse, so the values cannot be compared without conversion.
struct LoginRequest : Request {
    std::wstring account;
    std::wstring password;
    std::wstring verification_code;
    std::wstring account_type;
    std::wstring branch_code;
};

// Names no account, although the response does.
struct ChangePasswordRequest : Request {
    std::wstring old_password;
    std::wstring new_password;
};

// Gives a start but no count or end. The trade, position and transfer list requests have no
// position at all.
struct GetOrderListRequest : Request {
    std::int32_t start_pos = 0;
};

struct GetCreditRequest : Request {
    std::wstring account;
    std::int16_t credit_type = 0;
};

struct SendOrderRequest : Request {
    CommodityKey key;
    std::int16_t direction = 0;
    std::int16_t offset_flag = 0;
    std::int16_t price_type = 0;
    // Eight bits here and in CancelOrderRequest, but 16 bits in the order, trade and position
    // items; copying from an item back into a request narrows the value.
    std::int8_t hedge_flag = 0;
    std::int16_t order_type = 0;
    double price = 0;
    // Volumes are 32-bit here, while the limits in CommodityTradeInfo are 64-bit. Compare in 64
    // bits, since narrowing a limit first could change it.
    std::int32_t volume = 0;
    std::int32_t min_volume = 0;
    std::int32_t time_condition = 0;
    std::wstring remark;
};

// Carries the instrument, direction, price and volume besides the order id; nothing here checks
// that they belong to that order.
struct CancelOrderRequest : Request {
    std::wstring order_id;
    CommodityKey key;
    std::int16_t direction = 0;
    std::int8_t hedge_flag = 0;
    double price = 0;
    std::int32_t volume = 0;
};

struct TransferMoneyRequest : Request {
    std::wstring account;
    // A 32-bit number, unlike the 16-bit direction of orders and positions.
    std::int32_t direction = 0;
    double amount = 0;
    std::wstring bank_password;
    std::wstring fund_password;
};

// Holds the same instrument and order kind members as CommodityTradeInfoKey, but flat and with a
// price added, so a change to one does not reach the other.
struct GetMaxOrderVolumeRequest : Request {
    CommodityKey key;
    std::int16_t direction = 0;
    std::int16_t offset_flag = 0;
    std::int16_t price_type = 0;
    double price = 0;
};

// The instrument and order kind a trade-information query is about; copied as a whole.
struct CommodityTradeInfoKey {
    CommodityKey key;
    std::int16_t direction = 0;
    std::int16_t offset_flag = 0;
    std::int16_t price_type = 0;
};

// The trading terms of an instrument; copied as a whole.
struct CommodityTradeInfo {
    // All terms start at 0, including the tick and the multiple, so check that they were filled in
    // before dividing by them.
    double price_tick = 0;
    double margin_ratio = 0;
    double commission_rate = 0;
    std::int64_t volume_multiple = 0;
    std::int64_t min_order_volume = 0;
    std::int64_t max_order_volume = 0;
};

struct GetCommodityTradeInfoRequest : Request {
    CommodityTradeInfoKey query;
};

struct ExtensionRequest : Request {
    std::wstring function;
    std::wstring parameter;
    // Narrow text beside wide function and parameter names. A std::string keeps its length, so the
    // payload may contain zero bytes.
    std::string payload;
};

struct OrderListItem {
    std::wstring account;
    std::wstring order_id;
    std::wstring exchange_order_id;
    std::int8_t order_source = 0;
    // Dates and times are text here, not the 64-bit timestamps of the market records. No format is
    // enforced, so text order is time order only if every value uses the same fixed-width layout.
    std::wstring order_date;
    std::wstring order_time;
    std::wstring cancel_time;
    std::int32_t order_status = 0;
    double price = 0;
    CommodityKey key;
    std::wstring name;
    std::int16_t direction = 0;
    std::int16_t offset_flag = 0;
    std::int16_t price_type = 0;
    std::int16_t hedge_flag = 0;
    double frozen_amount = 0;
    std::int32_t volume = 0;
    std::wstring status_text;
    // Ordered, traded and cancelled volumes are stored separately, and no member holds what is
    // still open.
    std::int32_t traded_volume = 0;
    std::int32_t cancelled_volume = 0;
    double traded_amount = 0;
    double traded_price = 0;
    double frozen_margin = 0;
    double frozen_commission = 0;
    std::int32_t min_volume = 0;
    std::int32_t time_condition = 0;
    std::int16_t order_type = 0;
    std::wstring remark;
    std::int16_t submit_status = 0;
    std::wstring error_text;
};

struct TradeListItem {
    std::wstring account;
    std::wstring trade_id;
    // Links the trade to its order; several trades can carry the same order id.
    std::wstring order_id;
    std::wstring exchange_order_id;
    std::wstring trade_date;
    std::wstring trade_time;
    std::int32_t trade_type = 0;
    double price = 0;
    CommodityKey key;
    std::wstring name;
    std::int16_t direction = 0;
    std::int16_t offset_flag = 0;
    std::int16_t hedge_flag = 0;
    double amount = 0;
    std::int32_t volume = 0;
    double commission = 0;
    double stamp_tax = 0;
    double transfer_fee = 0;
    double close_profit = 0;
    std::int32_t seat = 0;
    std::int32_t sequence = 0;
    std::wstring remark;
};

struct PositionListItem {
    std::wstring account;
    std::wstring position_date;
    std::int32_t position_type = 0;
    double cost_price = 0;
    CommodityKey key;
    std::wstring name;
    std::int16_t direction = 0;
    std::int16_t hedge_flag = 0;
    double market_value = 0;
    std::int32_t volume = 0;
    std::int32_t available_volume = 0;
    std::int32_t frozen_volume = 0;
    double open_cost = 0;
    double position_cost = 0;
    double position_profit = 0;
    double close_profit = 0;
    double margin = 0;
    double last_price = 0;
    // The today and yesterday figures are independent of volume, available_volume and
    // frozen_volume: updating one group does not update the other.
    std::int32_t today_volume = 0;
    std::int32_t yesterday_volume = 0;
    std::int32_t today_available = 0;
    std::int32_t yesterday_available = 0;
    std::int32_t today_frozen = 0;
    std::int32_t yesterday_frozen = 0;
    std::int32_t buy_volume = 0;
    std::int32_t sell_volume = 0;
    double buy_amount = 0;
    double sell_amount = 0;
    double commission = 0;
    double dividend = 0;
    // A 16-bit number here, 32-bit in GetCapitalResponse and text in TransferMoneyResponse.
    std::int16_t currency = 0;
    std::wstring remark;
    std::int32_t seat = 0;
};

struct MoneyTransferListItem {
    std::wstring serial_number;
    std::wstring bank_code;
    double amount = 0;
    std::int32_t direction = 0;
    double balance = 0;
    std::wstring transfer_date;
    std::wstring transfer_time;
};

struct CreditListItem {
    std::wstring account;
    std::wstring contract_id;
    std::wstring contract_type;
    std::int16_t credit_type = 0;
    std::wstring start_date;
    std::wstring end_date;
    double amount = 0;
    std::int32_t volume = 0;
    std::int32_t status = 0;
    std::int32_t rate_days = 0;
    std::wstring remark;
};

// Adds nothing to the base: the outcome is the code and message alone.
struct ConnectResponse : Response {};
struct CancelOrderResponse : Response {};

struct LoginResponse : Response {
    std::int8_t login_status = 0;
    std::int8_t account_type = 0;
};

struct LogoutResponse : Response {
    std::wstring reason;
};

struct GetAccountResponse : Response {
    std::wstring account;
    std::wstring account_name;
    std::int32_t account_type = 0;
};

struct ChangePasswordResponse : Response {
    std::wstring account;
    std::wstring password_type;
    std::wstring detail;
};

// Serves both as the reply to a capital query and as the capital part of TradeDataPush. In a push
// the inherited code, message and request id are present too and keep their defaults unless set.
struct GetCapitalResponse : Response {
    double pre_balance = 0;
    double balance = 0;
    double available = 0;
    double frozen_cash = 0;
    double frozen_margin = 0;
    double frozen_commission = 0;
    double margin = 0;
    double commission = 0;
    double close_profit = 0;
    double position_profit = 0;
    double market_value = 0;
    double total_asset = 0;
    double withdrawable = 0;
    double deposit = 0;
    double withdraw = 0;
    double credit = 0;
    double mortgage = 0;
    double reserve = 0;
    double risk_degree = 0;
    std::int32_t currency = 0;
    double pre_credit = 0;
    double interest = 0;
    std::wstring account;
};

struct GetConnStatusResponse : Response {
    std::int32_t status = 0;
};

struct GetMaxOrderVolumeResponse : Response {
    std::int32_t max_volume = 0;
};

struct GetTimestampResponse : Response {
    std::int64_t timestamp = 0;
};

struct SendOrderResponse : Response {
    // A list, because one request can yield several orders. It starts empty, so check it before
    // taking the first id.
    std::vector<std::wstring> order_ids;
};

struct GetOrderListResponse : Response {
    std::vector<OrderListItem> orders;
};

struct GetTradeListResponse : Response {
    std::vector<TradeListItem> trades;
};

struct GetPositionListResponse : Response {
    std::vector<PositionListItem> positions;
};

struct GetMoneyTransferListResponse : Response {
    std::vector<MoneyTransferListItem> transfers;
};

struct GetCreditResponse : Response {
    std::vector<CreditListItem> credits;
};

struct TransferMoneyResponse : Response {
    std::wstring serial_number;
    std::int32_t direction = 0;
    double amount = 0;
    std::wstring bank_code;
    std::wstring bank_account;
    std::wstring currency;
    std::wstring status;
    std::wstring status_text;
    double balance = 0;
    std::wstring transfer_date;
    std::wstring transfer_time;
};

// Returns the query beside the terms, so the answer can be stored by instrument and order kind
// without keeping the request.
struct GetCommodityTradeInfoResponse : Response {
    CommodityTradeInfoKey query;
    CommodityTradeInfo trade_info;
};

// Repeats the function but not the parameter; the request id separates two calls of the same
// function.
struct ExtensionResponse : Response {
    std::wstring function;
    std::string payload;
};

struct TradeStatusPush : Push {
    std::int16_t status = 0;
};

// Changes of the trading state, each with what kind of change it is.
struct TradeDataPush : Push {
    // Each action number belongs to the pointer after it. The four pairs are independent, and the
    // pointers start null, so test each one before use: an action of 0 is also the default. Copies
    // of the push share the records, so a change through one copy shows in the others.
    std::int32_t order_action = 0;
    std::shared_ptr<OrderListItem> order;
    std::int32_t trade_action = 0;
    std::shared_ptr<TradeListItem> trade;
    std::int32_t position_action = 0;
    std::shared_ptr<PositionListItem> position;
    std::int32_t capital_action = 0;
    std::shared_ptr<GetCapitalResponse> capital;
};

}  // namespace norvane::tessel::dataservice
