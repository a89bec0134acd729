/*
 * Feeds protobuf messages to the converters and compares the fixed-size records that come out,
 * with keys also taken the other way. Small tables cover cutting, narrowing and bad UTF-8, and
 * several of them give the same input to the information and the list item converter, since the
 * two differ in places. The larger tests start from the filled sample messages, whose fields carry
 * different numbers, so that a value copied into the wrong field shows up. They also check that
 * parts belonging to another commodity type stay zero. The tests share no state and can run in any
 * order.
 */
#include "SampleMessages.h"
#include "WireBytes.h"

#include "dataservice/protobuf/Converters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace norvane::tessel::comm::test {

namespace {

namespace pb = norvane::server::protobuf;
namespace ds = dataservice;

// Whether nothing of the block was written.
template <class Block>
bool IsZero(const Block& block, std::size_t from = 0)
{
    // Looks at raw bytes, padding included, so it passes only when the whole block was zeroed and
    // not just its named fields. A start offset skips a leading field that is meant to be set.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    return std::all_of(bytes + from, bytes + sizeof(Block), [](unsigned char byte) { return byte == 0; });
}

// Forty characters of a Chinese name.
std::string ChineseName()
{
    // Each character takes three bytes in UTF-8, so the name has 120 bytes but 40 characters. A
    // cut that counted bytes would give a different result from one that counts characters.
    std::string name;
    for (int i = 0; i < 40; ++i) {
        name += "浦";
    }
    return name;
}

// Only the type is set, which is enough to choose the variant. Touching the key also makes it
// present in the message, unlike in a message that has none.
pb::CommodityInfo InfoOfType(pb::CommodityType type)
{
    pb::CommodityInfo info;
    info.mutable_key()->set_type(type);
    return info;
}

// The exchange keeps at most 15 bytes and the code at most 31, which leaves room for a terminating
// zero. The cut counts bytes and may split a character.
TEST(ConvertersTest, KeysKeepTypeAndCutTheirTexts)
{
    struct Case {
        const char* name;
        // A plain int, so that a case can hold a number outside the enumeration, such as 0x10003,
        // whose low 16 bits are 3.
        int type;
        std::string exchange;
        std::string code;
        ds::CommodityType expectedType;
        std::string expectedExchange;
        std::string expectedCode;
    };
    const std::string code31(31, '7');
    // The last digit differs from the others, so a converter that kept one byte too many would
    // show an 8.
    const std::string code32 = code31 + "8";
    const std::vector<Case> cases = {
        {"plain", pb::CT_OPTION, "SH", "10000001", ds::CommodityType::Option, "SH", "10000001"},
        {"exchange of 20 bytes", pb::CT_STOCK, "ABCDEFGHIJKLMNOPQRST", "1", ds::CommodityType::Stock, "ABCDEFGHIJKLMNO", "1"},
        {"code of 31 bytes", pb::CT_FUTURE, "SHFE", code31, ds::CommodityType::Future, "SHFE", code31},
        {"code of 32 bytes", pb::CT_FUTURE, "SHFE", code32, ds::CommodityType::Future, "SHFE", code31},
        // 1 + 6 * 3 bytes: the cut at 15 falls inside the fifth character.
        {"cut inside a character", pb::CT_SPOT, "a交易所交易所", "1", ds::CommodityType::Spot, "a交易所交\xe6\x98", "1"},
        {"type in its low 16 bits", 0x10003, "FX", "USDCNY", ds::CommodityType::Forex, "FX", "USDCNY"},
    };
    for (const Case& c : cases) {
        pb::CommodityKey message;
        message.set_type(static_cast<pb::CommodityType>(c.type));
        message.set_exchange_code(c.exchange);
        message.set_code(c.code);
        ds::CommodityKey key;
        // The message has no counterpart for this field; the value set beforehand must survive the
        // conversion.
        key.extra = 9;
        EXPECT_TRUE(ConvertCommodityKey(message, key)) << c.name;
        EXPECT_EQ(key.type, c.expectedType) << c.name;
        EXPECT_EQ(std::string(key.exchange), c.expectedExchange) << c.name;
        EXPECT_EQ(std::string(key.code), c.expectedCode) << c.name;
        EXPECT_EQ(key.extra, 9) << c.name;
    }
}

TEST(ConvertersTest, DataServiceKeysBecomeKeyMessages)
{
    pb::SubscribeTickDataRequest request;
    ToProtobufKey(ds::ParseCommodityKey("000001.SH.S"), *request.add_keys());
    // Comparing the serialized bytes also catches a field that should have been left out, since it
    // would add bytes of its own.
    EXPECT_EQ(Hex(request.SerializeAsString()), "0a 0c 12 02 53 48 1a 06 30 30 30 30 30 31");

    // A round trip: the key is turned into a message and back, and must equal the one it started
    // from.
    ds::CommodityKey spot = ds::ParseCommodityKey("AU9999.SGE.SP");
    pb::CommodityKey message;
    ToProtobufKey(spot, message);
    EXPECT_EQ(message.type(), pb::CT_SPOT);
    ds::CommodityKey back;
    ConvertCommodityKey(message, back);
    EXPECT_EQ(back, spot);

    // A text that fills its field to the end is taken up to the end and no further.
    ds::CommodityKey full;
    // The fields are filled to their full 16 and 32 bytes with no terminating zero, so the
    // converter has to stop at the field's size. The other direction keeps one byte less of each.
    std::memset(full.exchange, 'E', sizeof full.exchange);
    std::memset(full.code, 'C', sizeof full.code);
    // A type outside the enumeration goes through with its sign kept.
    full.type = static_cast<ds::CommodityType>(-1);
    ToProtobufKey(full, message);
    EXPECT_EQ(message.exchange_code(), std::string(16, 'E'));
    EXPECT_EQ(message.code(), std::string(32, 'C'));
    EXPECT_EQ(message.type(), -1);
}

// The record has exactly 16 entries: unused ones are filled with 32767 and extra times are
// dropped.
TEST(ConvertersTest, TradingTimesFillSixteenEntries)
{
    struct Case {
        std::vector<int> times;
        std::vector<std::int16_t> expected;
    };
    // Holds 100 to 116; the last one, 116, must not appear in the record.
    std::vector<int> seventeen(17);
    std::iota(seventeen.begin(), seventeen.end(), 100);
    // The last case narrows to 16 bits: 70000 - 65536 = 4464, while -1 stays -1.
    const std::vector<Case> cases = {
        {{}, std::vector<std::int16_t>(16, 32767)},
        {{930, 1130, 1300},
         {930, 1130, 1300, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}},
        {seventeen, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}},
        {{70000, -1}, {4464, -1, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767}},
    };
    for (const Case& c : cases) {
        pb::CommodityInfo info;
        pb::CommodityListItem item;
        // Both messages get the same times, because both converters must follow the same filling
        // rule.
        for (const int time : c.times) {
            info.add_trading_times(time);
            item.add_trading_times(time);
        }
        const auto record = ConvertCommodityInfo(info);
        const auto row = ConvertCommodityListItem(item);
        // Copying the array into a vector lets one comparison cover all 16 entries and print them
        // together on failure.
        EXPECT_EQ(std::vector<std::int16_t>(std::begin(record->instrument.trading_times), std::end(record->instrument.trading_times)),
                  c.expected);
        EXPECT_EQ(std::vector<std::int16_t>(std::begin(row->data.instrument.trading_times), std::end(row->data.instrument.trading_times)),
                  c.expected);
    }
}

// Names are cut after decoding, at 31 characters and not bytes. On malformed UTF-8 the two
// converters part ways: the information drops the bad bytes, the list item puts U+FFFD in their
// place.
TEST(ConvertersTest, NamesAreDecodedAndCutToThirtyOneCharacters)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring fromInfo;
        std::wstring fromListItem;
    };
    // The one-unit case needs a wchar_t wide enough for U+20000. Its literal is split before the
    // "a" because a hex escape would otherwise take that letter as another digit. In the last case
    // two leftover bytes give one U+FFFD, not two.
    const std::vector<Case> cases = {
        {"forty Chinese characters", ChineseName(), std::wstring(31, L'浦'), std::wstring(31, L'浦')},
        {"a character above U+FFFF takes one unit", "\xf0\xa0\x80\x80" "a", L"\U00020000a", L"\U00020000a"},
        {"a stray 0xFF", "浦\xff发", L"浦发", L"浦\uFFFD发"},
        {"a character cut at the end", "浦\xe5\x8f", L"浦", L"浦\uFFFD"},
    };
    for (const Case& c : cases) {
        // Messages built in memory: a parse would refuse these bytes.
        pb::CommodityInfo info = InfoOfType(pb::CT_FUTURE);
        info.set_name(c.utf8);
        info.set_product_name(c.utf8);
        pb::CommodityListItem item;
        item.set_name(c.utf8);
        // The item has no key, and its industry name is still expected in the stock part.
        item.set_industry_name(c.utf8);
        const auto record = ConvertCommodityInfo(info);
        const auto row = ConvertCommodityListItem(item);
        EXPECT_EQ(std::wstring(record->instrument.name), c.fromInfo) << c.name;
        // The product name belongs to the futures variant, which is why the information was given
        // a futures key.
        EXPECT_EQ(std::wstring(record->instrument.variant.future.product_name), c.fromInfo) << c.name;
        EXPECT_EQ(std::wstring(row->data.instrument.name), c.fromListItem) << c.name;
        EXPECT_EQ(std::wstring(row->data.further.stock.industry_name), c.fromListItem) << c.name;
    }
}

// These texts are copied as bytes without decoding, so the limits count bytes: 31 for the display
// code, 7 for the currency and the transfer status, 15 for the trading phase code.
TEST(ConvertersTest, ByteTextsKeepTheirBytesUpToTheirWidth)
{
    pb::CommodityInfo info;
    info.set_display_code(std::string(40, 'D'));
    // Nine bytes, of which seven fit: the cut falls inside the third currency code.
    info.set_currency("CNYUSDHKD");
    info.set_nq_transfer_status("浦发银");
    const auto record = ConvertCommodityInfo(info);
    EXPECT_EQ(std::string(record->instrument.display_code), std::string(31, 'D'));
    EXPECT_EQ(std::string(record->instrument.currency), "CNYUSDH");
    // Seven of nine bytes: the third character loses two of its three.
    EXPECT_EQ(std::string(record->instrument.variant.stock.nq_transfer_status), "浦发\xe9");

    pb::CommodityListItem item;
    item.set_trading_phase_code("T1234567890123456789");
    EXPECT_EQ(std::string(ConvertCommodityListItem(item)->data.quote.trading_phase_code), "T12345678901234");
}

// The two converters differ on purpose of the test: from the information a stock or a forex pair
// gets 0, while a list item keeps its weight for all five types. Merging their code must preserve
// this.
TEST(ConvertersTest, SortWeightOfInformationIsKeptForFuturesOptionsAndSpotOnly)
{
    struct Case {
        pb::CommodityType type;
        std::int32_t fromInfo;
    };
    for (const Case& c : std::vector<Case>{
             {pb::CT_STOCK, 0}, {pb::CT_FUTURE, 77}, {pb::CT_OPTION, 77}, {pb::CT_FOREX, 0}, {pb::CT_SPOT, 77}}) {
        pb::CommodityInfo info = InfoOfType(c.type);
        info.set_sort_weight(77);
        pb::CommodityListItem item;
        *item.mutable_key() = info.key();
        // Same key and same weight as the information, so any difference in the results comes from
        // the converter.
        item.set_sort_weight(77);
        EXPECT_EQ(ConvertCommodityInfo(info)->instrument.sort_weight, c.fromInfo) << c.type;
        EXPECT_EQ(ConvertCommodityListItem(item)->data.instrument.sort_weight, 77) << c.type;
    }
}

// The key's type decides which variant is filled. Fields common to all types are filled in any
// case, even for a type the converter does not know.
TEST(ConvertersTest, InformationFillsTheVariantOfItsKeysType)
{
    const auto stock = ConvertCommodityInfo(FullCommodityInfo(pb::CT_STOCK, "600000"));
    EXPECT_EQ(stock->category, ds::MarketCategory::Unknown);
    EXPECT_EQ(std::string(stock->key.code), "600000");
    EXPECT_EQ(std::string(stock->instrument.display_code), "名2");
    EXPECT_EQ(std::wstring(stock->instrument.name), L"名3");
    EXPECT_EQ(stock->instrument.precision, 5);
    EXPECT_EQ(stock->instrument.price_tick, 6.25);
    // The sample has twelve trading times, so entry 11 is the last real one and entry 12 already
    // holds the filler.
    EXPECT_EQ(stock->instrument.trading_times[11], 18);
    EXPECT_EQ(stock->instrument.trading_times[12], 32767);
    EXPECT_EQ(std::string(stock->instrument.status_code), "名11");
    const ds::CommodityStockInfo& stockInfo = stock->instrument.variant.stock;
    EXPECT_EQ(stockInfo.stock_type, 100);
    EXPECT_EQ(stockInfo.stock_status, 101);
    EXPECT_EQ(stockInfo.circulation_stock, 104);
    EXPECT_TRUE(stockInfo.margin_trading);
    EXPECT_EQ(std::string(stockInfo.stock_exchange_type), "名114");
    // The information leaves the two reverse repo fields at zero; the list item test below expects
    // them filled.
    EXPECT_EQ(stockInfo.reverse_repo_trading_date, 0);
    EXPECT_EQ(stockInfo.reverse_repo_occupation_days, 0);
    EXPECT_EQ(stockInfo.pre_net_profit, 115.25);

    const auto future = ConvertCommodityInfo(FullCommodityInfo(pb::CT_FUTURE, "cu2406"));
    const ds::CommodityFutureInfo& futureInfo = future->instrument.variant.future;
    EXPECT_EQ(future->instrument.sort_weight, 12);
    EXPECT_EQ(futureInfo.future_type, 200);
    EXPECT_EQ(std::wstring(futureInfo.product_name), L"名202");
    // The status is stored in a signed byte, so 213 is kept as -43 and the 219 below as -37. The
    // casts in the expectations narrow in the same way.
    EXPECT_EQ(futureInfo.future_status, static_cast<std::int8_t>(213));
    EXPECT_EQ(futureInfo.main_type, static_cast<std::int8_t>(219));
    EXPECT_EQ(futureInfo.remaining_day_count, 220);
    // A plain future has neither option nor spot data, so the part reserved for those must stay
    // untouched.
    EXPECT_TRUE(IsZero(futureInfo.derived));

    const auto option = ConvertCommodityInfo(FullCommodityInfo(pb::CT_OPTION, "10000001"));
    // An option fills the futures block as well, here the margin ratio, and puts its own fields in
    // the derived part inside it.
    const ds::CommodityOptionInfo& optionInfo = option->instrument.variant.future.derived.option;
    EXPECT_EQ(option->instrument.variant.future.long_margin_ratio, 216.25);
    EXPECT_EQ(optionInfo.option_type, 300);
    EXPECT_EQ(optionInfo.underlying_commodity_key.type, ds::CommodityType::Future);
    EXPECT_EQ(std::string(optionInfo.underlying_commodity_key.exchange), "名2");
    EXPECT_EQ(std::string(optionInfo.underlying_commodity_key.code), "名3");
    // Here 305 does not fit in a byte either: 305 - 256 = 49.
    EXPECT_EQ(optionInfo.option_status, static_cast<std::int8_t>(305));
    EXPECT_EQ(optionInfo.option_month, 306);

    const auto spot = ConvertCommodityInfo(FullCommodityInfo(pb::CT_SPOT, "AU9999"));
    EXPECT_EQ(spot->instrument.variant.future.volume_multiple, 207);
    EXPECT_EQ(spot->instrument.variant.future.derived.spot_type, 500);
    // Skips the spot type at the front of the derived part and requires the bytes behind it to be
    // zero, so no option data has slipped in.
    EXPECT_TRUE(IsZero(spot->instrument.variant.future.derived, sizeof(std::int16_t)));

    const auto forex = ConvertCommodityInfo(FullCommodityInfo(pb::CT_FOREX, "USDCNY"));
    EXPECT_EQ(std::string(forex->instrument.currency), "名10");
    EXPECT_EQ(forex->instrument.variant.forex_type, 400);
    // Forex has a single field of its own; everything after its two bytes must be zero.
    EXPECT_TRUE(IsZero(forex->instrument.variant, sizeof(std::int16_t)));

    // 7 stands for a type the converter has no variant for: the name still arrives, the variant
    // stays empty.
    const auto unknown = ConvertCommodityInfo(FullCommodityInfo(static_cast<pb::CommodityType>(7), "X"));
    EXPECT_EQ(std::wstring(unknown->instrument.name), L"名3");
    EXPECT_TRUE(IsZero(unknown->instrument.variant));

    // Without a key the record is a stock's.
    pb::CommodityInfo keyless = FullCommodityInfo(pb::CT_FUTURE, "");
    // The message was built for a future and still carries stock fields, so removing the key is
    // enough to make the stock variant appear with its 100.
    keyless.clear_key();
    const auto keylessRecord = ConvertCommodityInfo(keyless);
    EXPECT_EQ(keylessRecord->key, ds::CommodityKey());
    EXPECT_EQ(keylessRecord->instrument.variant.stock.stock_type, 100);
}

// 300 - 256 = 44 from both converters. Neither message has a key, so the value is read from the
// stock variant.
TEST(ConvertersTest, StockStatusKeepsItsLowEightBits)
{
    pb::CommodityInfo info;
    info.set_stock_status(static_cast<pb::StockStatus>(300));
    pb::CommodityListItem item;
    item.set_stock_status(static_cast<pb::StockStatus>(300));
    EXPECT_EQ(ConvertCommodityInfo(info)->instrument.variant.stock.stock_status, 44);
    EXPECT_EQ(ConvertCommodityListItem(item)->data.instrument.variant.stock.stock_status, 44);
}

// The single level-one fields fill the first place, and a list, when present, overwrites from the
// first place on. That is why 10.5 gives way to 10.6 in the second case. Levels beyond the tenth
// are dropped.
TEST(ConvertersTest, OrderBookTakesLevelOneThenTheLists)
{
    struct Case {
        const char* name;
        std::vector<double> prices;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"no list", {}, {10.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"two levels", {10.6, 10.4}, {10.6, 10.4, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"twelve levels", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        pb::CommodityListItem item;
        item.set_bid_price1(10.5);
        // No list of ask volumes is ever added, so this value must stay in first place however
        // long the bid list is.
        item.set_ask_volume1(300);
        for (const double price : c.prices) {
            item.add_bid_prices(price);
        }
        const auto row = ConvertCommodityListItem(item);
        EXPECT_EQ(std::vector<double>(std::begin(row->data.quote.bid_prices), std::end(row->data.quote.bid_prices)), c.expected)
            << c.name;
        EXPECT_EQ(row->data.quote.ask_volumes[0], 300) << c.name;
    }
}

// A list item fills three parts, each with its own variant: the instrument, the quote and the
// further data. The key's type has to select the matching variant in all of them.
TEST(ConvertersTest, ListItemsFillEveryPartOfTheirKeysType)
{
    const auto stock = ConvertCommodityListItem(FullListItem(pb::CT_STOCK, "600000"));
    // Compared as a number, because the sample's value need not be a named category.
    EXPECT_EQ(static_cast<int>(stock->category), 1101);
    EXPECT_EQ(std::string(stock->key.code), "600000");
    EXPECT_EQ(std::string(stock->data.instrument.display_code), "名1103");
    EXPECT_EQ(stock->data.instrument.sort_weight, 1113);
    EXPECT_EQ(stock->data.instrument.variant.stock.stock_type, 2101);
    EXPECT_EQ(stock->data.instrument.variant.stock.reverse_repo_trading_date, 2116);
    EXPECT_EQ(stock->data.instrument.variant.stock.reverse_repo_occupation_days, 2120);
    EXPECT_EQ(stock->data.instrument.variant.stock.pre_net_profit, 2121.25);
    const ds::CommodityQuotePart& quote = stock->data.quote;
    EXPECT_EQ(quote.timestamp, 1201);
    // The first and the last of the ten levels are checked, which would expose a list shifted by
    // one or cut short. The .25 fractions are exact in binary, so plain equality works on doubles.
    EXPECT_EQ(quote.bid_prices[0], 1232.25);
    EXPECT_EQ(quote.bid_prices[9], 1241.25);
    EXPECT_EQ(quote.ask_volumes[9], 1244);
    EXPECT_EQ(quote.int_out_flag, 1226);
    EXPECT_EQ(quote.last_trade_volume, 1231);
    EXPECT_EQ(std::string(quote.trading_phase_code), "名1236");
    EXPECT_TRUE(quote.is_deal);
    EXPECT_EQ(quote.variant.stock.total_value, 2208.25);
    EXPECT_EQ(quote.variant.stock.net_fund_in, 2221.25);
    EXPECT_EQ(quote.variant.stock.static_price_earning_ratio, 2226.25);
    EXPECT_EQ(stock->data.further.stock.change_percent_5min, 2401.25);
    EXPECT_TRUE(stock->data.further.stock.nq_after_hours_trading);
    EXPECT_EQ(std::wstring(stock->data.further.stock.region_name), L"名2502");

    const auto future = ConvertCommodityListItem(FullListItem(pb::CT_FUTURE, "cu2406"));
    EXPECT_EQ(std::wstring(future->data.instrument.variant.future.product_name), L"名3103");
    EXPECT_EQ(future->data.instrument.variant.future.remaining_day_count, 3121);
    EXPECT_TRUE(IsZero(future->data.instrument.variant.future.derived));
    EXPECT_EQ(future->data.quote.variant.future.pre_open_interest, 3201);
    EXPECT_EQ(future->data.quote.variant.future.settlement_price, 3208.25);
    // The quote keeps futures and option values in one block. For a future, the option values in
    // it must stay zero although the block itself is in use.
    EXPECT_EQ(future->data.quote.variant.future.option_money_type, 0);
    EXPECT_EQ(future->data.quote.variant.future.estimate_margin, 0);
    EXPECT_EQ(future->data.further.future.future_calc2, 3402.25);

    const auto option = ConvertCommodityListItem(FullListItem(pb::CT_OPTION, "10000001"));
    // An option has its contract data in the instrument's derived part, but its quote values, such
    // as vega, directly in the futures block of the quote.
    const ds::CommodityOptionInfo& optionInfo = option->data.instrument.variant.future.derived.option;
    EXPECT_EQ(optionInfo.option_type, 4101);
    EXPECT_EQ(std::string(optionInfo.underlying_commodity_key.code), "名3");
    EXPECT_EQ(optionInfo.option_month, 4107);
    EXPECT_EQ(option->data.quote.variant.future.option_money_type, 4201);
    EXPECT_EQ(option->data.quote.variant.future.vega, 4213.25);
    EXPECT_EQ(option->data.quote.variant.future.estimate_margin, 4215.25);

    const auto spot = ConvertCommodityListItem(FullListItem(pb::CT_SPOT, "AU9999"));
    EXPECT_EQ(spot->data.instrument.variant.future.derived.spot_type, 6101);
    // Spot shares the futures values of the quote, again without the option ones.
    EXPECT_EQ(spot->data.quote.variant.future.open_position, 3205);
    EXPECT_EQ(spot->data.quote.variant.future.option_money_type, 0);

    const auto forex = ConvertCommodityListItem(FullListItem(pb::CT_FOREX, "USDCNY"));
    EXPECT_EQ(std::wstring(forex->data.instrument.name), L"名1104");
    EXPECT_EQ(forex->data.instrument.sort_weight, 1113);
    EXPECT_EQ(forex->data.quote.change_percent, 1221.25);
    // Unlike the information, a list item fills no forex type: all three variant parts stay zero
    // while the common fields above are set.
    EXPECT_TRUE(IsZero(forex->data.instrument.variant));
    EXPECT_TRUE(IsZero(forex->data.quote.variant));
    EXPECT_TRUE(IsZero(forex->data.further));
}

// An item with nothing set still converts, without an error. The trading times are the exception
// to the zeros, since their unused entries hold 32767.
TEST(ConvertersTest, AnEmptyListItemGivesAZeroRow)
{
    const auto row = ConvertCommodityListItem(pb::CommodityListItem());
    EXPECT_EQ(row->data.quote.timestamp, 0);
    EXPECT_EQ(row->key, ds::CommodityKey());
    EXPECT_EQ(row->data.instrument.trading_times[0], 32767);
    EXPECT_EQ(row->data.quote.bid_prices[0], 0);
    EXPECT_EQ(row->data.further.stock.industry_name[0], L'\0');
}

// A tick has one variant, chosen by the key's type as in the other records, beside the values
// common to all types.
TEST(ConvertersTest, TicksFillTheVariantOfTheirKeysType)
{
    const auto stock = ConvertCommodityTickData(FullTick(pb::CT_STOCK, "600000"));
    EXPECT_EQ(static_cast<int>(stock->category), 1);
    EXPECT_EQ(std::string(stock->key.code), "600000");
    EXPECT_EQ(stock->tick.timestamp, 3);
    EXPECT_EQ(stock->tick.bid_prices[0], 6.25);
    // The ten levels run from 6.25 to 15.25 in steps of one, so the last one shows that none was
    // skipped.
    EXPECT_EQ(stock->tick.bid_prices[9], 15.25);
    EXPECT_EQ(stock->tick.ask_volumes[9], 18);
    EXPECT_EQ(std::string(stock->tick.trading_phase_code), "名34");
    EXPECT_TRUE(stock->tick.is_deal);
    EXPECT_EQ(stock->tick.variant.stock.total_value, 107.25);
    EXPECT_EQ(stock->tick.variant.stock.up_percent, 119.25);
    EXPECT_EQ(stock->tick.variant.stock.static_price_earning_ratio, 124.25);

    const auto option = ConvertCommodityTickData(FullTick(pb::CT_OPTION, "10000001"));
    // An option's tick fills the futures values and the option values of the same block, including
    // the prices of its underlying.
    const ds::CommodityTickFuture& values = option->tick.variant.future;
    EXPECT_EQ(values.pre_open_interest, 200);
    EXPECT_EQ(values.daily_open_interest_diff, 205);
    EXPECT_EQ(values.settlement_price, 207.25);
    EXPECT_EQ(values.option_money_type, 300);
    EXPECT_EQ(values.vega, 312.25);
    EXPECT_EQ(values.underlying_last_price, 313.25);
    EXPECT_EQ(values.underlying_pre_settlement_price, 314.25);
    EXPECT_EQ(values.estimate_margin, 316.25);

    const auto future = ConvertCommodityTickData(FullTick(pb::CT_FUTURE, "cu2406"));
    EXPECT_EQ(future->tick.variant.future.close_position, 204);
    // The option values of the block stay zero for a future, so a reader cannot tell an absent
    // value from a real zero by the number alone.
    EXPECT_EQ(future->tick.variant.future.implied_volatility, 0);
    EXPECT_EQ(future->tick.variant.future.underlying_last_price, 0);

    const auto forex = ConvertCommodityTickData(FullTick(pb::CT_FOREX, "USDCNY"));
    EXPECT_EQ(forex->tick.last_price, 5.25);
    // A forex tick has the common prices and nothing in the variant.
    EXPECT_TRUE(IsZero(forex->tick.variant));
}

}  // namespace

}  // namespace norvane::tessel::comm::test
