/*
 * Follows regist_StructsBase through its whole life in one process: nothing registered, the first
 * call, then a second call without effect. The catalogue serves as the expected list, and each of
 * its types is checked for descriptor, default object, field ids, member names and parser tags,
 * while types of the other entry must stay untouched. A separate test drives registration::runOnce
 * with a flag of its own, so it neither needs nor disturbs the global registration.
 */
#include "CatalogueIndex.h"
#include "records/Records.h"
#include "registration/Registrar.h"
#include "registration/regist.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rqservice::testing {
namespace {

bool registeredByStructsBase(const CatalogueClass& entry) { return std::string(entry.entry) == "regist_StructsBase"; }

// Wire type by data type: varints for bool, int, long long and enum, 64-bit for double.
int wireTypeOf(EDORN_DATA_TYPE dataType) {
    // These are the protobuf wire types, kept in the lowest three bits of a tag. Everything not
    // listed, such as strings and nested records, is length-delimited and gets 2.
    switch (dataType) {
    case DT_BOOL:
    case DT_INT:
    case DT_INT64:
    case DT_ENUM:
        return 0;
    case DT_DOUBLE:
        return 1;
    default:
        return 2;
    }
}

// One test, in phases: the state before the first call is gone once any phase has called.
TEST(RegistStructsBase, RegistersItsTwentyTypesOnceOnTheFirstCall) {
    int structsBaseTypes = 0;
    for (const CatalogueClass& entry : catalogueClasses()) {
        EXPECT_EQ(*entry.desc, nullptr) << entry.className;
        EXPECT_EQ(entry.defaults(), nullptr) << entry.className;
        // An unknown type id gives an empty pointer rather than an error.
        EXPECT_FALSE(TypeManager::instance()->create(entry.typeId)) << entry.className;
        structsBaseTypes += registeredByStructsBase(entry) ? 1 : 0;
    }
    EXPECT_EQ(structsBaseTypes, 20);
    // A record can be built before registration; it then reports no field descriptors.
    EXPECT_TRUE(CAccountInfo().getFieldDes().empty());

    EXPECT_EQ(regist_StructsBase(), 0);

    int descriptors = 0;
    for (const CatalogueClass& entry : catalogueClasses()) {
        const std::string name = entry.className;
        if (!registeredByStructsBase(entry)) {
            // The IT-manager records belong to the other entry.
            EXPECT_EQ(*entry.desc, nullptr) << name;
            EXPECT_EQ(TypeManager::instance()->getStructDes(entry.typeId), nullptr) << name;
            continue;
        }
        const StructDes* desc = *entry.desc;
        ASSERT_NE(desc, nullptr) << name;
        EXPECT_EQ(desc, TypeManager::instance()->getStructDes(entry.typeId)) << name;
        EXPECT_EQ(desc->typeId(), entry.typeId) << name;
        EXPECT_EQ(desc->parentTypeId(), entry.parentTypeId) << name;
        EXPECT_EQ(desc->className(), name);
        const IData* defaults = entry.defaults();
        ASSERT_NE(defaults, nullptr) << name;
        // The default object must find the very descriptor that was registered, not another one
        // for the same type.
        EXPECT_EQ(defaults->getStructDes(), desc) << name;

        // Own fields: ids from type id * 100 + 1 without gaps, tags made by the registry.
        int ordinal = 0;
        for (const auto& [id, field] : desc->fields()) {
            // Skips inherited fields, so in CL2PriceData counting starts at 102401 and not at the
            // 50 fields of CPriceData.
            if (field->declaringTypeId() != entry.typeId) {
                continue;
            }
            ++ordinal;
            const std::string where = name + " field " + std::to_string(ordinal);
            EXPECT_EQ(id, entry.typeId * 100 + ordinal) << where;
            EXPECT_EQ(field->fieldId(), id) << where;
            EXPECT_EQ(field->memberName(), entry.fields.at(ordinal - 1).memberName) << where;
            // The field number is the ordinal counted from 0 plus 64, shifted left by three bits
            // to make room for the wire type. A first field of type double gets 64 * 8 + 1 = 513.
            EXPECT_EQ(field->parser()->getTag(), (ordinal - 1 + 64) * 8 + wireTypeOf(field->dataType())) << where;
        }
        // Catches fields missing at the end, which the loop above would never visit.
        EXPECT_EQ(ordinal, static_cast<int>(entry.fields.size())) << name;
        descriptors += ordinal;
    }
    // All 446 fields of the catalogue less the 7 of the IT-manager records.
    EXPECT_EQ(descriptors, 439);
    EXPECT_EQ(CAccountInfo::s_desc->fields().size(), 29u);
    EXPECT_EQ(CAccountInfo::s_desc->fields().begin()->first, 50401);
    EXPECT_EQ(CAccountInfo::s_desc->fields().rbegin()->first, 50429);

    // Created records start at the defaults, as other objects.
    const IDataPtr created = TypeManager::instance()->create(501);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isEqual(CStockInfo::CStockInfo_static));
    EXPECT_NE(created.get(), CStockInfo::CStockInfo_static);
    // Writing to the created record must leave the shared default object as it was, or later
    // records would start from changed values.
    dynamic_cast<CStockInfo&>(*created).m_strCode = "600000";
    EXPECT_EQ(CStockInfo::CStockInfo_static->m_strCode, "");
    const IDataPtr account = TypeManager::instance()->create(504);
    const IDataPtr another = TypeManager::instance()->create(504);
    ASSERT_TRUE(account && another);
    EXPECT_TRUE(account->isEqual(CAccountInfo::CAccountInfo_static));
    EXPECT_NE(account.get(), another.get());

    // A second call changes nothing.
    StructDes* const accountDescBefore = CAccountInfo::s_desc;
    CAccountInfo* const accountDefaultsBefore = CAccountInfo::CAccountInfo_static;
    // Pointers are compared afterwards because a rebuilt descriptor could have equal content and
    // still leave earlier holders with a different object.
    EXPECT_EQ(regist_StructsBase(), 0);
    EXPECT_EQ(CAccountInfo::s_desc, accountDescBefore);
    EXPECT_EQ(CAccountInfo::CAccountInfo_static, accountDefaultsBefore);
    EXPECT_EQ(TypeManager::instance()->getStructDes(504), accountDescBefore);
}

TEST(RegistrationOnce, ClaimsTheFlagBeforeWorkSoAFailedFirstCallIsNotRetried) {
    // A local flag keeps this test apart from the flags of the real entries.
    std::atomic<bool> done{false};
    int runs = 0;
    const auto failing = [&] {
        ++runs;
        throw std::runtime_error("registrar failed");
    };
    // The exception reaches the caller, but the flag is already set by then.
    EXPECT_THROW(registration::runOnce(done, failing), std::runtime_error);
    // Returns 0 without running the work, so 0 also means that an earlier call claimed the flag,
    // whether or not its work succeeded.
    EXPECT_EQ(registration::runOnce(done, failing), 0);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace rqservice::testing
