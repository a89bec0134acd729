/*
 * Checks that records survive being written and read back in three forms: a BSON document by
 * member name, a BSON document by index key, and a binary envelope. A test builds a record, writes
 * it, reads it through TypeManager::parse or readEnvelope, and compares the result with what went
 * in. The remaining tests pin down what the forms do with default values, null elements, documents
 * without a type mark and nesting past the limit.
 */
#include "AllKinds.h"
#include "BinaryBytes.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace rqservice::testing {
namespace {

using google::protobuf::io::ArrayInputStream;
using google::protobuf::io::CodedInputStream;

class RecordForms : public ::testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, because parse and readRecord have to find
    // the record types by their ids.
    static void SetUpTestSuite() { registerTestRecords(); }
};

// Every field of both levels away from its default; the derived level's fields share index
// keys and tags with base fields that hold other values.
AllKindsDerived filledRecord() {
    AllKindsDerived record;
    record.m_dPrice = 1.5;
    record.m_bFlag = true;
    record.m_nCount = -3;
    record.m_eKind = ETestKind(2);
    // Minus 2 to the 40th does not fit in 32 bits, so a codec that narrowed the value would be
    // caught.
    record.m_nVolume = -(1LL << 40);
    record.m_tradeType = tradeType(4);
    record.m_stock = stock("SZ", "000001");
    record.m_extraData = BSON("x" << 1 << "nested" << BSON("y" << "z"));
    record.m_mapCounts = {{"b", 2}, {"a", 1}};
    record.m_mapNames = {{"k", "v"}};
    record.m_mapLines = {{"line", {"1", "2"}}, {"none", {}}};
    record.m_names = {"x", ""};
    record.m_tradeTypes = {tradeType(5), tradeType(6)};
    record.m_strName = "名称";
    auto inner = boost::make_shared<AllKinds>();
    inner->m_nCount = 11;
    // Elements of two different classes, so each has to come back as its own type.
    record.m_records = {tradeType(7), inner};
    record.m_stocks = {stock("SH", "600000"), CStockInfo()};
    record.m_dRatio = 2.5;
    record.m_strNote = "note";
    record.m_nLevel = 7;
    return record;
}

bson::bo byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

// The stream reads straight from bytes without copying them. The coded stream is declared second
// so that it is destroyed first, as its destructor hands unread bytes back to source.
IDataPtr readEnvelope(const std::string& bytes) {
    ArrayInputStream source(bytes.data(), static_cast<int>(bytes.size()));
    CodedInputStream in(&source);
    return readRecord(&in);
}

// Contents compared through the member-name form, which writes every field.
void expectSameContent(const IDataPtr& read, const IData& written) {
    // A fatal assertion leaves just this helper, which is enough to keep a null pointer from being
    // dereferenced below.
    ASSERT_TRUE(read);
    const IData& readBack = *read;
    // Compares the dynamic types, so a derived record read back as its base fails even where the
    // fields agree.
    EXPECT_EQ(typeid(readBack), typeid(written));
    EXPECT_EQ(read->toBsonWithBson(), written.toBsonWithBson());
}

TEST_F(RecordForms, EveryKindRoundTripsThroughEveryForm) {
    const AllKindsDerived record = filledRecord();

    const bson::bo byName = record.toBsonWithBson();
    EXPECT_STREQ(byName.firstElementFieldName(), recorda::typeMarkByMemberName);
    EXPECT_EQ(byName.firstElement().numberInt(), AllKindsDerived::typeId);
    EXPECT_EQ(byName["m_stock"].Obj().firstElement().numberInt(), 501);
    expectSameContent(TypeManager::instance()->parse(byName), record);

    const bson::bo byKey = byIndexKey(record);
    EXPECT_STREQ(byKey.firstElementFieldName(), recorda::typeMarkByIndexKey);
    EXPECT_EQ(byKey[recorda::levelMark].numberInt(), AllKindsDerived::typeId);
    expectSameContent(TypeManager::instance()->parse(byKey), record);

    const std::string envelope = envelopeOf(record);
    // byteSize() counts the leading length as well as what follows it.
    EXPECT_EQ(static_cast<int>(envelope.size()), record.byteSize());
    expectSameContent(readEnvelope(envelope), record);
}

// The price and ratio, and the count and level, get different values, so a value landing in the
// wrong level shows up as a mismatch.
TEST_F(RecordForms, LevelsKeepEqualKeysAndTagsApart) {
    AllKindsDerived record;
    record.m_dPrice = 1.5;
    record.m_dRatio = 2.5;
    record.m_nCount = 3;
    record.m_nLevel = 7;
    const auto check = [](const IDataPtr& read, const char* form) {
        // A null read gives a null cast, so the assertion below covers both a failed read and a
        // wrong type.
        const auto* derived = dynamic_cast<const AllKindsDerived*>(read.get());
        ASSERT_TRUE(derived) << form;
        EXPECT_EQ(derived->m_dPrice, 1.5) << form;
        EXPECT_EQ(derived->m_dRatio, 2.5) << form;
        EXPECT_EQ(derived->m_nCount, 3) << form;
        EXPECT_EQ(derived->m_nLevel, 7) << form;
    };
    check(TypeManager::instance()->parse(byIndexKey(record)), "index key");
    check(readEnvelope(envelopeOf(record)), "envelope");
}

TEST_F(RecordForms, SparseFormsLeaveDefaultsOut) {
    const AllKinds base;
    // The base level adds no level mark, so a default record is its type mark alone.
    EXPECT_EQ(byIndexKey(base), BSON(recorda::typeMarkByIndexKey << AllKinds::typeId));
    // length 4: the type id (3 bytes) and the length of an empty level
    EXPECT_EQ(envelopeOf(base), std::string("\x04\xB9\x85\x06\x00", 5));
    const AllKindsDerived derived;
    // The derived level writes its mark even when none of its fields follow.
    EXPECT_EQ(byIndexKey(derived), BSON(recorda::typeMarkByIndexKey << AllKindsDerived::typeId << recorda::levelMark
                                                                      << AllKindsDerived::typeId));
    // One byte more than the base envelope's five, for the length of a second empty level.
    EXPECT_EQ(derived.byteSize(), 6);
}

// The two vectors treat null differently: m_records keeps it in place, so its size stays 2, while
// m_tradeTypes drops it, so {null, 2} comes back as {2}.
TEST_F(RecordForms, NullRecordElementsComeBackNull) {
    AllKinds record;
    record.m_records = {IDataPtr(), tradeType(1)};
    record.m_tradeTypes = {CMdlTradeTypePtr(), tradeType(2)};
    const auto check = [](const IDataPtr& read, const char* form) {
        const auto* back = dynamic_cast<const AllKinds*>(read.get());
        ASSERT_TRUE(back) << form;
        ASSERT_EQ(back->m_records.size(), 2u) << form;
        EXPECT_FALSE(back->m_records[0]) << form;
        EXPECT_TRUE(back->m_records[1]) << form;
        ASSERT_EQ(back->m_tradeTypes.size(), 1u) << form;
        EXPECT_EQ(back->m_tradeTypes[0]->mdl_tradetype_stock, 2) << form;
    };
    check(TypeManager::instance()->parse(record.toBsonWithBson()), "member name");
    check(TypeManager::instance()->parse(byIndexKey(record)), "index key");
    check(readEnvelope(envelopeOf(record)), "envelope");
}

TEST_F(RecordForms, UnmarkedDocumentsAreReadByMemberName) {
    AllKinds record;
    // The key "2" must not be taken as an index key here, and m_nCount stays 5.
    record.bsonValueFromObj(BSON("m_nCount" << 5 << "2" << 6 << "m_strName" << "x"));
    EXPECT_EQ(record.m_nCount, 5);
    EXPECT_EQ(record.m_strName, "x");
    // Without a type mark parse cannot tell which class to create, and returns null.
    EXPECT_FALSE(TypeManager::instance()->parse(BSON("m_nCount" << 5)));
}

// Records nested through their record vectors, depth records deep.
boost::shared_ptr<AllKinds> nested(int depth) {
    // Built from the innermost record outwards. The loop starts at 1 because this record already
    // counts, so nested(3) wraps it twice.
    auto outer = boost::make_shared<AllKinds>();
    for (int level = 1; level < depth; ++level) {
        auto next = boost::make_shared<AllKinds>();
        next->m_records = {outer};
        outer = next;
    }
    return outer;
}

// Follows the first element of each m_records. A null record has depth 0, and a record of another
// class makes the reference cast throw.
int depthOf(IDataPtr record) {
    int depth = 0;
    while (record) {
        ++depth;
        const auto& records = dynamic_cast<const AllKinds&>(*record).m_records;
        // The conditional copies the child pointer before the assignment releases the parent that
        // owns the vector.
        record = records.empty() ? IDataPtr() : records.front();
    }
    return depth;
}

TEST_F(RecordForms, NestingStopsAtTheDepthLimit) {
    const auto within = nested(recorda::maxNestingDepth);
    EXPECT_EQ(depthOf(TypeManager::instance()->parse(within->toBsonWithBson())), recorda::maxNestingDepth);
    EXPECT_EQ(depthOf(readEnvelope(envelopeOf(*within))), recorda::maxNestingDepth);

    // Six levels too many do not make the read fail: the outer records up to the limit are kept
    // and the deeper ones are dropped.
    const auto beyond = nested(recorda::maxNestingDepth + 6);
    EXPECT_EQ(depthOf(TypeManager::instance()->parse(beyond->toBsonWithBson())), recorda::maxNestingDepth);
    EXPECT_EQ(depthOf(TypeManager::instance()->parse(byIndexKey(*beyond))), recorda::maxNestingDepth);
    EXPECT_EQ(depthOf(readEnvelope(envelopeOf(*beyond))), recorda::maxNestingDepth);
}

}  // namespace
}  // namespace rqservice::testing
