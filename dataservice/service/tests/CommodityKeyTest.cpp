/*
 * Checks the text form of commodity keys, code.exchange.type, in both directions, then the order
 * of keys in a set and the starting values and copying of snapshots. Valid texts make a round trip
 * through parser and printer, refused ones give a default key, and printing a type that has no
 * letters throws. The printing and ordering tests build their keys directly, so they do not depend
 * on the parser.
 */
#include "dataservice/service/CommodityKey.h"
#include "dataservice/service/CommoditySnapshot.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice::test {

namespace {

// Fills the fixed arrays without the parser. std::string::copy writes no terminator, and the count
// stops one short of the array, so longer text is cut and the closing zero has to come from the
// key's own starting value.
CommodityKey Key(CommodityType type, const std::string& exchange, const std::string& code)
{
    CommodityKey key;
    key.type = type;
    exchange.copy(key.exchange, sizeof key.exchange - 1);
    code.copy(key.code, sizeof key.code - 1);
    return key;
}

TEST(CommodityKeyTest, ParsesTheTextForm)
{
    struct Case {
        const char* text;
        CommodityType type;
        std::string exchange;
        std::string code;
    };
    // The last two dots do the splitting: A.B.SH.S gives type S, exchange SH and the rest, A.B, as
    // the code. The entries with 15 characters sit at the longest accepted length.
    const std::vector<Case> valid = {
        {"000001.SH.S", CommodityType::Stock, "SH", "000001"},
        {"600000.SH.SP", CommodityType::Spot, "SH", "600000"},
        {"IF2403.CFFEX.F", CommodityType::Future, "CFFEX", "IF2403"},
        {"10000001.SH.O", CommodityType::Option, "SH", "10000001"},
        {"USDCNY.FX.FX", CommodityType::Forex, "FX", "USDCNY"},
        {"A.B.SH.S", CommodityType::Stock, "SH", "A.B"},
        {"123456789012345.SZ.S", CommodityType::Stock, "SZ", "123456789012345"},
        {"1.123456789012345.S", CommodityType::Stock, "123456789012345", "1"},
    };
    for (const Case& each : valid) {
        const CommodityKey key = ParseCommodityKey(each.text);
        EXPECT_EQ(key.type, each.type) << each.text;
        EXPECT_EQ(std::string(key.exchange), each.exchange) << each.text;
        EXPECT_EQ(std::string(key.code), each.code) << each.text;
        // Looks at the whole array rather than the text before the first zero: from the end of the
        // code on, each byte must be zero.
        EXPECT_EQ(std::string(key.code, sizeof key.code).find_first_not_of('\0', each.code.size()), std::string::npos);
        EXPECT_EQ(CommodityKeyToString(key), each.text);
    }
    // Missing or empty parts, an unknown or lower-case type, a trailing blank, and a code or
    // exchange of 16 characters, one over the limit.
    const std::vector<const char*> invalid = {
        nullptr, "", "600000SH", "600000.SH", ".SH.S", "600000..S", "600000.SH.", "600000.SH.SX", "600000.SH.s",
        "600000.SH.S ", "1234567890123456.SH.S", "1.1234567890123456.S", ".S", "..",
    };
    for (const char* text : invalid) {
        // A refused text gives a key equal to the default one, with no part of the text kept. The
        // null entry needs its own label, because streaming a null character pointer is undefined.
        EXPECT_EQ(ParseCommodityKey(text), CommodityKey()) << (text != nullptr ? text : "null");
    }
}

TEST(CommodityKeyTest, PrintsAndRefusesUnknownTypes)
{
    // A default key prints nothing for its empty code and exchange but keeps both dots, and its
    // type prints as S, the letter of Stock.
    EXPECT_EQ(CommodityKeyToString(CommodityKey()), "..S");
    std::ostringstream narrow;
    narrow << Key(CommodityType::Forex, "FX", "EURUSD");
    EXPECT_EQ(narrow.str(), "EURUSD.FX.FX");
    std::wostringstream wide;
    wide << Key(CommodityType::Stock, "SZ", "000001");
    EXPECT_EQ(wide.str(), L"000001.SZ.S");

    for (const std::int16_t type : {std::int16_t(9), std::int16_t(-1), std::int16_t(5)}) {
        CommodityKey key = Key(CommodityType::Stock, "SH", "600000");
        key.type = static_cast<CommodityType>(type);
        try {
            CommodityKeyToString(key);
            // Reached only when the call returned, so a missing exception fails the test instead
            // of passing unnoticed.
            ADD_FAILURE() << "type " << type << " printed";
        } catch (const std::invalid_argument& failure) {
            EXPECT_EQ(std::string(failure.what()), "Invalide CommodityType " + std::to_string(type));
        }
    }
}

TEST(CommodityKeyTest, OrdersByCodeThenExchangeThenTypeIgnoringExtra)
{
    CommodityKey withExtra = Key(CommodityType::Stock, "SH", "600000");
    withExtra.extra = 2;
    EXPECT_EQ(withExtra, Key(CommodityType::Stock, "SH", "600000"));

    // Five keys go in and four stay: withExtra and the plain 600000.SH.S differ only in extra, so
    // the set takes them as one.
    const std::set<CommodityKey> keys = {
        Key(CommodityType::Future, "SH", "600000"), Key(CommodityType::Stock, "SZ", "000001"), withExtra,
        Key(CommodityType::Stock, "SH", "600000"), Key(CommodityType::Stock, "SH", "000001"),
    };
    std::vector<std::string> order;
    for (const CommodityKey& key : keys) {
        order.push_back(CommodityKeyToString(key));
    }
    // The code decides first, so both 000001 keys lead; between those SH comes before SZ. With
    // code and exchange equal, Stock comes before Future.
    EXPECT_EQ(order, (std::vector<std::string>{"000001.SH.S", "000001.SZ.S", "600000.SH.S", "600000.SH.F"}));
}

TEST(CommodityKeyTest, SnapshotStartsZeroedWithTheTimestampNotSetAndClonesApart)
{
    const CommodityKey key = Key(CommodityType::Stock, "SH", "600000");
    CommoditySnapshot snapshot(MarketCategory::DomesticStock, key);
    EXPECT_EQ(snapshot.category, MarketCategory::DomesticStock);
    EXPECT_EQ(snapshot.key, key);
    // The largest 64-bit value stands for a timestamp not yet set, so zero cannot be used to test
    // for that.
    EXPECT_EQ(snapshot.data.quote.timestamp, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(snapshot.data.quote.last_price, 0);
    EXPECT_EQ(snapshot.data.quote.variant.stock.turnover_rate, 0);
    EXPECT_EQ(snapshot.data.instrument.name[0], L'\0');
    EXPECT_EQ(snapshot.data.further.stock.exchange_price, 0);

    snapshot.data.quote.last_price = 10.5;
    snapshot.data.quote.bid_prices[3] = 10.4;
    snapshot.data.instrument.variant.future.derived.option.strike_price = 3.5;
    const std::shared_ptr<CommoditySnapshot> clone = snapshot.Clone();
    EXPECT_EQ(clone->key, key);
    EXPECT_EQ(clone->data.quote.last_price, 10.5);
    EXPECT_EQ(clone->data.quote.bid_prices[3], 10.4);
    EXPECT_EQ(clone->data.instrument.variant.future.derived.option.strike_price, 3.5);
    // Changing the clone must leave the source at 10.5, so the two may not share their quote data.
    clone->data.quote.last_price = 11;
    EXPECT_EQ(snapshot.data.quote.last_price, 10.5);

    const Commodity commodity(MarketCategory::DomesticStock, key);
    // The commodity's own update time starts at 0, unlike the timestamp of the quote inside it.
    EXPECT_EQ(commodity.update_timestamp, 0);
    EXPECT_EQ(commodity.data.quote.timestamp, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(commodity.series.empty());
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
