/*
 * Compares the descriptors that both registration entries build with a golden text dump and with
 * hand-picked values. The fixture registers everything once; each test then only reads the shared
 * TypeManager, so the tests may run in any order. Descriptors are rendered to text by dumpOf and
 * compared line by line, while the later tests look up single fields by id to pin details such as
 * odd index lists, exact description bytes, hints and flags. The last tests cover the descriptors
 * that CL2PriceData shares with CPriceData and the index keys the field parsers write.
 */
#include "CatalogueIndex.h"
#include "records/CCodeOrderParamParsers.h"
#include "records/CGlobalFeaturePermissionInfoV2Parsers.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rqservice::testing {
namespace {

class Descriptors : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Both entries are needed because the tests walk
    // the whole catalogue, IT-manager records included.
    static void SetUpTestSuite() {
        regist_StructsBase();
        regist_RQServiceCommon();
    }

    static const FieldDes& field(int fieldId) {
        // A field id is type id * 100 + ordinal, so integer division gives the type: 102420 / 100
        // = 1024. An unknown type or field throws, which fails the test with the id in the
        // message.
        const StructDes* desc = TypeManager::instance()->getStructDes(fieldId / 100);
        if (!desc || !desc->fields().count(fieldId)) {
            throw std::out_of_range("no field " + std::to_string(fieldId));
        }
        return *desc->fields().at(fieldId);
    }

    // Every registered descriptor of the catalogue, each type's map once.
    static std::vector<const FieldDes*> allFields() {
        std::vector<const FieldDes*> fields;
        for (const CatalogueClass& entry : catalogueClasses()) {
            for (const auto& [id, des] : TypeManager::instance()->getStructDes(entry.typeId)->fields()) {
                // The map of CL2PriceData also holds the 50 fields declared by CPriceData. Keeping
                // only a type's own fields counts each descriptor once.
                if (des->declaringTypeId() == entry.typeId) {
                    fields.push_back(des);
                }
            }
        }
        return fields;
    }
};

// Quote, backslash and control bytes escaped; every other byte as it is.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control bytes. The cast keeps them in 128 to 255, so Chinese text stays readable in the
        // dump.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Gives one line for the type and one for each field, in the order of the field map. Line breaks
// inside texts come out of quoted as \x0a, so a field can't spread over two lines and the line
// count stays 1 + fields.
std::string dumpOf(const StructDes& desc) {
    std::ostringstream out;
    out << "type " << desc.typeId() << " parent " << desc.parentTypeId() << " class " << quoted(desc.className())
        << " fields " << desc.fields().size() << '\n';
    for (const auto& [id, field] : desc.fields()) {
        char precision[32];
        // Seventeen significant digits identify a double exactly, so two different precisions
        // can't print alike; 3.0 prints as 3.
        std::snprintf(precision, sizeof precision, "%.17g", field->precision());
        out << "  field " << id << " dataType " << field->dataType() << " description " << quoted(field->description())
            << " precision " << precision << " formatFlags " << field->formatFlags() << " refTypeId "
            << field->refTypeId() << " numberList " << quoted(field->numberList()) << " typeName "
            << quoted(field->typeName()) << " flagMap {";
        const char* comma = "";
        for (const auto& [key, flag] : field->flagMap()) {
            out << comma << key << ':' << (flag ? "true" : "false");
            comma = ",";
        }
        out << "} displayHints {";
        comma = "";
        // Hints nest three deep: a name, its groups, the ids of a group. Groups {54803} and
        // {54804} under getPrecision print as "getPrecision":[[54803],[54804]], and a name without
        // groups as "getColor":[].
        for (const auto& [name, groups] : field->displayHints()) {
            out << comma << quoted(name) << ":[";
            comma = ",";
            const char* groupComma = "";
            for (const std::vector<int>& group : groups) {
                out << groupComma << '[';
                groupComma = ",";
                const char* idComma = "";
                for (const int member : group) {
                    out << idComma << member;
                    idComma = ",";
                }
                out << ']';
            }
            out << ']';
        }
        out << "} memberName " << quoted(field->memberName()) << " extraFlag " << (field->extraFlag() ? "true" : "false")
            << '\n';
    }
    return out.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line feed and gives no empty line after a final one, so text that ends in
    // a line feed yields exactly its number of lines.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Descriptors, EveryRegisteredDescriptorMatchesTheDumpOfTheTables) {
    std::vector<const CatalogueClass*> classes;
    for (const CatalogueClass& entry : catalogueClasses()) {
        classes.push_back(&entry);
    }
    // Sorting by type id makes the dump independent of the order of the catalogue.
    std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->typeId < b->typeId; });
    std::string registered;
    for (const CatalogueClass* entry : classes) {
        const StructDes* desc = TypeManager::instance()->getStructDes(entry->typeId);
        ASSERT_NE(desc, nullptr) << entry->className;
        registered += dumpOf(*desc);
    }

    // Binary mode keeps the bytes as stored, without newline translation on platforms that do it.
    std::ifstream goldenFile(PLINTH_DESCRIPTOR_GOLDEN, std::ios::binary);
    ASSERT_TRUE(goldenFile) << PLINTH_DESCRIPTOR_GOLDEN;
    const std::string golden{std::istreambuf_iterator<char>(goldenFile), std::istreambuf_iterator<char>()};
    const std::vector<std::string> expected = linesOf(golden);
    const std::vector<std::string> actual = linesOf(registered);
    // The counts are only expected, not asserted, so a missing or extra line still lets the loop
    // run and name the first line that differs. The loop stops at the shorter of the two texts to
    // stay in range.
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_EQ(expected.size(), 22u + 446u + 50u) << "22 types, 446 fields, CPriceData's 50 listed twice";
    for (std::size_t line = 0; line < std::min(actual.size(), expected.size()); ++line) {
        ASSERT_EQ(actual[line], expected[line]) << "first difference at line " << line + 1;
    }
}

TEST_F(Descriptors, IndexListsKeepTheirOddItems) {
    // The lists are compared as plain text. An empty item as in "10,,12" or a last item of 90 has
    // to survive unchanged, so parsing and rewriting the lists would break this test.
    const std::map<int, std::string> lists = {
        {53233, "0,1,2,3,4,5,6,7,8,9,10,,12,13"},
        {53250, "0,1,2,3,4,5,6,7,8,9,10,,12,13"},
        {53267, "0,1,2,3,4,5,6,7,8,9,10,12"},
        {53270, "1,2,3,4,5,6,7,8,9,10,12,13,14,15"},
        {1700170, "0,1,2,3,4,5,6,7,8,90"},
        {1700179, "0,1,2,3,4,5,6,7,8,90"},
        {1700118, "0"},
        {1700180, ""},
        {50426, "0,1,2,3,4,5,6,7,8,9,17"},
        {50407, "0,1,2,3,4,5,6,7,8,9,12,17"},
        {59208, "0,1,2,3,4,5,6,7,8,9,10,12,13,15"},
        {102702, "0,1,2,3,4,5,6,7,8,12,13"},
        {1679608, ""},
    };
    for (const auto& [id, list] : lists) {
        EXPECT_EQ(field(id).numberList(), list) << id;
    }
}

TEST_F(Descriptors, DescriptionsKeepEveryByte) {
    // Lengths are in bytes, not characters. For 102417 that is 3 for the first character, 4 for
    // the keycap symbol and 3 for the last, 10 in all; 102401 has a three-byte symbol instead and
    // comes to 9.
    const std::map<int, std::size_t> lengths = {
        {1700117, 43}, {1700121, 74}, {1700145, 70}, {102417, 10}, {102418, 10},
        {102419, 10},  {102420, 10},  {102401, 9},   {53202, 27},  {53403, 36},
    };
    for (const auto& [id, length] : lengths) {
        EXPECT_EQ(field(id).description().size(), length) << id;
    }
    EXPECT_EQ(field(1700117).description(), "交易类型控制    // 全推行情细分");
    // The symbol is spelled as bytes. A \x escape runs on as long as hex digits follow, and the
    // Chinese character after it ends the last one.
    EXPECT_EQ(field(102417).description(), "买\xF0\x9F\x94\x9F价");
    EXPECT_EQ(field(102401).description(), "买\xE2\x91\xA5价");
    EXPECT_EQ(field(1700163).description(), "");
    // Ordinal 23 of the order parameters carries the text of ordinal 22.
    EXPECT_EQ(field(53223).description(), "有效开始时间 来自股票，待定");
    EXPECT_EQ(field(53223).description(), field(53222).description());
    EXPECT_EQ(field(102702).description(),
              "证券市场,交易所代码,证券市场,证券市场,证券市场,证券市场,证券市场,市场,市场,证券市场,证券市场,证券市场,证券市场,"
              "交易所代码");
    EXPECT_EQ(field(1700310).description(), "所属角色, 投资经理或xx");
}

TEST_F(Descriptors, LevelTwoPriceRowsCarryTheirFlagsAndHints) {
    const FieldDes::FlagMap flags = {{6, true}, {11, true}};
    // The group {54804} stands twice under getPrecision, and the repeat is part of the expected
    // value.
    const FieldDes::DisplayHints priceHints = {{"getPriceColor", {{54813}}},
                                               {"getPrecision", {{54803}, {54804}, {54804}}}};
    for (int ordinal = 1; ordinal <= 20; ++ordinal) {
        const FieldDes& row = field(102400 + ordinal);
        // Odd ordinals are the double rows with precision 3 and price hints, even ones the int
        // rows with precision 1 and no hints: 102401 is a double, 102402 an int.
        const bool price = ordinal % 2 == 1;
        EXPECT_EQ(row.flagMap(), flags) << ordinal;
        EXPECT_EQ(row.displayHints(), price ? priceHints : FieldDes::DisplayHints{}) << ordinal;
        EXPECT_EQ(row.dataType(), price ? DT_DOUBLE : DT_INT) << ordinal;
        EXPECT_EQ(row.precision(), price ? 3.0 : 1.0) << ordinal;
    }
    EXPECT_EQ(field(54807).displayHints(), priceHints);
    // A hint name with an empty group list is an entry of its own, not the same as having no hint.
    EXPECT_EQ(field(54808).displayHints(),
              (FieldDes::DisplayHints{{"getColor", {}}, {"getPrecision", {{54803}, {54804}, {54804}}}}));
    EXPECT_EQ(field(54809).displayHints(), (FieldDes::DisplayHints{{"getColor", {}}}));
    EXPECT_EQ(field(54815).displayHints(), (FieldDes::DisplayHints{{"hideInComposeByMarket", {{54803}}}}));
    EXPECT_EQ(field(54815).precision(), 0.0);
    EXPECT_EQ(field(54849).flagMap(), (FieldDes::FlagMap{{6, true}}));
    EXPECT_EQ(field(54826).flagMap(), (FieldDes::FlagMap{{11, true}}));
    EXPECT_TRUE(field(54806).flagMap().empty());
    EXPECT_EQ(field(54809).formatFlags(), 0x10000);
    EXPECT_EQ(field(54812).formatFlags(), 0x40000);
}

TEST_F(Descriptors, MapsOfTheAccountAndWhiteListRecords) {
    EXPECT_EQ(field(50407).flagMap(), (FieldDes::FlagMap{{11, true}}));
    EXPECT_EQ(field(50407).displayHints(), (FieldDes::DisplayHints{{"getDisplayID", {{50410}}}}));
    EXPECT_TRUE(field(50410).flagMap().empty());
    EXPECT_EQ(field(50410).displayHints(), (FieldDes::DisplayHints{{"getAccountType", {}}, {"visibleDeploy", {}}}));
    EXPECT_EQ(field(50405).flagMap(), (FieldDes::FlagMap{{2, true}}));
    EXPECT_EQ(field(50427).flagMap(), (FieldDes::FlagMap{{3, true}}));
    const FieldDes::DisplayHints one = {{"1", {}}};
    for (int ordinal = 1; ordinal <= 6; ++ordinal) {
        // Ordinal 5 is the one field of the six without the hint.
        EXPECT_EQ(field(1239800 + ordinal).displayHints(), ordinal == 5 ? FieldDes::DisplayHints{} : one) << ordinal;
    }
    for (int ordinal = 1; ordinal <= 5; ++ordinal) {
        EXPECT_EQ(field(1240700 + ordinal).displayHints(), one) << ordinal;
    }
    for (int ordinal = 5; ordinal <= 7; ++ordinal) {
        EXPECT_EQ(field(1679600 + ordinal).flagMap(), (FieldDes::FlagMap{{1, true}, {6, true}, {8, true}})) << ordinal;
    }
    EXPECT_EQ(field(1679604).precision(), 2.0);
}

TEST_F(Descriptors, FinalFlagsAndReferencedTypesStandOnlyWhereTheyBelong) {
    // Maps a field id to the type it refers to. Any field not listed must report -1, so a new
    // reference has to be added here.
    const std::map<int, int> referenced = {{53201, 504},  {50603, 504},    {50705, 504},     {102701, 504},
                                           {103101, 504}, {1700117, 690}, {1700201, 17003}, {1700209, 592}};
    int fields = 0;
    for (const FieldDes* des : allFields()) {
        ++fields;
        const int id = des->fieldId();
        EXPECT_EQ(des->extraFlag(), id >= 53209 && id <= 53211) << id;
        const auto ref = referenced.find(id);
        EXPECT_EQ(des->refTypeId(), ref == referenced.end() ? -1 : ref->second) << id;
    }
    // Proves that the loop saw the whole catalogue, since it would also pass on an empty list.
    EXPECT_EQ(fields, 446);
    EXPECT_EQ(field(53206).typeName(), "rqservice::CStockInfo");
    EXPECT_EQ(field(53301).typeName(), "std::vector< rqservice::CCodeOrderParam >");
    EXPECT_EQ(field(711206).typeName(), "std::map< std::string, std::vector< std::string > >");
    EXPECT_EQ(field(50421).dataType(), DT_BOOL);
    EXPECT_EQ(field(1700113).typeName(), "int");
    EXPECT_EQ(field(53260).dataType(), DT_ENUM);
    EXPECT_EQ(field(53262).dataType(), DT_INT);
}

TEST_F(Descriptors, LevelTwoDescriptorSharesThePriceDescriptors) {
    const StructDes* price = CPriceData::s_desc;
    const StructDes* level2 = CL2PriceData::s_desc;
    ASSERT_TRUE(price && level2);
    EXPECT_EQ(price->fields().size(), 50u);
    // 50 inherited fields plus 20 own ones. The map is ordered by id, so the inherited 548xx ids
    // come before the 1024xx ids.
    ASSERT_EQ(level2->fields().size(), 70u);
    EXPECT_EQ(level2->typeId(), 1024);
    EXPECT_EQ(level2->parentTypeId(), 548);
    EXPECT_EQ(level2->fields().begin()->first, 54801);
    EXPECT_EQ(level2->fields().rbegin()->first, 102420);
    for (const auto& [id, des] : price->fields()) {
        // Compares pointers: both types must hold the same FieldDes object, not equal copies. This
        // is why code that counts descriptors has to look at declaringTypeId.
        EXPECT_EQ(level2->fields().at(id), des) << id;
    }
    ASSERT_EQ(level2->levels().size(), 2u);
    EXPECT_EQ(level2->levels()[0].typeId, 548);
    EXPECT_EQ(level2->levels()[1].typeId, 1024);
}

TEST_F(Descriptors, ParsersCarryTheIndexKeyOfTheirOrdinal) {
    const auto indexKey = [](const IFieldParse& parser, const IData& record) {
        // The records passed in hold only defaults, yet the parser has to write its element here,
        // because the key is read from that element's name.
        bson::BSONObjBuilder builder;
        parser.appendElements_v2(builder, &record, true);
        // The name points into the temporary object's buffer, so it is copied into a string before
        // that object goes away.
        return std::string(builder.obj().firstElementFieldName());
    };
    const CCodeOrderParam order;
    EXPECT_EQ(indexKey(CCodeOrderParam_m_nHedgeFlag(), order), "1");
    EXPECT_EQ(indexKey(CCodeOrderParam_m_dSuperPricePatch(), order), "77");
    const CGlobalFeaturePermissionInfoV2 permissions;
    EXPECT_EQ(indexKey(CGlobalFeaturePermissionInfoV2_m_nQuickOrder(), permissions), "79");
    // Keys count from 0 and ordinals from 1: field 102420 has ordinal 20 and key "19".
    EXPECT_EQ(indexKey(*field(102420).parser(), CL2PriceData()), "19");
}

}  // namespace
}  // namespace rqservice::testing
