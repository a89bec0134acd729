/*
 * Checks that a record's key text and hash key agree with the static genKey and genHashKey of its
 * class, and both with an expectation built separately from a list of pieces. Fixed cases cover
 * null accounts, empty strings, negative numbers, NUL bytes and keyless classes. Random records of
 * the catalogue's classes then show that the key depends on the key fields alone. Only that last
 * part uses the registered catalogue; the fixed cases build records directly. The log text is
 * checked alongside, as it goes through the same kind of builder.
 */
#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <kestu/crc64.h>
#include <keysplitter/KeySplitter.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace rqservice::testing {
namespace {

// One key element: how the key text writes it and the bytes the hash key is fed for it.
struct Piece {
    std::string text;
    // Differs from text for negative numbers: -1 is written "-1" but hashed as
    // "18446744073709551615", its value as an unsigned 64-bit integer.
    std::string hashed;
};

Piece text(const std::string& value) { return {value, value}; }
// Takes both spellings as literals, so the test does not repeat the conversion it is meant to
// check.
Piece number(const std::string& written, const std::string& digits) { return {written, digits}; }

// Separators stand between pieces only. Empty pieces keep theirs: "SH" and "" give "SH" and a
// separator, which keeps the number of elements visible.
std::string keyTextOf(const std::vector<Piece>& pieces) {
    std::string key;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        key += (i ? KEY_SPLITTER : std::string()) + pieces[i].text;
    }
    return key;
}

// Feeds the pieces in one running crc64, with "____" between them. With no pieces the seed comes
// back as it was; an empty piece adds nothing, but the underscores around it are still fed.
unsigned long long hashOf(const std::vector<Piece>& pieces, unsigned long long seed = 0) {
    unsigned long long hash = seed;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) {
            hash = crc64(hash, "____", 4);
        }
        hash = crc64(hash, pieces[i].hashed.data(), pieces[i].hashed.size());
    }
    return hash;
}

std::string streamOf(const IData& record) {
    bson::StringBuilder out;
    record.toStream(out);
    return out.str();
}

std::string logStreamOf(const IData& record) {
    bson::StringBuilder out;
    record.toLogStream(out);
    return out.str();
}

// Appends the second list to a copy of the first, for records whose key begins with the pieces of
// an account.
std::vector<Piece> operator+(std::vector<Piece> first, const std::vector<Piece>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// An account whose six key elements are -1, 0, "8888", 2147483647 (the default), "10086" and
// "" (the default), with secrets and a name that the key leaves out.
CAccountInfoPtr sampleAccount() {
    auto account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = -1;
    account->m_strBrokerID = "8888";
    account->m_strAccountID = "10086";
    account->m_strPassword = "secret";
    account->m_strCTPPassword = "ctp-secret";
    account->m_strAccountName = "name";
    return account;
}

// The expected pieces of sampleAccount, in key order. They must change together with it, since the
// cases for orders, white lists and trade statistics start with the same six pieces.
const std::vector<Piece> sampleAccountPieces = {
    number("-1", "18446744073709551615"), number("0", "0"),          text("8888"),
    number("2147483647", "2147483647"),   text("10086"),             text(""),
};

void setStock(CStockInfo& stock, const std::string& market, const std::string& code) {
    stock.m_strMarket = market;
    stock.m_strCode = code;
    // Not part of the key; a key that picked it up would differ from the expected pieces.
    stock.m_strName = "ignored";
}

// Copies are made member by member; assignment would go through the unregistered parsers.
CStockInfo stockOf(const std::string& market, const std::string& code) {
    CStockInfo stock;
    setStock(stock, market, code);
    return stock;
}

// One key seen from three sides: a record holding the fields, the static functions given the same
// values, and the pieces both must match. The calls are stored as functions, so they run inside
// the test loop and not while the table is built.
struct KeyCase {
    const char* name;
    std::function<IDataPtr()> record;  // a record holding the key fields
    std::function<std::string()> genKey;
    std::function<unsigned long long()> genHashKey;
    std::vector<Piece> pieces;
};

std::vector<KeyCase> keyCases() {
    // The lambdas capture this pointer by value, so one account is shared by the records and by
    // the genKey and genHashKey calls, and lives as long as the returned cases.
    const CAccountInfoPtr account = sampleAccount();
    return {
        {"CAccountInfo", [=] { return account; },
         [] { return CAccountInfo::genKey(-1, 0, "8888", INT_MAX, "10086", ""); },
         [] { return CAccountInfo::genHashKey(-1, 0, "8888", INT_MAX, "10086", ""); }, sampleAccountPieces},
        {"CBrokerInfo",
         [] {
             auto broker = boost::make_shared<CBrokerInfo>();
             broker->m_nPlatformId = 7;
             broker->m_strBrokerId = "0001";
             broker->m_strBrokerName = "name";
             return broker;
         },
         [] { return CBrokerInfo::genKey(7, "0001"); }, [] { return CBrokerInfo::genHashKey(7, "0001"); },
         {number("7", "7"), text("0001")}},
        {"CCodeOrderParam",
         [=] {
             auto order = boost::make_shared<CCodeOrderParam>();
             order->m_account = account;
             order->m_nHedgeFlag = 0;
             order->m_eOperationType = EOperationType(3);
             setStock(order->m_stock, "SH", "600000");
             // Outside the key: 42 appears in no piece, although this is the member the log text
             // writes.
             order->m_nSecuAccount = 42;
             return order;
         },
         [=] { return CCodeOrderParam::genKey(account, 0, EOperationType(3), stockOf("SH", "600000")); },
         [=] { return CCodeOrderParam::genHashKey(account, 0, EOperationType(3), stockOf("SH", "600000")); },
         sampleAccountPieces + std::vector<Piece>{number("0", "0"), number("3", "3"), text("SH"), text("600000")}},
        {"CCodeOrderParam of no account",
         [] {
             // Hedge flag and operation type stay at their defaults, INT_MAX and -1, which the
             // static calls below pass explicitly. The missing account counts as one empty piece,
             // not as six.
             auto order = boost::make_shared<CCodeOrderParam>();
             setStock(order->m_stock, "SZ", "000001");
             return order;
         },
         [] { return CCodeOrderParam::genKey(nullptr, INT_MAX, EOperationType(-1), stockOf("SZ", "000001")); },
         [] { return CCodeOrderParam::genHashKey(nullptr, INT_MAX, EOperationType(-1), stockOf("SZ", "000001")); },
         {text(""), number("2147483647", "2147483647"), number("-1", "18446744073709551615"), text("SZ"),
          text("000001")}},
        {"CFrameWorkInstrumentWhiteList",
         [=] {
             auto white = boost::make_shared<CFrameWorkInstrumentWhiteList>();
             white->m_accountInfo = account;
             white->m_strExchangeId = "SZ";
             white->m_strInstrumentId = "000001";
             return white;
         },
         [=] { return CFrameWorkInstrumentWhiteList::genKey(account, "SZ", "000001"); },
         [=] { return CFrameWorkInstrumentWhiteList::genHashKey(account, "SZ", "000001"); },
         sampleAccountPieces + std::vector<Piece>{text("SZ"), text("000001")}},
        {"CFrameWorkInstrumentWhiteList of no account",
         [] {
             auto white = boost::make_shared<CFrameWorkInstrumentWhiteList>();
             white->m_strExchangeId = "SZ";
             white->m_strInstrumentId = "000001";
             return white;
         },
         [] { return CFrameWorkInstrumentWhiteList::genKey(nullptr, "SZ", "000001"); },
         [] { return CFrameWorkInstrumentWhiteList::genHashKey(nullptr, "SZ", "000001"); },
         {text(""), text("SZ"), text("000001")}},
        {"CFrameWorkTradeStatData",
         [=] {
             auto stat = boost::make_shared<CFrameWorkTradeStatData>();
             stat->m_accountInfo = account;
             stat->m_strTradingDay = "20240105";
             return stat;
         },
         [=] { return CFrameWorkTradeStatData::genKey(account, "20240105"); },
         [=] { return CFrameWorkTradeStatData::genHashKey(account, "20240105"); },
         sampleAccountPieces + std::vector<Piece>{text("20240105")}},
        {"CFrameWorkTradeStatData of no account",
         [] {
             auto stat = boost::make_shared<CFrameWorkTradeStatData>();
             stat->m_strTradingDay = "20240105";
             return stat;
         },
         [] { return CFrameWorkTradeStatData::genKey(nullptr, "20240105"); },
         [] { return CFrameWorkTradeStatData::genHashKey(nullptr, "20240105"); }, {text(""), text("20240105")}},
        {"CFrameWorkWhite",
         [] {
             auto white = boost::make_shared<CFrameWorkWhite>();
             white->m_strName = "grid";
             white->m_sMd5Value = "d41d8cd98f00b204e9800998ecf8427e";
             return white;
         },
         [] { return CFrameWorkWhite::genKey("grid", "d41d8cd98f00b204e9800998ecf8427e"); },
         [] { return CFrameWorkWhite::genHashKey("grid", "d41d8cd98f00b204e9800998ecf8427e"); },
         {text("grid"), text("d41d8cd98f00b204e9800998ecf8427e")}},
        {"CNetworkConnectWhite",
         [] {
             auto white = boost::make_shared<CNetworkConnectWhite>();
             white->m_strName = "office";
             return white;
         },
         [] { return CNetworkConnectWhite::genKey("office"); },
         [] { return CNetworkConnectWhite::genHashKey("office"); }, {text("office")}},
        {"CPriceData",
         [] {
             auto price = boost::make_shared<CPriceData>();
             price->m_strExchangeID = "SH";
             price->m_strInstrumentID = "600000";
             // A price must not enter the key, which consists of exchange and instrument only.
             price->m_dLastPrice = 10.5;
             return price;
         },
         [] { return CPriceData::genKey("SH", "600000"); }, [] { return CPriceData::genHashKey("SH", "600000"); },
         {text("SH"), text("600000")}},
        {"CStockInfo", [] { return boost::make_shared<CStockInfo>(stockOf("SZ", "000001")); },
         [] { return CStockInfo::genKey("SZ", "000001"); }, [] { return CStockInfo::genHashKey("SZ", "000001"); },
         {text("SZ"), text("000001")}},
        {"CUserInfoV2",
         [] {
             auto user = boost::make_shared<CUserInfoV2>();
             // Zero is a real id, as the default is INT_MAX, and must be written as "0" and not
             // left out.
             user->m_nId = 0;
             user->m_strUserName = "name";
             user->m_strPassword = "secret";
             return user;
         },
         [] { return CUserInfoV2::genKey(0); }, [] { return CUserInfoV2::genHashKey(0); }, {number("0", "0")}},
        {"CUserInfoV2 of id -1",
         [] {
             auto user = boost::make_shared<CUserInfoV2>();
             user->m_nId = -1;
             return user;
         },
         [] { return CUserInfoV2::genKey(-1); }, [] { return CUserInfoV2::genHashKey(-1); },
         {number("-1", "18446744073709551615")}},
        {"StockQuerySubscribNewStock with an empty code",
         [] {
             // The code is left empty, so the key ends with the separator.
             auto offering = boost::make_shared<StockQuerySubscribNewStock>();
             offering->m_strExchange = "SH";
             offering->m_strCodeName = "ignored";
             return offering;
         },
         [] { return StockQuerySubscribNewStock::genKey("SH", ""); },
         [] { return StockQuerySubscribNewStock::genHashKey("SH", ""); }, {text("SH"), text("")}},
        {"CStockInfo with a NUL byte", [] { return boost::make_shared<CStockInfo>(stockOf(std::string("S\0H", 3), "1")); },
         [] { return CStockInfo::genKey(std::string("S\0H", 3), "1"); },
         [] { return CStockInfo::genHashKey(std::string("S\0H", 3), "1"); },
         {text(std::string("S\0H", 3)), text("1")}},
    };
}

// Each case must give the same key text from genKey and from toStream, and the same hash from
// genHashKey and from getHashKey with seed 0. The static function has no seed, so chaining is
// checked on the record alone.
TEST(RecordKeys, GenKeyAndTheRecordsKeyTextAndHashKeyAgreeWithTheirPieces) {
    for (const KeyCase& c : keyCases()) {
        const std::string expectedKey = keyTextOf(c.pieces);
        const unsigned long long expectedHash = hashOf(c.pieces);
        const IDataPtr record = c.record();
        EXPECT_EQ(c.genKey(), expectedKey) << c.name;
        EXPECT_EQ(streamOf(*record), expectedKey) << c.name;
        EXPECT_EQ(c.genHashKey(), expectedHash) << c.name;
        EXPECT_EQ(record->getHashKey(0), expectedHash) << c.name;
        // With a seed the hash continues from it, which differs from hashing from 0 and combining
        // afterwards. This is what lets one record's key be chained into another's.
        EXPECT_EQ(record->getHashKey(977), hashOf(c.pieces, 977)) << c.name << ": the chain goes on from the seed";
    }
}

// Spells the null case out without the piece helpers, so a mistake in those cannot hide one here.
TEST(RecordKeys, ANullAccountLeavesTheSeparatorAndTheChainFromTheSeed) {
    const std::string key = CFrameWorkInstrumentWhiteList::genKey(nullptr, "SZ", "000001");
    EXPECT_EQ(key.substr(0, KEY_SPLITTER.size()), KEY_SPLITTER);
    // The innermost call feeds the separator straight onto seed 0: a null account adds no bytes,
    // but its place in the key remains.
    EXPECT_EQ(CFrameWorkInstrumentWhiteList::genHashKey(nullptr, "SZ", "000001"),
              crc64(crc64(crc64(crc64(0, "____", 4), "SZ", 2), "____", 4), "000001", 6));
    EXPECT_EQ(CFrameWorkTradeStatData::genKey(nullptr, "20240105"), KEY_SPLITTER + "20240105");
}

TEST(RecordKeys, TheLevelTwoQuoteKeepsThePriceKeyButHasNoStaticKey) {
    CL2PriceData level2;
    level2.m_strExchangeID = "SH";
    level2.m_strInstrumentID = "600000";
    level2.m_dBidPrice6 = 9.8;
    // The static functions take no arguments and give an empty key, while the record's own methods
    // below still write the parent's exchange and instrument. Code that needs this key must
    // therefore ask the record or CPriceData.
    EXPECT_EQ(CL2PriceData::genKey(), "");
    EXPECT_EQ(CL2PriceData::genHashKey(), 0u);
    EXPECT_EQ(streamOf(level2), CPriceData::genKey("SH", "600000"));
    EXPECT_EQ(level2.getHashKey(0), CPriceData::genHashKey("SH", "600000"));
    // Called through the IData base, the result must be the same chain, here from seed 31.
    EXPECT_EQ(static_cast<const IData&>(level2).getHashKey(31), hashOf({text("SH"), text("600000")}, 31));
}

TEST(RecordKeys, ADefaultQuoteWritesExactlyTheSeparator) {
    EXPECT_EQ(streamOf(CPriceData()), KEY_SPLITTER);
    // The default id is a value like any other and is written out as INT_MAX.
    EXPECT_EQ(streamOf(CUserInfoV2()), "2147483647");
}

// A class without key fields writes no text, and its hash is the seed itself. Chaining such a
// record into a larger key thus changes nothing.
TEST(RecordKeys, KeylessClassesGiveNoKeyAndKeepTheSeed) {
    struct Keyless {
        const char* name;
        std::string key;
        unsigned long long hash;
        IDataPtr record;
    };
    const Keyless cases[] = {
        {"CCodeOrderParamList", CCodeOrderParamList::genKey(), CCodeOrderParamList::genHashKey(),
         boost::make_shared<CCodeOrderParamList>()},
        {"CGetUserInfoRespV2", CGetUserInfoRespV2::genKey(), CGetUserInfoRespV2::genHashKey(),
         boost::make_shared<CGetUserInfoRespV2>()},
        {"CGlobalFeaturePermissionInfoV2", CGlobalFeaturePermissionInfoV2::genKey(),
         CGlobalFeaturePermissionInfoV2::genHashKey(), boost::make_shared<CGlobalFeaturePermissionInfoV2>()},
        {"CItManagerLoginParam", CItManagerLoginParam::genKey(), CItManagerLoginParam::genHashKey(),
         boost::make_shared<CItManagerLoginParam>()},
        {"CItManagerPassword", CItManagerPassword::genKey(), CItManagerPassword::genHashKey(),
         boost::make_shared<CItManagerPassword>()},
        {"CMdlTradeType", CMdlTradeType::genKey(), CMdlTradeType::genHashKey(), boost::make_shared<CMdlTradeType>()},
        {"CMessage", CMessage::genKey(), CMessage::genHashKey(), boost::make_shared<CMessage>()},
        {"COrderSetting", COrderSetting::genKey(), COrderSetting::genHashKey(), boost::make_shared<COrderSetting>()},
        {"CQueryDataReq", CQueryDataReq::genKey(), CQueryDataReq::genHashKey(), boost::make_shared<CQueryDataReq>()},
        {"CQueryHistoryDataReq", CQueryHistoryDataReq::genKey(), CQueryHistoryDataReq::genHashKey(),
         boost::make_shared<CQueryHistoryDataReq>()},
    };
    for (const Keyless& c : cases) {
        EXPECT_EQ(c.key, "") << c.name;
        EXPECT_EQ(c.hash, 0u) << c.name;
        // Zero alone would not tell returning the seed from returning a constant 0.
        for (const unsigned long long seed : {0ULL, 1ULL, 0xFFFFFFFFFFFFFFFFULL}) {
            EXPECT_EQ(c.record->getHashKey(seed), seed) << c.name;
        }
        bson::StringBuilder out;
        // Text already in the builder shows that the calls neither append to it nor clear it.
        out << "held";
        c.record->toStream(out);
        c.record->toLogStream(out);
        EXPECT_EQ(out.str(), "held") << c.name;
    }
}

TEST(TextForms, OnlyTheOrderParametersWriteALogText) {
    CCodeOrderParam order;
    // The log text has the form name, colon, value, comma; the comma at the end belongs to it.
    EXPECT_EQ(logStreamOf(order), "m_nSecuAccount:0,");
    // The smallest 64-bit value, written as a subtraction because 9223372036854775808 does not fit
    // a long long literal.
    order.m_nSecuAccount = -9223372036854775807LL - 1;
    EXPECT_EQ(logStreamOf(order), "m_nSecuAccount:-9223372036854775808,");
    order.m_account = sampleAccount();
    // Both passwords of the sample account contain "secret", so one search covers the two.
    EXPECT_EQ(logStreamOf(order).find("secret"), std::string::npos);
    for (const IDataPtr& record : std::vector<IDataPtr>{sampleAccount(), boost::make_shared<CUserInfoV2>(),
                                                        boost::make_shared<CPriceData>(),
                                                        boost::make_shared<CL2PriceData>()}) {
        EXPECT_EQ(logStreamOf(*record), "");
    }
}

TEST(TextForms, TextsAppendBackToBackToWhatTheBuilderHolds) {
    CStockInfo stock = stockOf("SZ", "000001");
    CCodeOrderParam order;
    bson::StringBuilder out;
    out << "[";
    stock.toStream(out);
    // toStream returns the builder it was given, so the calls can be nested. The default order
    // adds an empty account, 2147483647, -1, an empty market and an empty code; the two empty ones
    // at the end explain the two separators in a row before the log text.
    order.toLogStream(order.toStream(out));
    EXPECT_EQ(out.str(), "[SZ" + KEY_SPLITTER + "000001" + KEY_SPLITTER + "2147483647" + KEY_SPLITTER + "-1" +
                             KEY_SPLITTER + KEY_SPLITTER + "m_nSecuAccount:0,");
}

// Random records of every class: the record's key is genKey of its own key fields, and the
// key follows every key field and no other field.
class KeysOfRandomRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        regist_StructsBase();
        regist_RQServiceCommon();
    }
};

// Copies one field through its descriptor's parser, target first, so a test can move a field
// knowing only its id.
void copyField(IData& target, const IData& source, int fieldId) {
    target.getFieldDes().at(fieldId)->parser()->assign(&target, &source);
}

TEST_F(KeysOfRandomRecords, FollowTheKeyFieldsAlone) {
    RecordFiller filler(15);
    for (const CatalogueClass& entry : catalogueClasses()) {
        // Counts the comparisons that really took place, as random values can turn out equal and
        // be skipped.
        std::size_t keyFieldsChanged = 0;
        for (int round = 0; round < 8; ++round) {
            const IDataPtr record = filler.make(entry.typeId);
            const IDataPtr other = filler.make(entry.typeId);
            // Handled apart because its key fields belong to the parent: the static key is empty
            // while the record writes the parent's key. The continue skips the field checks, so
            // the counter stays 0 for this class.
            if (std::string(entry.className) == "CL2PriceData") {
                const auto& level2 = static_cast<const CL2PriceData&>(*record);
                EXPECT_EQ(entry.genKeyOf(*record), "");
                EXPECT_EQ(entry.genHashKeyOf(*record), 0u);
                EXPECT_EQ(streamOf(*record), CPriceData::genKey(level2.m_strExchangeID, level2.m_strInstrumentID));
                continue;
            }
            EXPECT_EQ(streamOf(*record), entry.genKeyOf(*record)) << entry.className;
            EXPECT_EQ(record->getHashKey(0), entry.genHashKeyOf(*record)) << entry.className;

            // Another record that takes over only the key fields takes over the key.
            for (const int fieldId : entry.keyFieldIds) {
                // The other fields of other keep their own random values, so equal keys afterwards
                // show that none of them enters the key.
                copyField(*other, *record, fieldId);
            }
            EXPECT_EQ(streamOf(*other), streamOf(*record)) << entry.className;
            EXPECT_EQ(other->getHashKey(0), record->getHashKey(0)) << entry.className;

            // Any one key field that differs makes the key differ.
            const IDataPtr third = filler.make(entry.typeId);
            for (const int fieldId : entry.keyFieldIds) {
                // Each key field is changed in a fresh copy, so just one field differs from record
                // and a key that ignores it cannot be covered up by another.
                const IDataPtr changed = record->copy();
                copyField(*changed, *third, fieldId);
                const IFieldParse* parser = record->getFieldDes().at(fieldId)->parser();
                // If both records drew the same value, the key rightly stays the same and there is
                // nothing to compare.
                if (parser->isEqual(changed.get(), record.get())) {
                    continue;
                }
                ++keyFieldsChanged;
                EXPECT_NE(streamOf(*changed), streamOf(*record)) << entry.className << " field " << fieldId;
                EXPECT_NE(changed->getHashKey(0), record->getHashKey(0)) << entry.className << " field " << fieldId;
            }
        }
        // Guards against a test that passes because nearly everything was skipped. Of 8 rounds for
        // each key field at least half must have differed in total: with two key fields, 8 of 16
        // comparisons. A class with no key fields of its own needs 0.
        EXPECT_GE(keyFieldsChanged, 4 * entry.keyFieldIds.size()) << entry.className;
    }
}

}  // namespace
}  // namespace rqservice::testing
