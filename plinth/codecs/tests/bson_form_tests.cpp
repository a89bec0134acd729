/*
 * Checks how record objects are written to and read from BSON in two forms, one keyed by member
 * names and one keyed by field index numbers with default values left out. Small helpers build
 * documents, and the tests run them through the records' own readers and writers or through
 * TypeManager, which picks the class from the type mark in the document. Some tests walk the whole
 * class catalogue, while others pin single rules with hand-made input. The last group covers wrong
 * entry types, far-off array indexes and deep nesting, where a read must stop or stay bounded.
 */
#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "records/CAccountInfoParsers.h"
#include "records/CCodeOrderParamParsers.h"
#include "records/CStockInfoParsers.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <bsoncompat/peer.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace rqservice::testing {
namespace {

class BsonForms : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The tests create and parse records by type id
    // through the TypeManager singleton, so registration has to come before them.
    static void SetUpTestSuite() {
        regist_StructsBase();
        regist_RQServiceCommon();
    }
};

bson::bo byMemberName(const IData& record) { return record.toBsonWithBson(); }

// The writer appends to a builder the caller owns and does not close it, so obj() here completes
// the document.
bson::bo byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

// One field in the index-key form with every value written, as a caller forcing all would.
bson::bo forced(const IFieldParse& parser, const IData& record) {
    bson::BSONObjBuilder builder;
    parser.appendElements_v2(builder, &record, true);
    return builder.obj();
}

// The record comes in by value, so the caller's object stays as it was. Whatever the argument
// already holds is what the reader finds, which lets a test see the fields a document leaves
// untouched.
template <class R>
R readInto(R record, const bson::bo& document) {
    record.bsonValueFromObj(document);
    return record;
}

// The elements of a document, the type mark left out.
std::vector<bson::BSONElement> fieldsOf(const bson::bo& document) {
    // The elements point into the document's buffer, so the document must outlive the returned
    // vector. The level mark is not filtered out, and tests of derived classes count on finding it
    // among the keys.
    std::vector<bson::BSONElement> elements;
    for (bson::BSONObjIterator it(document); it.more();) {
        const bson::BSONElement element = it.next();
        if (std::strcmp(element.fieldName(), recorda::typeMarkByMemberName) != 0 &&
            std::strcmp(element.fieldName(), recorda::typeMarkByIndexKey) != 0) {
            elements.push_back(element);
        }
    }
    return elements;
}

// Copies the names into strings, so unlike fieldsOf the result may outlive the document, and
// passing a temporary is fine.
std::vector<std::string> keysOf(const bson::bo& document) {
    std::vector<std::string> keys;
    for (const bson::BSONElement& element : fieldsOf(document)) {
        keys.emplace_back(element.fieldName());
    }
    return keys;
}

// The array builder numbers the members itself, "0", "1" and so on, so callbacks append bare
// values. Use asArray where a test needs gaps, odd keys or another order.
bson::bo arrayOf(const std::function<void(bson::BSONArrayBuilder&)>& members) {
    bson::BSONArrayBuilder array;
    members(array);
    return array.arr();
}

// {key: members as an array}
bson::bo withArray(const char* key, const std::function<void(bson::BSONArrayBuilder&)>& members) {
    bson::BSONObjBuilder builder;
    builder.appendArray(key, arrayOf(members));
    return builder.obj();
}

// {key: members}, with members taken as an array whatever their keys.
bson::bo asArray(const char* key, const bson::bo& members) {
    // appendArray changes just the element's type to array and keeps the keys of members as given,
    // so {"2": x, "0": y} reaches the reader with its keys in that order.
    bson::BSONObjBuilder builder;
    builder.appendArray(key, members);
    return builder.obj();
}

// A record kept by the caller's own pointer, to see that readers leave it alone.
CAccountInfoPtr account(const std::string& id) {
    auto record = boost::make_shared<CAccountInfo>();
    record->m_strAccountID = id;
    return record;
}

TEST_F(BsonForms, EveryClassRoundTripsThroughBothForms) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        for (unsigned sample = 0; sample < 12; ++sample) {
            // The seed comes from the sample number and type id alone, so a failing case can be
            // repeated from its message: sample 2 of type id 501 uses 2 * 7919 + 501 = 16339.
            RecordFiller filler(sample * 7919u + static_cast<unsigned>(entry.typeId));
            const IDataPtr record = filler.make(entry.typeId);
            const std::string which = std::string(entry.className) + " sample " + std::to_string(sample);

            // The parser gets nothing but the document, so this also proves that the type mark is
            // enough to find the class. The assertion on the pointer must come before
            // contentDifference, which takes references; an empty result means equal content.
            const IDataPtr byName = TypeManager::instance()->parse(byMemberName(*record));
            ASSERT_TRUE(byName) << which;
            EXPECT_EQ(contentDifference(*record, *byName), "") << which << " by member name";

            const IDataPtr byKey = TypeManager::instance()->parse(byIndexKey(*record));
            ASSERT_TRUE(byKey) << which;
            EXPECT_EQ(contentDifference(*record, *byKey), "") << which << " by index key";
        }
    }
}

// What the member-name form writes for a field that holds its default.
void expectDefaultElement(const IData& record, const FieldDes& field, const bson::BSONElement& element) {
    // The expected value is read from the record rather than written here as a constant, so
    // defaults such as INT_MAX or LLONG_MAX need no special case. A failing ASSERT leaves this
    // function but not its caller, which goes on with the next field.
    const std::string which = field.memberName();
    const void* member = memberOf(record, field);
    const auto expectEmptyArray = [&] {
        EXPECT_EQ(element.type(), mongo::Array) << which;
        EXPECT_TRUE(element.embeddedObject().isEmpty()) << which;
    };
    // The kind decides the type that the untyped member address is cast to. A new kind needs a
    // case whose cast matches the real member type, or the wrong bytes are read.
    switch (kindOf(field)) {
    case FieldKind::Bool:
        ASSERT_EQ(element.type(), mongo::Bool) << which;
        EXPECT_EQ(element.boolean(), *static_cast<const bool*>(member)) << which;
        break;
    case FieldKind::Int:
    case FieldKind::Enum:
        // Enums share the int branch: they are written as int32, and their storage is read as an
        // int.
        ASSERT_EQ(element.type(), mongo::NumberInt) << which;
        EXPECT_EQ(element._numberInt(), *static_cast<const int*>(member)) << which;
        break;
    case FieldKind::LongLong:
        ASSERT_EQ(element.type(), mongo::NumberLong) << which;
        EXPECT_EQ(element._numberLong(), *static_cast<const long long*>(member)) << which;
        break;
    case FieldKind::Double:
        ASSERT_EQ(element.type(), mongo::NumberDouble) << which;
        EXPECT_EQ(element._numberDouble(), *static_cast<const double*>(member)) << which;
        break;
    case FieldKind::String: {
        const auto& text = *static_cast<const std::string*>(member);
        ASSERT_EQ(element.type(), mongo::String) << which;
        // The stored size counts the closing NUL, so an empty string has size 1.
        EXPECT_EQ(element.valuestrsize(), static_cast<int>(text.size()) + 1) << which;
        EXPECT_EQ(std::string(element.valuestr()), text) << which;
        break;
    }
    case FieldKind::Document:
        ASSERT_EQ(element.type(), mongo::Object) << which;
        EXPECT_TRUE(element.embeddedObject().isEmpty()) << which;
        break;
    case FieldKind::HeldStock:
        ASSERT_EQ(element.type(), mongo::Object) << which;
        // A held record is written in full even when it has nothing but defaults, with its own
        // type mark, so it is compared byte for byte with the same record written alone.
        EXPECT_TRUE(element.embeddedObject().binaryEqual(byMemberName(*static_cast<const CStockInfo*>(member))))
            << which;
        break;
    case FieldKind::Strings:
    case FieldKind::IntMap:
    case FieldKind::StringMap:
    case FieldKind::StringsMap:
    case FieldKind::AccountPointers:
    case FieldKind::Records:
    case FieldKind::OrderParams:
        // Maps are arrays in this form as well, not objects, so an empty map looks the same as an
        // empty vector.
        expectEmptyArray();
        break;
    case FieldKind::AccountPointer:
    case FieldKind::TradeTypePointer:
    case FieldKind::MessagePointer:
    case FieldKind::UserPointer:
        // The caller skips these four kinds because a fresh record holds null there. Getting here
        // means an element was matched to a field that should have none.
        ADD_FAILURE() << which << ": a null pointer writes no element";
        break;
    }
}

TEST_F(BsonForms, MemberNameFormWritesEveryFieldButNullPointers) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        const IDataPtr record = TypeManager::instance()->create(entry.typeId);
        const bson::bo document = byMemberName(*record);
        EXPECT_STREQ(document.firstElementFieldName(), recorda::typeMarkByMemberName) << entry.className;
        EXPECT_EQ(document.firstElement().numberInt(), entry.typeId) << entry.className;

        const std::vector<bson::BSONElement> elements = fieldsOf(document);
        // Walks the elements in step with the fields, level by level, so order is checked as well
        // as presence. It does not move for a skipped pointer field, because no element stands for
        // it.
        std::size_t next = 0;
        for (const StructDes::Level& level : record->getStructDes()->levels()) {
            for (const FieldDes* field : level.fields) {
                const FieldKind kind = kindOf(*field);
                if (kind == FieldKind::AccountPointer || kind == FieldKind::TradeTypePointer ||
                    kind == FieldKind::MessagePointer || kind == FieldKind::UserPointer) {
                    continue;
                }
                // Guards the indexing below; without it a document that is too short would be read
                // past its end.
                ASSERT_LT(next, elements.size()) << entry.className << " ends before " << field->memberName();
                EXPECT_STREQ(elements[next].fieldName(), field->memberName().c_str()) << entry.className;
                expectDefaultElement(*record, *field, elements[next]);
                ++next;
            }
        }
        EXPECT_EQ(next, elements.size()) << entry.className << " has elements besides its fields";
    }

    // Names a few elements outright, so the check does not rest on the field descriptions alone,
    // which the loop above takes as its measure.
    const bson::bo param = byMemberName(CCodeOrderParam());
    EXPECT_FALSE(param.hasField("m_account"));
    EXPECT_EQ(param["m_stock"].type(), mongo::Object);
    EXPECT_EQ(param["m_extraData"].type(), mongo::Object);
    EXPECT_EQ(param["m_nNum"].type(), mongo::NumberLong);
    EXPECT_EQ(param["m_nNum"]._numberLong(), LLONG_MAX);
}

TEST_F(BsonForms, MemberNameFormOfContainersAndOddValues) {
    CGetUserInfoRespV2 user;
    // A null account in this vector is skipped and the numbering closes up, so B, third in the
    // vector, is written under "1".
    user.m_accounts = {account("A"), CAccountInfoPtr(), account("B")};
    // Maps become one flat array of key, value, key, value in the map's own order. std::string
    // compares chars as unsigned, so the key starting with byte E4 sorts after "b" and the order
    // is a, ab, b, then that key.
    user.m_userPermission = {{"b", 2}, {"a", 1}, {"ab", 3}, {"\xE4\xB8\xAD", 4}};
    const bson::bo userDocument = byMemberName(user);
    const bson::bo accounts = userDocument["m_accounts"].embeddedObject();
    EXPECT_EQ(accounts.nFields(), 2);
    EXPECT_EQ(accounts["0"].embeddedObject()["m_strAccountID"].String(), "A");
    EXPECT_EQ(accounts["1"].embeddedObject()["m_strAccountID"].String(), "B");
    EXPECT_TRUE(userDocument["m_userPermission"].embeddedObject().binaryEqual(arrayOf([](bson::BSONArrayBuilder& a) {
        a.append("a").append(1).append("ab").append(3).append("b").append(2).append("\xE4\xB8\xAD").append(4);
    })));

    CGlobalFeaturePermissionInfoV2 permission;
    // Unlike the account vector above, a vector of IDataPtr writes a null entry as an empty
    // document, so later entries keep their positions.
    permission.m_pUserRequiredInfo = {account("A"), IDataPtr()};
    const bson::bo permissionDocument = byMemberName(permission);
    const bson::bo required = permissionDocument["m_pUserRequiredInfo"].embeddedObject();
    EXPECT_TRUE(required["0"].embeddedObject().binaryEqual(byMemberName(*permission.m_pUserRequiredInfo[0])));
    EXPECT_EQ(required["1"].type(), mongo::Object);
    EXPECT_TRUE(required["1"].embeddedObject().isEmpty());

    CBrokerInfo broker;
    // An empty vector must still be written as an empty array. If it were dropped, "y" would land
    // in the value place of "x" and the pairs after it would shift.
    broker.m_mapQuoteLines = {{"x", {}}, {"y", {"1", "2"}}};
    EXPECT_TRUE(byMemberName(broker)["m_mapQuoteLines"].embeddedObject().binaryEqual(
        arrayOf([](bson::BSONArrayBuilder& a) {
            a.append("x").append(mongo::BSONArray()).append("y").append(BSON_ARRAY("1" << "2"));
        })));

    CAccountInfo odd;
    const unsigned char two = 2;
    // The byte is copied in because assigning 2 to a bool would store plain true. The writer has
    // to turn it into 1 rather than pass the raw byte on.
    std::memcpy(&odd.m_bEnable, &two, 1);
    odd.m_strAccountID = std::string("ab\0cd", 5);
    const bson::bo oddDocument = byMemberName(odd);
    EXPECT_EQ(oddDocument["m_bEnable"].value()[0], 1) << "a bool byte of 2 writes true";
    EXPECT_EQ(oddDocument["m_strAccountID"].valuestrsize(), 6) << "a string is written whole";
    // Six bytes are compared: the five of the string with its inner NUL, and the closing NUL.
    EXPECT_EQ(std::memcmp(oddDocument["m_strAccountID"].valuestr(), "ab\0cd", 6), 0);
    EXPECT_EQ(readInto(CAccountInfo(), oddDocument).m_strAccountID, "ab") << "and read back up to its NUL";
}

TEST_F(BsonForms, WritersPassTheLibrarysBufferLimitThrough) {
    CFrameWorkWhite white;
    // 65 strings of 1 MiB each pass the 64 MB limit whatever the keys add. Both writers must let
    // the exception out instead of returning a cut-off document.
    white.m_vApplyUser.assign(65, std::string(1024 * 1024, 'u'));
    for (const auto& write : {byMemberName, byIndexKey}) {
        try {
            write(white);
            ADD_FAILURE() << "a document past 64 MB cannot be built";
        } catch (const bson::assertion& error) {
            EXPECT_EQ(error.getCode(), 13548);
        }
    }
}

TEST_F(BsonForms, IndexKeyFormLeavesDefaultsOut) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        const IDataPtr record = TypeManager::instance()->create(entry.typeId);
        // A class without a parent, marked by parentTypeId -1, leaves nothing besides its type
        // mark. A derived class still writes the level mark, even when neither side of it has a
        // field to show.
        EXPECT_EQ(keysOf(byIndexKey(*record)),
                  entry.parentTypeId == -1 ? std::vector<std::string>{} : std::vector<std::string>{recorda::levelMark})
            << entry.className;
    }

    // Each change is applied to a fresh COrderSetting, and keys lists the index keys that must
    // then appear, so an empty list means the value counts as the default.
    struct Case {
        const char* name;
        std::function<void(COrderSetting&)> change;
        std::vector<std::string> keys;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Doubles are compared with a tolerance lying between 5e-9 and 2e-8. NaN needs care, since a
    // plain test for a difference above the tolerance is false for it and would drop the field.
    // Next to DBL_MAX one step is about 2e292, so even the nearest neighbour is written.
    const Case cases[] = {
        {"int at its default INT_MAX", [](COrderSetting& r) { r.m_nValidTimeStart = INT_MAX; }, {}},
        {"int 0 where the default is INT_MAX", [](COrderSetting& r) { r.m_nValidTimeStart = 0; }, {"18"}},
        {"int at its default 0", [](COrderSetting& r) { r.m_nOrdinaryFlag = 0; }, {}},
        {"double 5e-9 where the default is 0.0", [](COrderSetting& r) { r.m_dSuperPriceValue = 5e-9; }, {}},
        {"double 2e-8 where the default is 0.0", [](COrderSetting& r) { r.m_dSuperPriceValue = 2e-8; }, {"10"}},
        {"double NaN", [&](COrderSetting& r) { r.m_dSuperPriceValue = nan; }, {"10"}},
        {"double infinity", [](COrderSetting& r) { r.m_dSuperPriceValue = HUGE_VAL; }, {"10"}},
        {"double DBL_MAX at its default", [](COrderSetting& r) { r.m_dStopProfitValue = DBL_MAX; }, {}},
        {"double just below DBL_MAX", [](COrderSetting& r) { r.m_dStopProfitValue = std::nextafter(DBL_MAX, 0.0); },
         {"33"}},
        {"empty document", [](COrderSetting& r) { r.m_extraData = bson::bo(); }, {}},
        {"document with an element", [](COrderSetting& r) { r.m_extraData = BSON("x" << 1); }, {"46"}},
    };
    for (const Case& c : cases) {
        COrderSetting record;
        c.change(record);
        EXPECT_EQ(keysOf(byIndexKey(record)), c.keys) << c.name;
    }
    // The other half of leaving values out: NaN has to survive the round trip, while 5e-9 has no
    // key in the document and so comes back as the default 0.0.
    COrderSetting withNan;
    withNan.m_dSuperPriceValue = nan;
    EXPECT_TRUE(std::isnan(readInto(COrderSetting(), byIndexKey(withNan)).m_dSuperPriceValue));
    COrderSetting tiny;
    tiny.m_dSuperPriceValue = 5e-9;
    EXPECT_EQ(readInto(COrderSetting(), byIndexKey(tiny)).m_dSuperPriceValue, 0.0) << "the intended loss";
}

TEST_F(BsonForms, IndexKeyFormOfBoolsStringsVectorsAndSubRecords) {
    CAccountInfo account;
    const unsigned char two = 2;
    std::memcpy(&account.m_bEnable, &two, 1);
    // One empty string makes the vector non-empty, so it is written. The test is on the number of
    // entries, not on their content.
    account.m_addresses = {""};
    const bson::bo accountDocument = byIndexKey(account);
    EXPECT_EQ(keysOf(accountDocument), (std::vector<std::string>{"13", "25"}));
    EXPECT_EQ(accountDocument["25"].value()[0], 1) << "byte 2 against the default true is written, as true";
    EXPECT_TRUE(accountDocument["13"].embeddedObject().binaryEqual(BSON_ARRAY("")));
    // With both fields back at their defaults the keys vanish again, while forced writing still
    // gives an empty array for the vector.
    account.m_bEnable = true;
    account.m_addresses.clear();
    EXPECT_EQ(keysOf(byIndexKey(account)), std::vector<std::string>{});
    EXPECT_TRUE(forced(CAccountInfo_m_addresses(), account)["13"].embeddedObject().isEmpty());

    CStockInfo stock;
    stock.m_strMarket = "SH";
    stock.m_strCode = "600000";
    // Key "1" belongs to m_strProduct, which is empty here and so left out. Forcing it writes an
    // empty string, whose size of 1 is the closing NUL.
    EXPECT_EQ(keysOf(byIndexKey(stock)), (std::vector<std::string>{"0", "2"}));
    const bson::bo product = forced(CStockInfo_m_strProduct(), stock);
    EXPECT_EQ(product["1"].type(), mongo::String);
    EXPECT_EQ(product["1"].valuestrsize(), 1);

    CCodeOrderParam param;
    EXPECT_TRUE(forced(CCodeOrderParam_m_account(), param).isEmpty()) << "a null pointer is never written";
    // A pointer is written as soon as it is set, even when the record behind it holds nothing but
    // defaults. The held stock appears here because its code is set, and it carries just that code
    // and its type mark.
    param.m_account = boost::make_shared<CAccountInfo>();
    param.m_stock.m_strCode = "000001";
    const bson::bo paramDocument = byIndexKey(param);
    EXPECT_EQ(keysOf(paramDocument), (std::vector<std::string>{"0", "5"}));
    EXPECT_TRUE(paramDocument["0"].embeddedObject().binaryEqual(byIndexKey(CAccountInfo())));
    EXPECT_TRUE(paramDocument["5"].embeddedObject().binaryEqual(
        BSON(recorda::typeMarkByIndexKey << 501 << "2" << "000001")));
}

TEST_F(BsonForms, LevelMarkKeepsTheEqualKeysOfLevelTwoPriceDataApart) {
    CL2PriceData price;
    price.m_nPlatformId = 7;   // CPriceData's first field, key "0"
    price.m_dBidPrice6 = 6.5;  // CL2PriceData's first field, key "0" too
    const bson::bo document = byIndexKey(price);
    // The parent's fields come first, then the level mark, then the fields of the derived class.
    // The two "0" keys can be told apart only by their side of the mark, so its place in the
    // document matters.
    EXPECT_TRUE(document.binaryEqual(BSON(recorda::typeMarkByIndexKey << 1024 << "0" << 7 << recorda::levelMark << 1024
                                                                       << "0" << 6.5)));
    const IDataPtr read = TypeManager::instance()->parse(document);
    // The cast gives null if the parser made nothing or made just the parent class, so the
    // assertion below covers both.
    const auto* back = dynamic_cast<const CL2PriceData*>(read.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nPlatformId, 7);
    EXPECT_EQ(back->m_dBidPrice6, 6.5);

    const IDataPtr byName = TypeManager::instance()->parse(byMemberName(price));
    EXPECT_EQ(contentDifference(price, *byName), "");
}

bson::bo nullElement(const char* key) {
    bson::BSONObjBuilder builder;
    builder.appendNull(key);
    return builder.obj();
}

TEST_F(BsonForms, ReadersConvertNumbersAndBoolsByTheirRules) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bson::bo document;
        std::function<void(const CCodeOrderParam&)> check;
    };
    // A boolean element whose byte is 2, which no builder writes.
    std::string boolTwo(BSON("m_bIsAllOrder" << true).objdata(), BSON("m_bIsAllOrder" << true).objsize());
    // The last byte of the document is its terminator, and the one before it is the boolean's
    // value. Here the document has 4 + 1 + 14 + 1 + 1 = 21 bytes, so the byte at offset 19 is
    // changed.
    boolTwo[boolTwo.size() - 2] = 2;
    // The constructor from a pointer refers to the string's buffer; copy() gives the document
    // memory of its own.
    const bson::bo boolTwoDocument = bson::bo(boolTwo.data()).copy();
    // An int64 is cut to its low 32 bits, so 2^32+1 gives 1 and 2^31 gives INT_MIN. Doubles are
    // cut toward zero, and NaN or a value out of range gives the smallest integer. A present
    // element of a wrong type sets numbers to 0 and bools to false, but leaves a string as it was.
    const Case cases[] = {
        {"int from int64 2^32+1", BSON("m_nMaxOrderCount" << 4294967297LL),
         [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, 1); }},
        {"int from int64 2^31", BSON("m_nMaxOrderCount" << 2147483648LL),
         [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, INT_MIN); }},
        {"int from 2.9", BSON("m_nMaxOrderCount" << 2.9), [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, 2); }},
        {"int from -2.9", BSON("m_nMaxOrderCount" << -2.9), [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, -2); }},
        {"int from NaN", BSON("m_nMaxOrderCount" << nan), [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, INT_MIN); }},
        {"int from 1e20", BSON("m_nMaxOrderCount" << 1e20), [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, INT_MIN); }},
        {"int from the string 12", BSON("m_nMaxOrderCount" << "12"), [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, 0); }},
        {"int from null", nullElement("m_nMaxOrderCount"),
         [](auto& r) { EXPECT_EQ(r.m_nMaxOrderCount, 0); }},
        {"enum from 2.9", BSON("m_ePriceType" << 2.9), [](auto& r) { EXPECT_EQ(r.m_ePriceType, 2); }},
        {"long long from 12.9", BSON("m_nNum" << 12.9), [](auto& r) { EXPECT_EQ(r.m_nNum, 12); }},
        {"long long from -12.9", BSON("m_nNum" << -12.9), [](auto& r) { EXPECT_EQ(r.m_nNum, -12); }},
        {"long long from int32 -5", BSON("m_nNum" << -5), [](auto& r) { EXPECT_EQ(r.m_nNum, -5); }},
        {"long long from NaN", BSON("m_nNum" << nan), [](auto& r) { EXPECT_EQ(r.m_nNum, LLONG_MIN); }},
        {"double from int64 3", BSON("m_dFixPrice" << 3LL), [](auto& r) { EXPECT_EQ(r.m_dFixPrice, 3.0); }},
        {"double from int64 2^53+1", BSON("m_dFixPrice" << 9007199254740993LL),
         [](auto& r) { EXPECT_EQ(r.m_dFixPrice, 9007199254740992.0); }},
        {"double from a boolean", BSON("m_dFixPrice" << true), [](auto& r) { EXPECT_EQ(r.m_dFixPrice, 0.0); }},
        {"bool from int32 1", BSON("m_bIsAllOrder" << 1), [](auto& r) { EXPECT_FALSE(r.m_bIsAllOrder); }},
        {"bool from true", BSON("m_bIsAllOrder" << true), [](auto& r) { EXPECT_TRUE(r.m_bIsAllOrder); }},
        {"bool from the byte 2", boolTwoDocument, [](auto& r) { EXPECT_TRUE(r.m_bIsAllOrder); }},
        {"string from int32", BSON("m_strSource" << 5), [](auto& r) { EXPECT_EQ(r.m_strSource, "old"); }},
        {"missing keys", bson::bo(),
         [](auto& r) {
             // An absent key differs from a wrong type: even numbers and bools keep what they
             // held, 9 and true from the setup below and LLONG_MAX from the default.
             EXPECT_EQ(r.m_strSource, "old");
             EXPECT_EQ(r.m_nMaxOrderCount, 9);
             EXPECT_EQ(r.m_nNum, LLONG_MAX);
             EXPECT_TRUE(r.m_bIsAllOrder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodeOrderParam record;
        // The starting values differ from the results of a failed conversion, so the checks can
        // tell a field set to 0 or false from one left alone.
        record.m_strSource = "old";
        record.m_nMaxOrderCount = 9;
        record.m_bIsAllOrder = true;
        record.bsonValueFromObj(c.document);
        c.check(record);
    }
}

TEST_F(BsonForms, StringVectorsAndMapsReadOverWhatTheyHold) {
    const auto strings = [](std::vector<std::string> held, const bson::bo& document) {
        CAccountInfo record;
        record.m_addresses = std::move(held);
        record.bsonValueFromObj(document);
        return record.m_addresses;
    };
    using Strings = std::vector<std::string>;
    // The vector is resized to three and members are written into their places. The 5 at index 1
    // is no string, so "q" stays there; with an empty start the same place holds "". A value that
    // is no array changes nothing.
    const Strings pqrs = {"p", "q", "r", "s"};
    EXPECT_EQ(strings(pqrs, withArray("m_addresses", [](auto& a) { a.append("x").append(5).append("y"); })),
              (Strings{"x", "q", "y"}));
    EXPECT_EQ(strings({}, withArray("m_addresses", [](auto& a) { a.append("x").append(5).append("y"); })),
              (Strings{"x", "", "y"}));
    EXPECT_EQ(strings(pqrs, BSON("m_addresses" << "x")), pqrs);
    // Members by their index key, not by their place.
    EXPECT_EQ(strings({}, asArray("m_addresses", BSON("1" << "b" << "0" << "a"))), (Strings{"a", "b"}));
    // Two members make two entries. Index 2 falls outside and is dropped, and index 1 has no
    // member, so it stays empty.
    EXPECT_EQ(strings({}, asArray("m_addresses", BSON("0" << "a" << "2" << "c"))), (Strings{"a", ""}));
    // "x", "01" and "-1" are not array indexes. They neither fill a place nor add to the size,
    // which leaves the single entry from "0".
    EXPECT_EQ(strings({}, asArray("m_addresses", BSON("x" << "a" << "0" << "b" << "01" << "c" << "-1" << "d"))),
              (Strings{"b"}));

    using Counts = std::map<std::string, int>;
    // Pairs are added to what the map holds, and a key already there wins: a held z = 9 survives a
    // 1, and the first of two "a" entries stays. A key that is no string becomes "", a last key
    // without a value is dropped, and a value that is no number becomes 0.
    const auto counts = [](Counts held, const bson::bo& members) {
        CGetUserInfoRespV2 record;
        record.m_userPermission = std::move(held);
        record.bsonValueFromObj(asArray("m_userPermission", members));
        return record.m_userPermission;
    };
    EXPECT_EQ(counts({}, BSON_ARRAY("a" << 1 << "a" << 2)), (Counts{{"a", 1}}));
    EXPECT_EQ(counts({}, BSON_ARRAY(5 << 1)), (Counts{{"", 1}}));
    EXPECT_EQ(counts({}, BSON_ARRAY("a" << 1 << "b")), (Counts{{"a", 1}}));
    EXPECT_EQ(counts({}, BSON_ARRAY("a" << "x")), (Counts{{"a", 0}}));
    EXPECT_EQ(counts({}, BSON_ARRAY("a" << 1 << "b" << 2.7)), (Counts{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(counts({{"z", 9}}, BSON_ARRAY("z" << 1)), (Counts{{"z", 9}}));
    // Pairs are formed by index, not by place in the document: index 0 holds 5, which is no string
    // and gives the key "", and index 1 holds "a", which is no number and gives 0.
    EXPECT_EQ(counts({}, BSON("1" << "a" << "0" << 5)), (Counts{{"", 0}})) << "5 is at index 0, a key is no value";

    CFrameWorkWhite white;
    // A value of the wrong type keeps its key here too, with an empty string, or below with an
    // empty vector.
    white.bsonValueFromObj(BSON("m_runDetails" << BSON_ARRAY("k" << 5)));
    EXPECT_EQ(white.m_runDetails, (std::map<std::string, std::string>{{"k", ""}}));
    CBrokerInfo broker;
    broker.bsonValueFromObj(BSON("m_mapTradeLines" << BSON_ARRAY("k" << "x" << "m" << BSON_ARRAY("1"))));
    EXPECT_EQ(broker.m_mapTradeLines, (std::map<std::string, Strings>{{"k", {}}, {"m", {"1"}}}));
}

TEST_F(BsonForms, RecordReadersReplacePointersAndFillHeldRecords) {
    const CAccountInfoPtr held = account("held");
    CCodeOrderParam param;
    param.m_account = held;
    param.m_stock.m_strCode = "kept";
    // A present key replaces the pointer with a new default record even when the value is no
    // document, and never writes through the old pointer. The held stock has no pointer to
    // replace, so a wrong type leaves its fields as they are.
    param.bsonValueFromObj(BSON("m_account" << "not a document" << "m_stock" << 5));
    ASSERT_TRUE(param.m_account);
    EXPECT_NE(param.m_account, held);
    EXPECT_EQ(param.m_account->m_strAccountID, "");
    EXPECT_EQ(held->m_strAccountID, "held") << "another holder sees no change";
    EXPECT_EQ(param.m_stock.m_strCode, "kept");

    param.m_account = held;
    param.bsonValueFromObj(BSON("m_account" << BSON("m_strAccountID" << "new") << "m_stock" << BSON("m_strMarket" << "SZ")));
    EXPECT_EQ(param.m_account->m_strAccountID, "new");
    EXPECT_EQ(held->m_strAccountID, "held");
    EXPECT_EQ(param.m_stock.m_strMarket, "SZ");
    EXPECT_EQ(param.m_stock.m_strCode, "kept") << "a held record is read in place";

    param.m_account = held;
    param.bsonValueFromObj(bson::bo());
    EXPECT_EQ(param.m_account, held) << "an absent key changes nothing";

    CGetUserInfoRespV2 user;
    user.m_accounts = {held};
    // The old pointers are replaced here as well, so held is not filled with "A". The 7 is no
    // document, yet it yields a default record rather than a null entry.
    user.bsonValueFromObj(withArray("m_accounts", [](auto& a) { a.append(BSON("m_strAccountID" << "A")).append(7); }));
    ASSERT_EQ(user.m_accounts.size(), 2u);
    EXPECT_EQ(user.m_accounts[0]->m_strAccountID, "A");
    ASSERT_TRUE(user.m_accounts[1]);
    EXPECT_EQ(contentDifference(CAccountInfo(), *user.m_accounts[1]), "");
    EXPECT_EQ(held->m_strAccountID, "held");

    CCodeOrderParamList list;
    // Records stored by value are kept when the vector shrinks from three to one. The first is
    // read over, so a field the document does not name keeps its 1.5.
    list.m_params.resize(3);
    for (CCodeOrderParam& each : list.m_params) {
        each.m_dFixPrice = 1.5;
    }
    list.bsonValueFromObj(withArray("m_params", [](auto& a) { a.append(BSON("m_nNum" << 5LL)); }));
    ASSERT_EQ(list.m_params.size(), 1u);
    EXPECT_EQ(list.m_params[0].m_nNum, 5);
    EXPECT_EQ(list.m_params[0].m_dFixPrice, 1.5) << "filled in place";

    CMessage message;
    // A document field also takes an array, whose members then stand under the keys "0" and "1". A
    // string is refused and the earlier document stays.
    message.bsonValueFromObj(withArray("m_param", [](auto& a) { a.append(1).append(2); }));
    EXPECT_TRUE(message.m_param.binaryEqual(BSON("0" << 1 << "1" << 2)));
    message.bsonValueFromObj(BSON("m_param" << "text"));
    EXPECT_TRUE(message.m_param.binaryEqual(BSON("0" << 1 << "1" << 2)));
}

TEST_F(BsonForms, RecordVectorEntryThatIsNoDocumentStopsTheRead) {
    const CAccountInfoPtr first = account("A");
    CGlobalFeaturePermissionInfoV2 permission;
    // In a vector of IDataPtr an entry that is no document raises an error, whereas the account
    // vector above puts a default record in its place.
    const bson::bo document =
        withArray("m_pUserRequiredInfo", [&](auto& a) { a.append(byMemberName(*first)).append(7); });
    try {
        permission.bsonValueFromObj(document);
        FAIL() << "an int32 entry must stop the read";
    } catch (const bson::assertion& error) {
        EXPECT_EQ(error.getCode(), 10065);
        EXPECT_STREQ(error.what(), "invalid parameter: expected an object (1)");
    }
    // The record is left partly read: the vector already has its full size, the first entry is
    // complete and the failing one is still null. Callers that catch the error must expect null
    // entries.
    ASSERT_EQ(permission.m_pUserRequiredInfo.size(), 2u);
    ASSERT_TRUE(permission.m_pUserRequiredInfo[0]);
    EXPECT_EQ(contentDifference(*first, *permission.m_pUserRequiredInfo[0]), "");
    EXPECT_FALSE(permission.m_pUserRequiredInfo[1]);
}

using Clock = std::chrono::steady_clock;

// {"m_extraData": {"a": {"a": ... {}}}}, the field's document levels deep, built in place.
bson::bo deepExtraData(int levels) {
    const std::string key = "m_extraData";
    // The innermost document takes 5 bytes, a size and a terminator. Each level around it adds 7
    // bytes in front (size, type, "a" and its NUL) and a terminator behind. Three levels give 5 +
    // 14 + 2 = 21. The formula needs levels to be at least 1.
    const std::size_t inner = 5 + 7 * static_cast<std::size_t>(levels - 1) + static_cast<std::size_t>(levels - 1);
    // Filled with zeros, so the NUL after each key and the terminators at the end are already in
    // place, and the loop writes just sizes, types and key letters.
    std::string bytes(4 + 1 + key.size() + 1 + inner + 1, '\0');
    const auto putSize = [&](std::size_t at, std::size_t size) {
        const auto value = static_cast<std::int32_t>(size);
        std::memcpy(&bytes[at], &value, sizeof value);
    };
    putSize(0, bytes.size());
    bytes[4] = mongo::Object;
    std::memcpy(&bytes[5], key.data(), key.size());
    const std::size_t start = 5 + key.size() + 1;
    for (int level = 0; level < levels; ++level) {
        const std::size_t at = start + 7 * static_cast<std::size_t>(level);
        // Each step inward is 8 bytes smaller. For three levels the sizes are 21, 13 and 5, at
        // offsets 17, 24 and 31.
        putSize(at, inner - 8 * static_cast<std::size_t>(level));
        if (level + 1 < levels) {
            bytes[at + 4] = mongo::Object;
            bytes[at + 5] = 'a';
        }
    }
    const std::optional<bson::BSONObj> checked = bson::documentFromBytes(bytes.data(), bytes.size());
    EXPECT_TRUE(checked) << levels << " levels";
    // The copy is needed because bytes is local and its buffer is gone once the function returns.
    return checked ? checked->copy() : bson::bo();
}

TEST_F(BsonForms, HostileDocumentsAreRefusedQuicklyWithBoundedMemory) {
    const auto started = Clock::now();

    // At most 33 bytes that name index 999999. Sizing the vector by the highest index would create
    // a million records; the number of members has to bound it.
    const bson::bo huge = asArray("m_params", BSON("999999" << bson::bo()));
    EXPECT_LE(huge.objsize(), 33);
    CCodeOrderParamList list;
    list.bsonValueFromObj(huge);
    EXPECT_EQ(list.m_params.size(), 1u) << "as many records as members at most";
    EXPECT_LE(list.m_params.capacity(), 1u);
    list.bsonValueFromObj(asArray("m_params", BSON("999999" << BSON("m_nNum" << 1LL))));
    EXPECT_EQ(list.m_params[0].m_nNum, LLONG_MAX) << "the member beyond the count is left out";
    // 4294967296 is 2^32, whose low 32 bits are 0, and the last key is too large for 64 bits.
    // Whatever the numerals say, three members yield two entries.
    list.bsonValueFromObj(
        asArray("m_params", BSON("1000000" << 1 << "4294967296" << 2 << "99999999999999999999999" << 3)));
    EXPECT_EQ(list.m_params.size(), 2u);

    // Index 0 has no member here, and a missing entry is no document either.
    CGlobalFeaturePermissionInfoV2 permission;
    try {
        // One member gives one entry, but that member sits at index 999999, so entry 0 has nothing
        // to read and remains null when the error is raised.
        permission.bsonValueFromObj(asArray("m_pInstitutionRequiredInfo", BSON("999999" << BSON("x" << 1))));
        ADD_FAILURE() << "a missing entry must stop the read";
    } catch (const bson::assertion& error) {
        EXPECT_EQ(error.getCode(), 10065);
    }
    ASSERT_EQ(permission.m_pInstitutionRequiredInfo.size(), 1u);
    EXPECT_FALSE(permission.m_pInstitutionRequiredInfo[0]);

    // The limit itself is still accepted; the loop below starts one level beyond it, where the
    // field keeps its earlier document and no error is raised.
    for (const int levels : {maxDocumentNesting - 1, maxDocumentNesting}) {
        COrderSetting setting;
        setting.bsonValueFromObj(deepExtraData(levels));
        EXPECT_EQ(bson::nestingDepth(setting.m_extraData, 1000), levels);
    }
    // Two million levels take about 16 MB, and a check that called itself once per level could run
    // out of stack on them.
    for (const int levels : {maxDocumentNesting + 1, 2'000'000}) {
        COrderSetting setting;
        setting.m_extraData = BSON("kept" << 1);
        setting.bsonValueFromObj(deepExtraData(levels));
        EXPECT_TRUE(setting.m_extraData.binaryEqual(BSON("kept" << 1))) << levels << " levels are refused";
    }

    // Records nested through IDataPtr vectors far beyond the limit: the inner ones are not read.
    bson::bo nested = bson::bo();
    // Each round wraps the previous document as entry "0" of the array under key "30", from the
    // innermost outward, which gives three times as many levels as the reader may follow.
    for (int level = 0; level < 3 * recorda::maxNestingDepth; ++level) {
        bson::BSONObjBuilder builder;
        builder.append(recorda::typeMarkByIndexKey, 17001);
        builder.appendArray("30", BSON("0" << nested));
        nested = builder.obj();
    }
    int depth = 0;
    for (IDataPtr record = TypeManager::instance()->parse(nested); record;) {
        ++depth;
        // This refers into the current record. The assignment below first copies the inner pointer
        // into a temporary, so the next record stays alive when the current one is released.
        const auto& inner = dynamic_cast<const CGlobalFeaturePermissionInfoV2&>(*record).m_pUserRequiredInfo;
        record = inner.empty() ? IDataPtr() : inner.front();
    }
    // The records stop exactly at the limit: the deeper ones are left out and the outer ones are
    // still delivered.
    EXPECT_EQ(depth, recorda::maxNestingDepth);

    // A loose bound that includes building the documents. It is there to catch work that grows
    // with a claimed index or explodes with depth, not to measure speed.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace rqservice::testing
