/*
 * Checks the plain record types that pass between the data service and its callers, without any
 * service or client. The tests fix what callers may rely on when they create, copy, move or sort
 * records: zeroed starting values, snapshots shared between copies, value items copied, and an
 * ordering for the keys of sets. Each test builds its own records, so they share no state and can
 * run in any order.
 */
#include "dataservice/service/CodeTableItem.h"
#include "dataservice/service/ConnectResponseInfo.h"
#include "dataservice/service/MarketRecords.h"
#include "dataservice/service/MarketRequests.h"
#include "dataservice/service/QuoteServerInfo.h"
#include "dataservice/service/TradeRecords.h"
#include "dataservice/service/ValueRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace norvane::tessel::dataservice::test {

namespace {

TEST(RecordsTest, DefaultsAreZeroAndEmpty)
{
    // A const object without an initialiser compiles only if its type supplies the starting values
    // itself, through member initialisers or a constructor.
    const UpdateResponse update;
    EXPECT_EQ(update.code, 0);
    EXPECT_TRUE(update.current_version.empty() && update.new_version.empty() && update.status.empty() && update.message.empty());
    EXPECT_EQ(update.downloaded_size, 0);

    const ConnectResponseInfo event;
    EXPECT_EQ(event.status, 0);
    // Every byte is examined, not just the first, so the whole buffer must start cleared.
    EXPECT_TRUE(std::all_of(std::begin(event.message), std::end(event.message), [](char c) { return c == '\0'; }));
    const CodeTableItem item;
    EXPECT_EQ(item.name[63], '\0');
    EXPECT_FALSE(item.isReg);
    EXPECT_EQ(QuoteServerInfo().port, 0);

    const LoginRequest login;
    EXPECT_TRUE(login.request_id.empty() && login.account.empty() && login.password.empty() && login.verification_code.empty() &&
                login.account_type.empty() && login.branch_code.empty());
    const Response response;
    EXPECT_EQ(response.code, 0);
    EXPECT_TRUE(response.message.empty() && response.request_id.empty());
    const SendOrderRequest order;
    EXPECT_EQ(order.price, 0);
    EXPECT_EQ(order.key, CommodityKey());

    const CandleData candle;
    EXPECT_EQ(candle.values.stock.after_hours_total_turnover, 0);
    const QXSnapShot snapshot;
    // The last element of the array is read, which would miss its zero if only the first were set.
    EXPECT_EQ(snapshot.data.bidVolume[9], 0);
    EXPECT_EQ(snapshot.data.kind, 0);
}

TEST(RecordsTest, CopiesShareSnapshotsAndCopyValueItems)
{
    GetCommodityListResponse list;
    list.items.push_back(std::make_shared<CommoditySnapshot>(MarketCategory::DomesticStock, ParseCommodityKey("600000.SH.S")));
    const GetCommodityListResponse listCopy = list;
    // Comparing shared pointers compares addresses: the copied list refers to the same snapshot,
    // so a change made through one list shows in the other.
    EXPECT_EQ(listCopy.items[0], list.items[0]);

    GetCandleDataResponse candles;
    candles.candles.emplace_back();
    candles.candles[0].values.future.open_interest = 5;
    GetCandleDataResponse candlesCopy = candles;
    // Candles are held by value, so setting 6 in the copy must leave the 5 in the original.
    candlesCopy.candles[0].values.future.open_interest = 6;
    EXPECT_EQ(candles.candles[0].values.future.open_interest, 5);

    GetCommodityInfoRequest request;
    request.keys.insert(ParseCommodityKey("600000.SH.S"));
    // The same text is parsed twice into separate keys. They compare equal by content, so the set
    // keeps one.
    request.keys.insert(ParseCommodityKey("600000.SH.S"));
    EXPECT_EQ(request.keys.size(), 1u);

    TradeDataPush push;
    push.order = std::make_shared<OrderListItem>();
    push.capital = std::make_shared<GetCapitalResponse>();
    const TradeDataPush pushCopy = push;
    EXPECT_EQ(pushCopy.order, push.order);
    EXPECT_EQ(pushCopy.capital, push.capital);
    // One reference is held by push and one by its copy; copying made no second order.
    EXPECT_EQ(push.order.use_count(), 2);
}

TEST(RecordsTest, MovingTakesTextsAndListsAndCopiesScalars)
{
    GetOrderListResponse source;
    source.code = 7;
    source.message = L"done";
    source.orders.emplace_back();
    const GetOrderListResponse target = std::move(source);
    EXPECT_EQ(target.code, 7);
    EXPECT_EQ(target.orders.size(), 1u);
    // Moving does not reset a scalar. The code stays 7 in the source, so it cannot be used to tell
    // whether a response was moved from.
    EXPECT_EQ(source.code, 7);
    EXPECT_TRUE(source.orders.empty());
    EXPECT_TRUE(source.message.empty());
}

TEST(RecordsTest, UiKeysOrderByUuidInCodeUnitsThenKind)
{
    // This needs a wchar_t wider than 16 bits; in a 16-bit one the value would be cut to 0.
    const std::wstring supplementary(1, wchar_t(0x10000));
    const std::set<UI_Key> keys = {{L"\uFFFF", 1}, {supplementary, 1}, {L"ab", 1}, {L"a", 7}, {L"a", 2}, {L"a", 2}};
    // In UTF-16 code units U+10000 is D800 DC00, and D800 is below FFFF, so it sorts before U+FFFF
    // although its code point is higher. A shorter uuid comes before one it begins, equal uuids go
    // by kind, and the repeated pair collapses, leaving five of six.
    const std::vector<UI_Key> expected = {{L"a", 2}, {L"a", 7}, {L"ab", 1}, {supplementary, 1}, {L"\uFFFF", 1}};
    EXPECT_EQ(std::vector<UI_Key>(keys.begin(), keys.end()), expected);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
