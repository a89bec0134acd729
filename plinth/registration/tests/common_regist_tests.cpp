/*
 * Exercises regist_RQServiceCommon against process-wide state: the TypeManager singleton and the
 * static descriptor and default pointers of the record classes. The test first sees that state
 * empty, then makes the call and reads back the enum tables, the two IT-manager descriptors and a
 * created record. Nothing else in the process may have registered these types earlier, or the
 * opening checks fail.
 */
#include "CatalogueIndex.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace rqservice::testing {
namespace {

using EnumEntries = std::vector<std::pair<int, std::string>>;

// One test, in phases: the state before the first call is gone once it has run.
TEST(RegistRQServiceCommon, RegistersTheEnumsAndTheItManagerRecordsAlone) {
    EXPECT_EQ(CItManagerLoginParam::s_desc, nullptr);
    EXPECT_EQ(CItManagerPassword::CItManagerPassword_static, nullptr);
    EXPECT_TRUE(TypeManager::instance()->getEnumEntries("rqservice::EAuthType").empty());

    EXPECT_EQ(regist_RQServiceCommon(), 0);

    // Compared in order and with repeats: key 1 stands twice, first with an empty name, and 12 and
    // 15 share one name. A table keyed by number or by name would lose some of the 20 entries.
    const EnumEntries clients = {
        {-1, ""},       {1, ""},         {1, "未使用行情终端"}, {2, "交易终端"},   {3, "代理服务"},
        {4, "透明代理服务"}, {5, "模型终端"},   {6, "交易API"},      {7, "移动终端"},   {8, "透明代理DLL"},
        {9, "管理终端"},   {10, "交易监控"},  {11, "功能扩展模块的交易监控"}, {12, "极速交易客户端"},
        {13, "主经纪商用户管理终端"}, {14, "监控客户端"}, {15, "极速交易客户端"}, {16, "peltv2客户端"},
        {17, "投研客户端"}, {18, ""},
    };
    EXPECT_EQ(TypeManager::instance()->getEnumEntries("rqservice::EServiceClientID"), clients);
    const EnumEntries authTypes = {{0, "未知"}, {1, "自有账号"}, {2, "被授权账号"}, {3, "授权给别人的账号"}};
    EXPECT_EQ(TypeManager::instance()->getEnumEntries("rqservice::EAuthType"), authTypes);

    for (const CatalogueClass& entry : catalogueClasses()) {
        // Serves as the expected value of all three checks below, so types of the other entry must
        // still have neither descriptor nor default object.
        const bool common = std::string(entry.entry) == "regist_RQServiceCommon";
        EXPECT_EQ(TypeManager::instance()->getStructDes(entry.typeId) != nullptr, common) << entry.className;
        EXPECT_EQ(*entry.desc != nullptr, common) << entry.className;
        EXPECT_EQ(entry.defaults() != nullptr, common) << entry.className;
    }
    const StructDes* login = TypeManager::instance()->getStructDes(14302);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->className(), "CItManagerLoginParam");
    EXPECT_EQ(login->parentTypeId(), -1);
    EXPECT_EQ(login->fields().size(), 5u);
    const StructDes* password = TypeManager::instance()->getStructDes(14301);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->fields().size(), 2u);
    const IDataPtr created = TypeManager::instance()->create(14302);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isEqual(CItManagerLoginParam::CItManagerLoginParam_static));
    // The default client id is INT_MAX, which leaves 0 free to count as a value that was set.
    EXPECT_EQ(dynamic_cast<CItManagerLoginParam&>(*created).m_nClientId, 2147483647);

    // A second call registers nothing more.
    const StructDes* before = CItManagerLoginParam::s_desc;
    EXPECT_EQ(regist_RQServiceCommon(), 0);
    EXPECT_EQ(CItManagerLoginParam::s_desc, before);
    // Appending the entries again would give 40.
    EXPECT_EQ(TypeManager::instance()->getEnumEntries("rqservice::EServiceClientID").size(), 20u);
}

}  // namespace
}  // namespace rqservice::testing
