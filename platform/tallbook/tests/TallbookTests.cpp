/*
 * Tests that the registration entries add their record types to the shared registry once, and that
 * those records survive a trip through both BSON forms. The first test needs a process in which
 * nothing is registered yet, while the second calls the entries it needs and so can also run
 * alone. Both look at the registry and at the static descriptors that registration sets.
 */
#include <tallbook/records/Records.h>
#include <tallbook/regist.h>

#include <registration/regist.h>

#include <recorda/recorda.h>

#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>

namespace {

using namespace rqservice;

StructDes* registered(int typeId) {
    return TypeManager::instance()->getStructDes(typeId);
}

// Runs first: the process starts with nothing registered.
TEST(TallbookEntries, EachRegistersItsTypesOnce) {
    // Fails if anything in this process registered the type earlier, so this test has to stay
    // ahead of the others.
    ASSERT_EQ(registered(17102), nullptr);
    EXPECT_EQ(regist_StructsEx(), 0);
    EXPECT_EQ(regist_StructsStkInfo(), 0);
    EXPECT_EQ(registered(17102), nullptr);
    EXPECT_EQ(registered(17101), nullptr);

    EXPECT_EQ(regist_Structs(), 0);
    // Asserted before the comparison below, because two null pointers would compare equal and hide
    // a missing registration.
    ASSERT_NE(CGetUserInfoResp::s_desc, nullptr);
    EXPECT_EQ(registered(17102), CGetUserInfoResp::s_desc);
    EXPECT_EQ(registered(17101), nullptr);
    EXPECT_EQ(regist_ClientTraderCommon(), 0);
    ASSERT_NE(CGlobalFeaturePermissionInfo::s_desc, nullptr);
    EXPECT_EQ(registered(17101), CGlobalFeaturePermissionInfo::s_desc);

    // A second run would make new descriptors and defaults.
    StructDes* const userInfo = CGetUserInfoResp::s_desc;
    CGetUserInfoResp* const userDefaults = CGetUserInfoResp::CGetUserInfoResp_static;
    StructDes* const global = CGlobalFeaturePermissionInfo::s_desc;
    // Calls each entry two more times; the pointers saved above must not change.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(regist_Structs(), 0);
        EXPECT_EQ(regist_StructsEx(), 0);
        EXPECT_EQ(regist_StructsStkInfo(), 0);
        EXPECT_EQ(regist_ClientTraderCommon(), 0);
    }
    EXPECT_EQ(CGetUserInfoResp::s_desc, userInfo);
    EXPECT_EQ(CGetUserInfoResp::CGetUserInfoResp_static, userDefaults);
    EXPECT_EQ(CGlobalFeaturePermissionInfo::s_desc, global);

    // One registry with Plinth's records.
    regist_StructsBase();
    // This id was not registered by the entries above, and adding it must leave the user record's
    // descriptor alone.
    EXPECT_NE(registered(17002), nullptr);
    EXPECT_EQ(registered(17102), userInfo);
}

bson::BSONObj byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

TEST(TallbookRecords, RoundTripThroughTheRegistry) {
    // Repeated calls do nothing, so this works whether or not the first test ran.
    regist_Structs();
    regist_ClientTraderCommon();
    CGetUserInfoResp user;
    // The negative value checks that the sign survives in map values.
    user.m_mapPermission = {{"m_nLoginLCClient", 1}, {"m_nOther", -1}};
    CGlobalFeaturePermissionInfo global;
    EXPECT_EQ(global.m_nLoginLCClient, 0) << "no right unless the server grants it";
    global.m_nLoginLCClient = 1;

    // Covers the member name form and the index key form; parse tells them apart by the mark in
    // the document.
    for (const bson::BSONObj& document : {user.toBsonWithBson(), byIndexKey(user)}) {
        SCOPED_TRACE(document.toString());
        // The cast gives null both for a failed parse and for a record of another class, so one
        // assertion covers both.
        const boost::shared_ptr<CGetUserInfoResp> parsed =
            boost::dynamic_pointer_cast<CGetUserInfoResp>(TypeManager::instance()->parse(document));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->m_mapPermission, user.m_mapPermission);
    }
    for (const bson::BSONObj& document : {global.toBsonWithBson(), byIndexKey(global)}) {
        SCOPED_TRACE(document.toString());
        const boost::shared_ptr<CGlobalFeaturePermissionInfo> parsed =
            boost::dynamic_pointer_cast<CGlobalFeaturePermissionInfo>(TypeManager::instance()->parse(document));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->m_nLoginLCClient, 1);
    }

    // The trade service's "pInfo" is read into a default record by member name.
    CGlobalFeaturePermissionInfo filled;
    // The record already exists, so the document needs no type mark, unlike one given to parse.
    filled.bsonValueFromObj(BSON("m_nLoginLCClient" << 1));
    EXPECT_EQ(filled.m_nLoginLCClient, 1);
    EXPECT_EQ(TypeManager::instance()->create(17102)->getStructDes(), CGetUserInfoResp::s_desc);
}

}  // namespace
