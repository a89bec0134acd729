/*
 * Checks how record fields compare, copy, name their elements and build wire tags. Registered
 * parsers are looked up by field id for the comparison table, while tag tests create parsers of
 * their own because they change parser state. The table edits one field at a time and expects the
 * field's parser and the whole-record comparison to agree. Assignment tests inspect a filled
 * record field by field, since comparison rejects NaN and non-empty containers. The fixture
 * registers the test records before its first test; the key text and hash test runs outside it.
 */
#include "AllKinds.h"

#include "records/FieldParser.h"
#include "records/CMdlTradeTypeParsers.h"
#include "records/CStockInfoParsers.h"

#include <kestu/crc64.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace rqservice::testing {
namespace {

class RecordKinds : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first RecordKinds test, so the tests share one set of
    // registered parsers and must leave their state unchanged.
    static void SetUpTestSuite() { registerTestRecords(); }
};

// The ordinal fills the last two decimal digits, so it has to stay below 100 or the id runs into
// the range of the next type id. Ordinal 7 gives typeId * 100 + 7.
constexpr int fieldId(int ordinal) { return AllKinds::typeId * 100 + ordinal; }

using DoubleParser = FieldParser<"m_dPrice", &AllKinds::m_dPrice, 1, &AllKinds::AllKinds_static>;
using NameParser = FieldParser<"m_strName", &AllKinds::m_strName, 14, &AllKinds::AllKinds_static>;
using StocksParser = FieldParser<"m_stocks", &AllKinds::m_stocks, 16, &AllKinds::AllKinds_static>;

// The element key a parser writes in the index-key form.
std::string indexKeyOf(const IFieldParse& parser, const IData& record) {
    bson::BSONObjBuilder builder;
    parser.appendElements_v2(builder, &record, true);
    // The name points into the buffer of the temporary object. The conversion to std::string
    // happens before that temporary is destroyed, so the caller gets its own copy.
    return builder.obj().firstElementFieldName();
}

TEST_F(RecordKinds, ParsersStartWithTheirIndexKeyAndTheTagFlagSet) {
    const AllKinds record;
    const CMdlTradeType trade;
    CMdlTradeType_mdl_tradetype_outter first;
    StocksParser sixteenth;
    EXPECT_EQ(indexKeyOf(first, trade), "0");
    // The key is the ordinal less one, so ordinal 16 is written as "15".
    EXPECT_EQ(indexKeyOf(sixteenth, record), "15");
    // A new parser has the flag set, which adds 64 to the key. The factor 8 leaves the low three
    // bits for the wire type, 0 for an int, so the tag is 512.
    EXPECT_EQ(first.makeTag(), (0 + 64) * 8);
    EXPECT_EQ(first.getReserved(), 0);
    EXPECT_EQ(sixteenth.getReserved(), 0);
}

// A parser of its own, so that changing its flag leaves the registered ones alone.
template <class Parser>
void expectTags(const char* name, int withFlag, int withoutFlag) {
    // makeTag computes a tag and stores it, and getTag returns the stored one. The getTag check
    // has to come between setTagFlag and the next makeTag, because that call replaces the old tag.
    Parser parser;
    EXPECT_EQ(parser.makeTag(), withFlag) << name;
    parser.setTagFlag(false);
    EXPECT_EQ(parser.getTag(), withFlag) << name << ": the flag alone changes no tag";
    EXPECT_EQ(parser.makeTag(), withoutFlag) << name;
    EXPECT_EQ(parser.getTag(), withoutFlag) << name;
    // Setting the flag again must bring back the first tag, which shows that the result depends on
    // the current flag and not on earlier calls.
    parser.setTagFlag(true);
    EXPECT_EQ(parser.makeTag(), withFlag) << name;
}

// The tag is (key + 64) * 8 + wire type with the flag and (key + 2) * 8 + wire type without it,
// where the wire type is 0 for int, 1 for double and 2 for string. String "13" gives 77 * 8 + 2 =
// 618 and 15 * 8 + 2 = 122.
TEST_F(RecordKinds, MakeTagFollowsTheIndexKeyTheFlagAndTheWireType) {
    expectTags<CMdlTradeType_mdl_tradetype_outter>("int \"0\"", 512, 16);
    expectTags<DoubleParser>("double \"0\"", 513, 17);
    expectTags<CStockInfo_m_strMarket>("string \"0\"", 514, 18);
    expectTags<NameParser>("string \"13\"", 618, 122);
    expectTags<CMdlTradeType_mdl_tradetype_credit>("int \"14\"", 624, 128);
}

TEST_F(RecordKinds, IsEqualFollowsTheRuleOfEachKind) {
    using Prepare = std::function<void(AllKinds&, AllKinds&)>;
    // NaN equals nothing, and infinity minus infinity is NaN, so a tolerance test on the
    // difference fails for both, even with the same value on each side.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // One pointer for both sides separates identity from content. Single pointers are equal only
    // when they hold the same record, yet vectors that both hold this pointer still compare
    // unequal.
    const CMdlTradeTypePtr shared = tradeType(1);
    // The ordinal must name the field that prepare edits. With another ordinal the parser would
    // compare two untouched defaults, and the field check would say nothing about the edit.
    struct Case {
        const char* name;
        int ordinal;
        Prepare prepare;
        bool equal;
    };
    // The double cases bracket the tolerance: a difference of 5e-9 passes and 2e-8 does not. Maps
    // and vectors are equal when both are empty, but the non-empty ones here are unequal even with
    // the same contents. Cases with an empty prepare compare the default values.
    const Case cases[] = {
        {"double within tolerance", 1, [](AllKinds& a, AllKinds& b) { a.m_dPrice = 1.0, b.m_dPrice = 1.000000005; }, true},
        {"double beyond tolerance", 1, [](AllKinds& a, AllKinds& b) { a.m_dPrice = 1.0, b.m_dPrice = 1.00000002; }, false},
        {"double NaN against NaN", 1, [&](AllKinds& a, AllKinds& b) { a.m_dPrice = nan, b.m_dPrice = nan; }, false},
        {"double infinity against infinity", 1,
         [&](AllKinds& a, AllKinds& b) { a.m_dPrice = infinity, b.m_dPrice = infinity; }, false},
        {"double largest finite", 1, [](AllKinds&, AllKinds&) {}, true},
        {"bool same", 2, [](AllKinds& a, AllKinds& b) { a.m_bFlag = b.m_bFlag = true; }, true},
        {"bool different", 2, [](AllKinds& a, AllKinds&) { a.m_bFlag = true; }, false},
        {"int different", 3, [](AllKinds& a, AllKinds& b) { a.m_nCount = 5, b.m_nCount = 6; }, false},
        {"enum same", 4, [](AllKinds& a, AllKinds& b) { a.m_eKind = b.m_eKind = ETestKind(-1); }, true},
        {"enum different", 4, [](AllKinds& a, AllKinds&) { a.m_eKind = ETestKind(0); }, false},
        {"long long different", 5, [](AllKinds& a, AllKinds& b) { a.m_nVolume = 1LL << 40, b.m_nVolume = 1; }, false},
        {"pointers to one record", 6, [&](AllKinds& a, AllKinds& b) { a.m_tradeType = b.m_tradeType = shared; }, true},
        {"pointers to equal records", 6,
         [](AllKinds& a, AllKinds& b) { a.m_tradeType = tradeType(1), b.m_tradeType = tradeType(1); }, false},
        {"pointer against null", 6, [](AllKinds& a, AllKinds&) { a.m_tradeType = tradeType(0); }, false},
        {"held records alike", 7, [](AllKinds& a, AllKinds& b) { a.m_stock = b.m_stock = stock("SH", "600000"); }, true},
        {"held records apart", 7, [](AllKinds& a, AllKinds&) { a.m_stock = stock("SH", "600000"); }, false},
        {"documents by value", 8,
         [](AllKinds& a, AllKinds& b) { a.m_extraData = BSON("x" << 1), b.m_extraData = BSON("x" << 1.0); }, true},
        {"documents apart", 8,
         [](AllKinds& a, AllKinds& b) { a.m_extraData = BSON("x" << 1), b.m_extraData = BSON("x" << 2); }, false},
        {"documents in another order", 8,
         [](AllKinds& a, AllKinds& b) {
             // Both documents hold the same two elements, so the order alone makes them unequal.
             // Number types do not matter in the same way, as int 1 and double 1.0 match above.
             a.m_extraData = BSON("x" << 1 << "y" << 2), b.m_extraData = BSON("y" << 2 << "x" << 1);
         },
         false},
        {"maps with the same entry", 9, [](AllKinds& a, AllKinds& b) { a.m_mapCounts = b.m_mapCounts = {{"a", 1}}; },
         false},
        {"empty maps", 10, [](AllKinds&, AllKinds&) {}, true},
        {"maps of lines, one empty", 11, [](AllKinds& a, AllKinds&) { a.m_mapLines = {{"x", {}}}; }, false},
        {"vectors with the same string", 12, [](AllKinds& a, AllKinds& b) { a.m_names = b.m_names = {"x"}; }, false},
        {"empty vectors", 12, [](AllKinds&, AllKinds&) {}, true},
        {"pointer vectors with one record", 13,
         [&](AllKinds& a, AllKinds& b) { a.m_tradeTypes = b.m_tradeTypes = {shared}; }, false},
        {"strings of the same bytes", 14,
         [](AllKinds& a, AllKinds& b) { a.m_strName = b.m_strName = std::string("a\0b", 3); }, true},
        {"strings apart after a NUL", 14,
         [](AllKinds& a, AllKinds& b) {
             // The explicit length 3 keeps the bytes after the NUL; built from the bare literal,
             // both strings would end at "a" and be equal.
             a.m_strName = std::string("a\0b", 3), b.m_strName = std::string("a\0c", 3);
         },
         false},
        {"string and its prefix", 14, [](AllKinds& a, AllKinds& b) { a.m_strName = "ab", b.m_strName = "a"; }, false},
        {"record vectors with one record", 15,
         [&](AllKinds& a, AllKinds& b) { a.m_records = b.m_records = {shared}; }, false},
        {"held-record vectors alike", 16,
         [](AllKinds& a, AllKinds& b) { a.m_stocks = b.m_stocks = {CStockInfo()}; }, false},
    };
    for (const Case& c : cases) {
        AllKinds a;
        AllKinds b;
        c.prepare(a, b);
        EXPECT_EQ(parserOf(a, fieldId(c.ordinal))->isEqual(&a, &b), c.equal) << c.name;
        // The other fields still hold their defaults, which compare equal, so the edited field
        // alone decides the result for the whole record.
        EXPECT_EQ(a == b, c.equal) << c.name << " (whole record)";
    }
}

// The class check works in both directions, so a base record does not accept a derived one whose
// shared fields match. The records keep their defaults, which leaves the class as the reason for
// the mismatch and lets derived equal itself.
TEST_F(RecordKinds, RecordsOfOtherClassesAreNeverEqual) {
    const AllKinds base;
    const AllKindsDerived derived;
    EXPECT_FALSE(base.isEqual(&derived));
    EXPECT_FALSE(derived.isEqual(&base));
    EXPECT_TRUE(derived.isEqual(&derived));
}

// NaN and the filled containers make this record unsuitable for isEqual, even against an exact
// copy, so tests that use it check single fields.
AllKinds filledRecord() {
    AllKinds record;
    record.m_dPrice = std::numeric_limits<double>::quiet_NaN();
    record.m_bFlag = true;
    record.m_nCount = -3;
    record.m_eKind = ETestKind(2);
    record.m_nVolume = 1LL << 40;
    record.m_tradeType = tradeType(4);
    record.m_stock = stock("SZ", "000001");
    record.m_extraData = BSON("x" << 1);
    record.m_mapCounts = {{"a", 1}};
    record.m_mapNames = {{"k", "v"}};
    record.m_mapLines = {{"line", {"1", "2"}}};
    record.m_names = {"x", ""};
    record.m_tradeTypes = {tradeType(5)};
    record.m_strName = "name";
    record.m_records = {tradeType(6)};
    record.m_stocks = {stock("SH", "600000")};
    record.m_strUserData = "note";
    return record;
}

TEST_F(RecordKinds, AssignmentSharesPointersAndBuffersAndCopiesTheRest) {
    const AllKinds source = filledRecord();
    // Taken before the assignment, so the later check counts just the one owner that the target
    // adds.
    const long pointerUses = source.m_tradeType.use_count();
    AllKinds target;
    target = source;

    EXPECT_TRUE(std::isnan(target.m_dPrice));
    EXPECT_EQ(target.m_bFlag, true);
    EXPECT_EQ(target.m_nCount, -3);
    EXPECT_EQ(target.m_eKind, ETestKind(2));
    EXPECT_EQ(target.m_nVolume, 1LL << 40);
    EXPECT_EQ(target.m_tradeType.get(), source.m_tradeType.get());
    EXPECT_EQ(source.m_tradeType.use_count(), pointerUses + 1);
    EXPECT_TRUE(target.m_stock == source.m_stock);
    // Equal data addresses show that the document's buffer is shared and not duplicated.
    EXPECT_EQ(target.m_extraData.objdata(), source.m_extraData.objdata());
    EXPECT_EQ(target.m_mapCounts, source.m_mapCounts);
    EXPECT_EQ(target.m_mapNames, source.m_mapNames);
    EXPECT_EQ(target.m_mapLines, source.m_mapLines);
    EXPECT_EQ(target.m_names, source.m_names);
    ASSERT_EQ(target.m_tradeTypes.size(), 1u);
    EXPECT_EQ(target.m_tradeTypes[0].get(), source.m_tradeTypes[0].get());
    EXPECT_EQ(target.m_strName, "name");
    ASSERT_EQ(target.m_records.size(), 1u);
    EXPECT_EQ(target.m_records[0].get(), source.m_records[0].get());
    ASSERT_EQ(target.m_stocks.size(), 1u);
    EXPECT_TRUE(target.m_stocks[0] == source.m_stocks[0]);
    EXPECT_EQ(target.m_strUserData, "note");

    // The source is const, but its shared_ptr still gives write access to the record it points to.
    // The change shows through the target because both hold the same record.
    source.m_tradeType->mdl_tradetype_ib = 9;
    EXPECT_EQ(target.m_tradeType->mdl_tradetype_ib, 9);

    const boost::shared_ptr<IData> copied = source.copy();
    // The cast to a reference throws if copy() returns another class. The pointer in copied keeps
    // the record alive while the reference is in use.
    const auto& copy = dynamic_cast<const AllKinds&>(*copied);
    EXPECT_EQ(copy.m_tradeType.get(), source.m_tradeType.get());
    EXPECT_EQ(copy.m_extraData.objdata(), source.m_extraData.objdata());
}

// An assignment that cleared its target before copying would empty the source as well; the map,
// vector and string would show that loss.
TEST_F(RecordKinds, SelfAssignmentChangesNothing) {
    AllKinds record = filledRecord();
    const AllKinds& same = record;
    record = same;
    EXPECT_EQ(record.m_mapCounts, (std::map<std::string, int>{{"a", 1}}));
    EXPECT_EQ(record.m_names, (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(record.m_strName, "name");
}

TEST_F(RecordKinds, AssignmentAcrossClassLevelsCopiesTheSharedFieldsOnly) {
    AllKindsDerived derived;
    derived.m_nLevel = 4;
    const AllKinds base = filledRecord();
    // The base record has no m_nLevel to offer, so the derived record keeps its 4 while the shared
    // fields are overwritten.
    derived.assign(&base);
    EXPECT_EQ(derived.m_nCount, -3);
    EXPECT_EQ(derived.m_strName, "name");
    EXPECT_EQ(derived.m_nLevel, 4);

    AllKinds plain;
    // The -3 expected here and in the last step reached derived through the first assign, so the
    // order of the three steps matters.
    plain.assign(&derived);
    EXPECT_EQ(plain.m_nCount, -3);

    AllKindsDerived other;
    other.assign(&derived);
    EXPECT_EQ(other.m_nLevel, 4);
    EXPECT_EQ(other.m_nCount, -3);
}

// The text is the market, four underscores and the code, 2 + 4 + 6 = 12 bytes. The hash key is the
// CRC of those bytes with the argument as its starting value, so 0 and 77 check that the seed is
// passed on.
TEST(PilotRecords, StockInfoKeyTextAndHashKey) {
    const CStockInfo record = stock("SH", "600000");
    bson::StringBuilder text;
    record.toStream(text);
    EXPECT_EQ(text.str(), "SH____600000");
    const std::string pieces = "SH____600000";
    EXPECT_EQ(record.getHashKey(0), crc64(0, pieces.data(), pieces.size()));
    EXPECT_EQ(record.getHashKey(77), crc64(77, pieces.data(), pieces.size()));
}

}  // namespace
}  // namespace rqservice::testing
