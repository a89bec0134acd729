#include "records/CMdlTradeType.h"
#include "records/CStockInfo.h"
#include "registration/Registrar.h"
#include "registration/regist.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace rqservice {
namespace {

struct ExpectedType {
    StructDes* const* desc;
    const IData* (*defaults)();
    int typeId;
    const char* className;
    std::vector<const char*> members;
    EDORN_DATA_TYPE dataType;
    double precision;
    const char* description;
    const char* numberList;
};

const std::vector<ExpectedType>& pilotTypes() {
    static const std::vector<ExpectedType> types = {
        {&CStockInfo::s_desc, []() -> const IData* { return CStockInfo::CStockInfo_static; }, 501, "CStockInfo",
         {"m_strMarket", "m_strProduct", "m_strCode", "m_strName"}, DT_STRING, 2.0, nullptr, ""},
        {&CMdlTradeType::s_desc, []() -> const IData* { return CMdlTradeType::CMdlTradeType_static; }, 690,
         "CMdlTradeType",
         {"mdl_tradetype_outter", "mdl_tradetype_ib_external_futures", "mdl_tradetype_non_standard",
          "mdl_tradetype_gold", "mdl_tradetype_compose", "mdl_tradetype_futures_option", "mdl_tradetype_xinsanban1",
          "mdl_tradetype_future", "mdl_tradetype_external_futures", "mdl_tradetype_ggt", "mdl_tradetype_etf",
          "mdl_tradetype_stock", "mdl_tradetype_neeq", "mdl_tradetype_ib", "mdl_tradetype_credit",
          "mdl_tradetype_option", "mdl_tradetype_sgt"},
         DT_INT, 1.0, "ID", "0,1,2,3,4,5,6,7,8,9"},
    };
    return types;
}

// One test, in phases: the state before the first call is gone once any phase has called.
TEST(RegistStructsBase, RegistersThePilotTypesOnceOnTheFirstCall) {
    for (const ExpectedType& type : pilotTypes()) {
        EXPECT_EQ(*type.desc, nullptr) << type.className;
        EXPECT_EQ(type.defaults(), nullptr) << type.className;
        EXPECT_FALSE(TypeManager::instance()->create(type.typeId)) << type.className;
    }
    EXPECT_TRUE(CStockInfo().getFieldDes().empty());

    EXPECT_EQ(regist_StructsBase(), 0);

    const std::vector<const char*> stockDescriptions = {"市场", "产品", "代码", "名称"};
    for (const ExpectedType& type : pilotTypes()) {
        const StructDes* desc = *type.desc;
        ASSERT_NE(desc, nullptr) << type.className;
        EXPECT_EQ(desc, TypeManager::instance()->getStructDes(type.typeId));
        EXPECT_EQ(desc->typeId(), type.typeId);
        EXPECT_EQ(desc->parentTypeId(), -1);
        EXPECT_EQ(desc->className(), type.className);
        ASSERT_EQ(desc->fields().size(), type.members.size()) << type.className;

        const IData* defaults = type.defaults();
        ASSERT_NE(defaults, nullptr) << type.className;
        EXPECT_EQ(defaults->getStructDes(), desc) << type.className;
        int ordinal = 0;
        int previousOffset = 0;
        for (const auto& [id, field] : desc->fields()) {
            ++ordinal;
            const std::string where = std::string(type.className) + " field " + std::to_string(ordinal);
            EXPECT_EQ(id, type.typeId * 100 + ordinal) << where;
            EXPECT_EQ(field->fieldId(), id) << where;
            EXPECT_EQ(field->memberName(), type.members[ordinal - 1]) << where;
            EXPECT_EQ(field->dataType(), type.dataType) << where;
            EXPECT_EQ(field->precision(), type.precision) << where;
            EXPECT_EQ(field->description(), type.description ? type.description : stockDescriptions[ordinal - 1])
                << where;
            EXPECT_EQ(field->numberList(), type.numberList) << where;
            EXPECT_EQ(field->refTypeId(), -1) << where;
            EXPECT_EQ(field->formatFlags(), 0) << where;
            EXPECT_FALSE(field->extraFlag()) << where;
            EXPECT_GT(field->memberOffset(), previousOffset) << where;
            previousOffset = field->memberOffset();
            const int wireType = type.dataType == DT_STRING ? 2 : 0;
            EXPECT_EQ(field->parser()->getTag(), (ordinal - 1 + 64) * 8 + wireType) << where;
        }
    }

    // Offsets reach the members themselves.
    CStockInfo probe;
    const StructDes* stockDesc = CStockInfo::s_desc;
    EXPECT_EQ(reinterpret_cast<char*>(&probe) + stockDesc->fields().at(CStockInfo::ITEM_m_strCode)->memberOffset(),
              reinterpret_cast<char*>(&probe.m_strCode));
    CMdlTradeType trade;
    EXPECT_EQ(reinterpret_cast<char*>(&trade) + trade.getOffset(CMdlTradeType::ITEM_mdl_tradetype_sgt),
              reinterpret_cast<char*>(&trade.mdl_tradetype_sgt));

    // Created records start at the defaults, as other objects.
    const IDataPtr created = TypeManager::instance()->create(501);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isEqual(CStockInfo::CStockInfo_static));
    EXPECT_NE(created.get(), CStockInfo::CStockInfo_static);
    dynamic_cast<CStockInfo&>(*created).m_strCode = "600000";
    EXPECT_EQ(CStockInfo::CStockInfo_static->m_strCode, "");
    const IDataPtr trades = TypeManager::instance()->create(690);
    ASSERT_TRUE(trades);
    EXPECT_TRUE(trades->isEqual(CMdlTradeType::CMdlTradeType_static));

    // A second call changes nothing.
    StructDes* const stockDescBefore = CStockInfo::s_desc;
    CStockInfo* const stockDefaultsBefore = CStockInfo::CStockInfo_static;
    EXPECT_EQ(regist_StructsBase(), 0);
    EXPECT_EQ(CStockInfo::s_desc, stockDescBefore);
    EXPECT_EQ(CStockInfo::CStockInfo_static, stockDefaultsBefore);
    EXPECT_EQ(TypeManager::instance()->getStructDes(501), stockDescBefore);
}

TEST(RegistrationOnce, ClaimsTheFlagBeforeWorkSoAFailedFirstCallIsNotRetried) {
    std::atomic<bool> done{false};
    int runs = 0;
    const auto failing = [&] {
        ++runs;
        throw std::runtime_error("registrar failed");
    };
    EXPECT_THROW(registration::runOnce(done, failing), std::runtime_error);
    EXPECT_EQ(registration::runOnce(done, failing), 0);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace rqservice
