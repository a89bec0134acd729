/*
 * Defines two test records and registers them with hand-built field descriptions.
 * registerTestRecords is the entry point: it registers the base types, then AllKinds, then
 * AllKindsDerived, and the last two must keep that order because the derived type borrows its
 * parent's finished field descriptions. The small helpers at the end build field values and look
 * up a parser by field id.
 */
#include "AllKinds.h"

#include "records/FieldParser.h"
#include "registration/Registrar.h"
#include "registration/regist.h"

#include <boost/make_shared.hpp>

#include <cfloat>
#include <climits>

namespace rqservice::testing {

StructDes* AllKinds::s_desc = nullptr;
AllKinds* AllKinds::AllKinds_static = nullptr;
StructDes* AllKindsDerived::s_desc = nullptr;
AllKindsDerived* AllKindsDerived::AllKindsDerived_static = nullptr;

// The numeric defaults are not 0, so 0 counts as a set value: an m_nCount of 0 is written in the
// tagged form, while INT_MAX is left out when the default instance holds it too.
AllKinds::AllKinds()
    : IData(), m_dPrice(DBL_MAX), m_bFlag(false), m_nCount(INT_MAX), m_eKind(ETestKind(14)), m_nVolume(LLONG_MAX) {}

// Record pointers are shared with the source, so a change made through m_tradeType shows in both;
// m_stock and m_stocks are copied by value.
AllKinds::AllKinds(const AllKinds& source)
    : IData(),
      m_dPrice(source.m_dPrice),
      m_bFlag(source.m_bFlag),
      m_nCount(source.m_nCount),
      m_eKind(source.m_eKind),
      m_nVolume(source.m_nVolume),
      m_tradeType(source.m_tradeType),
      m_stock(source.m_stock),
      m_extraData(source.m_extraData),
      m_mapCounts(source.m_mapCounts),
      m_mapNames(source.m_mapNames),
      m_mapLines(source.m_mapLines),
      m_names(source.m_names),
      m_tradeTypes(source.m_tradeTypes),
      m_strName(source.m_strName),
      m_records(source.m_records),
      m_stocks(source.m_stocks) {
    m_strUserData = source.m_strUserData;
}

AllKinds& AllKinds::operator=(const AllKinds& source) {
    assign(&source);
    return *this;
}

bool AllKinds::operator==(const AllKinds& other) const { return isEqual(&other); }

boost::shared_ptr<IData> AllKinds::copy() const { return boost::shared_ptr<IData>(new AllKinds(*this)); }

StructDes* AllKinds::getStructDes() const { return s_desc; }

AllKindsDerived::AllKindsDerived() : AllKinds(), m_dRatio(DBL_MAX), m_nLevel(INT_MAX) {}

AllKindsDerived::AllKindsDerived(const AllKindsDerived& source)
    : AllKinds(source), m_dRatio(source.m_dRatio), m_strNote(source.m_strNote), m_nLevel(source.m_nLevel) {}

boost::shared_ptr<IData> AllKindsDerived::copy() const { return boost::shared_ptr<IData>(new AllKindsDerived(*this)); }

// Overridden so that a derived record reports its own description even through an AllKinds
// pointer.
StructDes* AllKindsDerived::getStructDes() const { return s_desc; }

namespace {

template <MemberName Name, auto Member, int Ordinal>
using AllKindsField = FieldParser<Name, Member, Ordinal, &AllKinds::AllKinds_static>;
template <MemberName Name, auto Member, int Ordinal>
using DerivedField = FieldParser<Name, Member, Ordinal, &AllKindsDerived::AllKindsDerived_static>;

struct Field {
    EDORN_DATA_TYPE dataType;
    const char* typeName;
    const char* memberName;
    IFieldParse* parser;
    int offset;
};

// Turns a list into descriptions keyed by field id. The place in the list sets the id, so it must
// match the ordinal given to the parser. The FieldDes objects are made with new and not freed
// here; the returned map carries the only pointers to them.
std::map<int, FieldDes*> describe(int typeId, const std::vector<Field>& fields) {
    std::map<int, FieldDes*> described;
    int ordinal = 0;
    for (const Field& field : fields) {
        // The ordinal is raised before use, so the first id is 99001 * 100 + 1 = 9900101. A 101st
        // field would get 9900201, the first id of AllKindsDerived.
        const int fieldId = typeId * 100 + ++ordinal;
        described.insert({fieldId, new FieldDes(fieldId, field.dataType, "", 1.0, 0, -1, "", field.typeName, {}, {},
                                                field.memberName, field.parser, field.offset, false)});
    }
    return described;
}

void registerAllKinds() {
    using registration::memberOffset;
    // A live object for memberOffset to work on.
    const AllKinds probe;
    // The data type is coarser than the type name: DT_RECORD_VECTOR serves vectors of
    // CMdlTradeTypePtr, IDataPtr and CStockInfo alike, and DT_OBJECT serves a record pointer, a
    // record, BSON and maps. The parser's ordinal is written out in each row and must follow the
    // row's place.
    const std::vector<Field> fields = {
        {DT_DOUBLE, "double", "m_dPrice", new AllKindsField<"m_dPrice", &AllKinds::m_dPrice, 1>,
         memberOffset(probe, &AllKinds::m_dPrice)},
        {DT_BOOL, "bool", "m_bFlag", new AllKindsField<"m_bFlag", &AllKinds::m_bFlag, 2>,
         memberOffset(probe, &AllKinds::m_bFlag)},
        {DT_INT, "int", "m_nCount", new AllKindsField<"m_nCount", &AllKinds::m_nCount, 3>,
         memberOffset(probe, &AllKinds::m_nCount)},
        {DT_ENUM, "rqservice::testing::ETestKind", "m_eKind", new AllKindsField<"m_eKind", &AllKinds::m_eKind, 4>,
         memberOffset(probe, &AllKinds::m_eKind)},
        {DT_INT64, "long long", "m_nVolume", new AllKindsField<"m_nVolume", &AllKinds::m_nVolume, 5>,
         memberOffset(probe, &AllKinds::m_nVolume)},
        {DT_OBJECT, "rqservice::CMdlTradeTypePtr", "m_tradeType",
         new AllKindsField<"m_tradeType", &AllKinds::m_tradeType, 6>, memberOffset(probe, &AllKinds::m_tradeType)},
        {DT_OBJECT, "rqservice::CStockInfo", "m_stock", new AllKindsField<"m_stock", &AllKinds::m_stock, 7>,
         memberOffset(probe, &AllKinds::m_stock)},
        {DT_OBJECT, "bson::bo", "m_extraData", new AllKindsField<"m_extraData", &AllKinds::m_extraData, 8>,
         memberOffset(probe, &AllKinds::m_extraData)},
        {DT_OBJECT, "std::map< std::string, int >", "m_mapCounts",
         new AllKindsField<"m_mapCounts", &AllKinds::m_mapCounts, 9>, memberOffset(probe, &AllKinds::m_mapCounts)},
        {DT_OBJECT, "std::map< std::string, std::string >", "m_mapNames",
         new AllKindsField<"m_mapNames", &AllKinds::m_mapNames, 10>, memberOffset(probe, &AllKinds::m_mapNames)},
        {DT_OBJECT, "std::map< std::string, std::vector< std::string > >", "m_mapLines",
         new AllKindsField<"m_mapLines", &AllKinds::m_mapLines, 11>, memberOffset(probe, &AllKinds::m_mapLines)},
        {DT_STRING_VECTOR, "std::vector< std::string >", "m_names",
         new AllKindsField<"m_names", &AllKinds::m_names, 12>, memberOffset(probe, &AllKinds::m_names)},
        {DT_RECORD_VECTOR, "std::vector< rqservice::CMdlTradeTypePtr >", "m_tradeTypes",
         new AllKindsField<"m_tradeTypes", &AllKinds::m_tradeTypes, 13>, memberOffset(probe, &AllKinds::m_tradeTypes)},
        {DT_STRING, "std::string", "m_strName", new AllKindsField<"m_strName", &AllKinds::m_strName, 14>,
         memberOffset(probe, &AllKinds::m_strName)},
        {DT_RECORD_VECTOR, "std::vector< rqservice::IDataPtr >", "m_records",
         new AllKindsField<"m_records", &AllKinds::m_records, 15>, memberOffset(probe, &AllKinds::m_records)},
        {DT_RECORD_VECTOR, "std::vector< rqservice::CStockInfo >", "m_stocks",
         new AllKindsField<"m_stocks", &AllKinds::m_stocks, 16>, memberOffset(probe, &AllKinds::m_stocks)},
    };
    // The -1 stands where a derived type passes its parent's type id.
    registration::completeRegistration(AllKinds::s_desc, AllKinds::AllKinds_static, AllKinds::typeId, -1, "AllKinds",
                                       describe(AllKinds::typeId, fields));
}

void registerAllKindsDerived() {
    using registration::memberOffset;
    const AllKindsDerived probe;
    // Own ordinals start again at 1, so m_dRatio gets tag 64 * 8 + 1 = 513, the same as m_dPrice;
    // the field ids stay apart, 9900201 against 9900101.
    std::map<int, FieldDes*> fields = describe(
        AllKindsDerived::typeId,
        {
            {DT_DOUBLE, "double", "m_dRatio", new DerivedField<"m_dRatio", &AllKindsDerived::m_dRatio, 1>,
             memberOffset(probe, &AllKindsDerived::m_dRatio)},
            {DT_STRING, "std::string", "m_strNote", new DerivedField<"m_strNote", &AllKindsDerived::m_strNote, 2>,
             memberOffset(probe, &AllKindsDerived::m_strNote)},
            {DT_INT, "int", "m_nLevel", new DerivedField<"m_nLevel", &AllKindsDerived::m_nLevel, 3>,
             memberOffset(probe, &AllKindsDerived::m_nLevel)},
        });
    // AllKinds must be registered by now, as its field descriptions are read through this
    // instance.
    const AllKinds parent;
    // Adds the 16 parent entries to the 3 own ones. The pointers are shared, not cloned, so
    // inherited fields keep parsers that compare with the default instance of AllKinds.
    fields.insert(parent.getFieldDes().begin(), parent.getFieldDes().end());
    registration::completeRegistration(AllKindsDerived::s_desc, AllKindsDerived::AllKindsDerived_static,
                                       AllKindsDerived::typeId, AllKinds::typeId, "AllKindsDerived", fields);
}

std::atomic<bool> registered{false};

}  // namespace

void registerTestRecords() {
    registration::runOnce(registered, [] {
        regist_StructsBase();
        registerAllKinds();
        registerAllKindsDerived();
    });
}

// The other 16 settings stay 0.
CMdlTradeTypePtr tradeType(int stock) {
    auto record = boost::make_shared<CMdlTradeType>();
    record->mdl_tradetype_stock = stock;
    return record;
}

// Product and name stay empty; market and code are enough for the key text and the hash.
CStockInfo stock(const std::string& market, const std::string& code) {
    CStockInfo record;
    record.m_strMarket = market;
    record.m_strCode = code;
    return record;
}

// An id that is not in the map makes at() throw std::out_of_range. Inherited ids work on a derived
// record too: 9900103 finds the parser of m_nCount.
IFieldParse* parserOf(const IData& record, int fieldId) { return record.getFieldDes().at(fieldId)->parser(); }

}  // namespace rqservice::testing
