/*
 * Checks registered record classes against values written out by hand: defaults, field ids, member
 * offsets, copying, and the key text and hash key. Records are reached in two ways, through
 * TypeManager by the type id taken from the catalogue index, and directly as C++ objects. Defaults
 * are compared in their BSON form, which pins both type and value. Creating a record by id needs
 * its class registered first, so the tests here share a fixture that does this.
 */
#include "CatalogueIndex.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <kestu/crc64.h>
#include <keysplitter/KeySplitter.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <map>
#include <string>

namespace rqservice::testing {
namespace {

// Registers both struct sets once, before the first test of the suite. For an id that is not
// registered create gives null, which defaultsOf turns into an exception.
class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        regist_StructsBase();
        regist_RQServiceCommon();
    }
};

// A default record in the member-name form, which writes every field that is not a null pointer.
bson::BSONObj defaultsOf(const std::string& className) {
    const IDataPtr record = TypeManager::instance()->create(catalogueClass(className).typeId);
    if (!record) {
        throw std::runtime_error(className + " is not registered");
    }
    return record->toBsonWithBson();
}

// Spot checks of single members, one row each. A row holds name, BSON type and value in one
// element, so a member that changes from int to double fails even if the number stays equal.
// Members without a row are not checked here.
TEST_F(Catalogue, DefaultsOfEveryClass) {
    struct Case {
        const char* className;
        bson::BSONObj expected;  // one element: the member and its default, of the member's BSON type
    };
    // Defaults belong to the class, not to the member name: m_dPriceLimit starts at DBL_MAX in
    // CCodeOrderParam but at 0.0 in COrderSetting, and m_eSplitType at -1 in the first but 0 in
    // the second.
    const double none = DBL_MAX;
    // The C++ type of each literal picks the BSON type: INT_MAX gives NumberInt, 0LL NumberLong,
    // 0.0 NumberDouble and false Bool. Writing a plain 0 for 0LL or 0.0 makes the type check fail.
    const Case cases[] = {
        {"CAccountInfo", BSON("m_nBrokerType" << INT_MAX)},
        {"CAccountInfo", BSON("m_nAccountType" << INT_MAX)},
        {"CAccountInfo", BSON("m_nPlatformID" << 0)},
        {"CAccountInfo", BSON("m_strApiType" << "CTP")},
        {"CAccountInfo", BSON("m_strBrokerID" << "")},
        {"CAccountInfo", BSON("m_iStatus" << 1)},
        {"CAccountInfo", BSON("m_bEnable" << true)},
        {"CAccountInfo", BSON("m_bIsFastTrade" << false)},
        {"CAccountInfo", BSON("m_nNeedReset" << false)},
        {"CBrokerInfo", BSON("m_nPlatformId" << INT_MAX)},
        {"CUserInfoV2", BSON("m_nId" << INT_MAX)},
        {"CUserInfoV2", BSON("m_eDornUserType" << -1)},
        {"CUserInfoV2", BSON("m_eUserType" << 0)},
        {"CUserInfoV2", BSON("m_nOrderServiceNumSocket" << 0)},
        {"CUserInfoV2", BSON("m_nFrameWorkNum" << INT_MAX)},
        {"CGetUserInfoRespV2", BSON("m_nOrderServerNum" << INT_MAX)},
        {"CGetUserInfoRespV2", BSON("m_serverTime" << INT_MAX)},
        {"CGetUserInfoRespV2", BSON("m_nOrderServerNumSocket" << 0)},
        {"CCodeOrderParam", BSON("m_nHedgeFlag" << INT_MAX)},
        {"CCodeOrderParam", BSON("m_eOperationType" << -1)},
        {"CCodeOrderParam", BSON("m_eOrderType" << 0)},
        {"CCodeOrderParam", BSON("m_eSplitType" << -1)},
        {"CCodeOrderParam", BSON("m_ePriceType" << 14)},
        {"CCodeOrderParam", BSON("m_dFixPrice" << 0.0)},
        {"CCodeOrderParam", BSON("m_dPlaceOrderInterval" << 60.0)},
        {"CCodeOrderParam", BSON("m_dWithdrawOrderInterval" << 60.0)},
        {"CCodeOrderParam", BSON("m_nMaxOrderCount" << 20)},
        {"CCodeOrderParam", BSON("m_nMaxWithdrawCount" << 10)},
        {"CCodeOrderParam", BSON("m_nNum" << 9223372036854775807LL)},
        {"CCodeOrderParam", BSON("m_dPriceRangeMin" << none)},
        {"CCodeOrderParam", BSON("m_eSingleVolumeType" << 5)},
        {"CCodeOrderParam", BSON("m_nValidTimeEnd" << INT_MAX)},
        {"CCodeOrderParam", BSON("m_nSuperPriceStart" << 0)},
        {"CCodeOrderParam", BSON("m_nLastVolumeMin" << INT_MAX)},
        {"CCodeOrderParam", BSON("m_eUndealtEntrustRule" << -1)},
        {"CCodeOrderParam", BSON("m_eEntrustType" << 48)},
        {"CCodeOrderParam", BSON("m_ePayType" << 48)},
        {"CCodeOrderParam", BSON("m_dTimeTotal" << 600.0)},
        {"CCodeOrderParam", BSON("m_dTimeInterval" << 60.0)},
        {"CCodeOrderParam", BSON("m_ePriceTypeOrigin" << 6)},
        {"CCodeOrderParam", BSON("m_ePriceTypeUndealt" << 4)},
        {"CCodeOrderParam", BSON("m_dPriceLimit" << none)},
        {"CCodeOrderParam", BSON("m_nPortfolioID" << -1)},
        {"CCodeOrderParam", BSON("m_ePosiDirection" << 49)},
        {"CCodeOrderParam", BSON("m_iTimeCondition" << 51)},
        {"CCodeOrderParam", BSON("m_iVolumeCondition" << 49)},
        {"CCodeOrderParam", BSON("m_iMinVolume" << 1)},
        {"CCodeOrderParam", BSON("m_eOverFreqOrderMode" << 1)},
        {"CCodeOrderParam", BSON("m_nDbfRequestId" << INT_MAX)},
        {"CCodeOrderParam", BSON("m_extraData" << bson::BSONObj())},
        {"CCodeOrderParam", BSON("m_nSecuAccount" << 0LL)},
        {"CCodeOrderParam", BSON("m_nMotherID" << 1)},
        {"COrderSetting", BSON("m_eSplitType" << 0)},
        {"COrderSetting", BSON("m_ePriceType" << 14)},
        {"COrderSetting", BSON("m_nMaxOrderCount" << 20)},
        {"COrderSetting", BSON("m_dPriceRangeValue" << 2.0)},
        {"COrderSetting", BSON("m_dPriceRangeRate" << 0.05)},
        {"COrderSetting", BSON("m_eVolumeType" << 10)},
        {"COrderSetting", BSON("m_dVolumeRate" << 0.1)},
        {"COrderSetting", BSON("m_nSingleNumMin" << 1)},
        {"COrderSetting", BSON("m_nSingleNumMax" << 10000)},
        {"COrderSetting", BSON("m_nValidTimeElapse" << 1800)},
        {"COrderSetting", BSON("m_nValidTimeStart" << INT_MAX)},
        {"COrderSetting", BSON("m_nSuperPriceStart" << 0)},
        {"COrderSetting", BSON("m_nLastVolumeMinValue" << 1)},
        {"COrderSetting", BSON("m_dLastVolumeMinRate" << 0.1)},
        {"COrderSetting", BSON("m_eUndealtEntrustRule" << -1)},
        {"COrderSetting", BSON("m_dTimeTotal" << 600.0)},
        {"COrderSetting", BSON("m_dStopProfitValue" << none)},
        {"COrderSetting", BSON("m_bUseStopProfitValue" << false)},
        {"COrderSetting", BSON("m_dPriceLimit" << 0.0)},
        {"COrderSetting", BSON("m_extraData" << bson::BSONObj())},
        {"StockQuerySubscribNewStock", BSON("m_dIssuePrice" << none)},
        {"StockQuerySubscribNewStock", BSON("m_nIssueNum" << 9223372036854775807LL)},
        {"StockQuerySubscribNewStock", BSON("m_nMaxPurchaseNum" << INT_MAX)},
        {"CQueryDataReq", BSON("metaType" << INT_MAX)},
        {"CQueryHistoryDataReq", BSON("metaType" << INT_MAX)},
        {"CMessage", BSON("m_nID" << INT_MAX)},
        {"CMessage", BSON("m_dDateTime" << none)},
        {"CMessage", BSON("m_param" << bson::BSONObj())},
        {"CMessage", BSON("m_eMsgOperationType" << -1)},
        {"CFrameWorkInstrumentWhiteList", BSON("m_nVolume" << 0LL)},
        {"CFrameWorkInstrumentWhiteList", BSON("m_nStockStop" << 1)},
        {"CFrameWorkTradeStatData", BSON("m_nBuyVolume" << 0LL)},
        {"CFrameWorkTradeStatData", BSON("m_dWhiteMarketValue" << 0.0)},
        {"CGlobalFeaturePermissionInfoV2", BSON("m_nAlgoTrading" << 1)},
        {"CGlobalFeaturePermissionInfoV2", BSON("m_nApproveRevokeCmd" << 0)},
        {"CGlobalFeaturePermissionInfoV2", BSON("m_nOrderBeforeHint" << -1)},
        {"CGlobalFeaturePermissionInfoV2", BSON("m_dMinFutAlgoOrderInterval" << -1.0)},
        {"CGlobalFeaturePermissionInfoV2", BSON("m_nQuickOrder" << 0)},
        {"CL2PriceData", BSON("m_dBidPrice6" << none)},
        {"CL2PriceData", BSON("m_nAskVolume10" << INT_MAX)},
        {"CL2PriceData", BSON("m_dLastPrice" << none)},
        {"CItManagerLoginParam", BSON("m_nClientId" << INT_MAX)},
    };
    for (const Case& c : cases) {
        const bson::BSONElement expected = c.expected.firstElement();
        // A BSONElement only points into its object's buffer, so the object needs a name that
        // outlives actual; indexing the temporary directly would leave actual dangling.
        const bson::BSONObj defaults = defaultsOf(c.className);
        const bson::BSONElement actual = defaults[expected.fieldName()];
        const std::string where = std::string(c.className) + "::" + expected.fieldName();
        // A missing member gives an eoo element, whose type and value say nothing about the
        // default, so the test stops here.
        ASSERT_FALSE(actual.eoo()) << where;
        EXPECT_EQ(actual.type(), expected.type()) << where;
        // The false leaves field names out of the comparison. Numbers compare by value across
        // numeric types, int 1 equal to double 1.0, so only the type check above tells those
        // apart.
        EXPECT_EQ(actual.woCompare(expected, false), 0) << where << ": " << actual.toString();
    }
}

// How many elements of a default record's member-name form hold each value, by BSON type.
std::map<std::string, int> valueCounts(const std::string& className) {
    // Each key is the BSON type number, a space and the value's text without its field name: an
    // int 0 counts under "16 0". Values that look alike but differ in type stay apart.
    std::map<std::string, int> counts;
    const bson::BSONObj defaults = defaultsOf(className);
    for (bson::BSONObjIterator it(defaults); it.more();) {
        const bson::BSONElement element = it.next();
        if (element.fieldName()[0] != '$') {
            ++counts[std::to_string(element.type()) + " " + element.toString(false)];
        }
    }
    return counts;
}

// For the price records the whole map is compared, so a dropped or added member shows although
// none is named. The totals fit together: CPriceData has 30 + 15 + 5 = 50 values and CL2PriceData
// 40 + 25 + 5 = 70, the parent's 50 plus 10 doubles and 10 ints. Two members that swap their
// defaults go unnoticed here.
TEST_F(Catalogue, DefaultCountsOfThePriceAndPermissionRecords) {
    // The text of DBL_MAX comes from the BSON library's own formatting, so the expected key
    // matches however it prints so large a double.
    const std::string maxDouble = std::to_string(mongo::NumberDouble) + " " + BSON("" << DBL_MAX).firstElement().toString(false);
    const std::string maxInt = std::to_string(mongo::NumberInt) + " 2147483647";
    const std::string empty = std::to_string(mongo::String) + " \"\"";
    EXPECT_EQ(valueCounts("CPriceData"), (std::map<std::string, int>{{maxDouble, 30}, {maxInt, 15}, {empty, 5}}));
    EXPECT_EQ(valueCounts("CL2PriceData"), (std::map<std::string, int>{{maxDouble, 40}, {maxInt, 25}, {empty, 5}}));
    const std::string intOf = std::to_string(mongo::NumberInt) + " ";
    const std::map<std::string, int> permissions = valueCounts("CGlobalFeaturePermissionInfoV2");
    EXPECT_EQ(permissions.at(intOf + "1"), 38);
    EXPECT_EQ(permissions.at(intOf + "0"), 27);
    EXPECT_EQ(permissions.at(intOf + "-1"), 7);
    EXPECT_EQ(permissions.at(std::to_string(mongo::NumberDouble) + " -1.0"), 4);
    EXPECT_EQ(valueCounts("CMdlTradeType"), (std::map<std::string, int>{{intOf + "0", 17}}));

    // The BSON form omits null pointers, so the counts above cannot show whether a pointer starts
    // null; that is checked on the object.
    const CGetUserInfoRespV2 reply;
    EXPECT_FALSE(reply.m_userInfo);
    EXPECT_FALSE(reply.m_dueDateMsg);
    EXPECT_TRUE(reply.m_accounts.empty());
    EXPECT_FALSE(CQueryHistoryDataReq().account);
    EXPECT_TRUE(CCodeOrderParam().m_stock.isEqual(CStockInfo::CStockInfo_static));
    EXPECT_TRUE(CCodeOrderParamList().m_params.empty());
}

// A created record must be an object of its own, or a caller filling it would change the shared
// default instance. Equality is then checked both through isEqual and through the BSON form.
TEST_F(Catalogue, EveryDefaultRecordEqualsItsDefaultInstance) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        const IDataPtr created = TypeManager::instance()->create(entry.typeId);
        ASSERT_TRUE(created) << entry.className;
        ASSERT_NE(entry.defaults(), nullptr) << entry.className;
        EXPECT_NE(created.get(), entry.defaults()) << entry.className;
        EXPECT_TRUE(created->isEqual(entry.defaults())) << entry.className;
        EXPECT_EQ(created->toBsonWithBson(), entry.defaults()->toBsonWithBson()) << entry.className;
    }
}

TEST_F(Catalogue, FieldIdConstants) {
    // Keyed by the constant's value, so two constants with the same value collapse into one entry
    // and the size check below fails. Adding a row therefore means raising the 22 as well.
    const std::map<int, int> ids = {
        {CUserInfoV2::ITEM_m_nFrameWorkNum, 1700334},
        {CCodeOrderParamList::ITEM_m_params, 53301},
        {CGlobalFeaturePermissionInfoV2::ITEM_m_nQuickOrder, 1700180},
        {CGlobalFeaturePermissionInfoV2::ITEM_m_nLoginLCClient, 1700170},
        {CAccountInfo::ITEM_m_nBrokerType, 50401},
        {CAccountInfo::ITEM_m_strSubAccount, 50410},
        {CPriceData::ITEM_m_strExchangeID, 54803},
        {CPriceData::ITEM_m_strInstrumentID, 54804},
        {CPriceData::ITEM_m_dLastPrice, 54807},
        {CPriceData::ITEM_m_dPreClosePrice, 54813},
        {CL2PriceData::ITEM_m_nAskVolume10, 102420},
        {CCodeOrderParam::ITEM_m_account, 53201},
        {CCodeOrderParam::ITEM_m_dSuperPricePatch, 53278},
        {COrderSetting::ITEM_m_nTriggerVolumeNum, 53449},
        {CQueryDataReq::ITEM_account, 50603},
        {CMdlTradeType::ITEM_mdl_tradetype_outter, 69001},
        {CBrokerInfo::ITEM_m_strAuthCode, 711208},
        {CNetworkConnectWhite::ITEM_m_sUserNote, 1240705},
        {CItManagerPassword::ITEM_m_strUserName, 1430101},
        {CItManagerLoginParam::ITEM_m_strVersion, 1430205},
        {StockQuerySubscribNewStock::ITEM_m_strPurchaseDate, 1679610},
        {CFrameWorkTradeStatData::ITEM_m_dWhiteMarketValue, 103111},
    };
    for (const auto& [constant, id] : ids) {
        EXPECT_EQ(constant, id);
    }
    EXPECT_EQ(ids.size(), 22u) << "two constants share a value";
}

// Compares base plus reported offset with the member's real address, reached by name. A wrong
// offset would make code that works by offset touch another member.
TEST_F(Catalogue, OffsetsGrowWithTheOrdinalAndReachTheirMember) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        const IDataPtr record = TypeManager::instance()->create(entry.typeId);
        ASSERT_TRUE(record) << entry.className;
        const char* base = reinterpret_cast<const char*>(record.get());
        // Starting at 0 with a strict comparison also demands that the first field lies above
        // offset 0.
        int previous = 0;
        for (const CatalogueField& field : entry.fields) {
            const int offset = record->getOffset(field.fieldId);
            EXPECT_GT(offset, previous) << entry.className << "::" << field.memberName;
            EXPECT_EQ(base + offset, field.address(*record)) << entry.className << "::" << field.memberName;
            previous = offset;
        }
    }
    // The inherited fields lie where they lie in the parent, the own ones after all of them.
    const CL2PriceData level2;
    // The loop above sees only the fields a class declares itself, so the inherited part of
    // CL2PriceData is checked here: each parent field needs the same offset in both classes and
    // must lie below m_dBidPrice6.
    for (const auto& [id, des] : CPriceData::s_desc->fields()) {
        EXPECT_EQ(level2.getOffset(id), des->memberOffset()) << id;
        EXPECT_LT(des->memberOffset(), level2.getOffset(CL2PriceData::ITEM_m_dBidPrice6)) << id;
    }
}

// Pins what a copy shares: record pointers and BSON buffers refer to the same object afterwards,
// while the embedded m_stock is copied by value. The copy constructor, copy() and assignment are
// each tried.
TEST_F(Catalogue, CopiesShareRecordPointersAndBuffers) {
    CCodeOrderParam order;
    order.m_account = boost::make_shared<CAccountInfo>();
    order.m_extraData = BSON("x" << 1);
    order.m_stock.m_strCode = "600000";
    const long uses = order.m_account.use_count();
    const CCodeOrderParam copied(order);
    EXPECT_EQ(copied.m_account.get(), order.m_account.get());
    EXPECT_EQ(order.m_account.use_count(), uses + 1);
    order.m_account->m_strAccountID = "8800";
    EXPECT_EQ(copied.m_account->m_strAccountID, "8800");
    // Equal addresses prove one shared buffer; equal contents would not.
    EXPECT_EQ(copied.m_extraData.objdata(), order.m_extraData.objdata());
    EXPECT_EQ(copied.m_stock.m_strCode, "600000");
    EXPECT_TRUE(copied == order);

    CGetUserInfoRespV2 reply;
    reply.m_userInfo = boost::make_shared<CUserInfoV2>();
    reply.m_accounts = {boost::make_shared<CAccountInfo>()};
    const IDataPtr replyCopy = reply.copy();
    const auto& copiedReply = dynamic_cast<const CGetUserInfoRespV2&>(*replyCopy);
    EXPECT_EQ(copiedReply.m_userInfo.get(), reply.m_userInfo.get());
    EXPECT_EQ(copiedReply.m_accounts.at(0).get(), reply.m_accounts.at(0).get());

    CCodeOrderParamList list;
    list.m_params = {order};
    const CCodeOrderParamList& same = list;
    // Self-assignment through an alias: an assignment that cleared its target before reading the
    // source would leave m_params empty, so the size is asserted before element 0 is read.
    list = same;
    ASSERT_EQ(list.m_params.size(), 1u);
    EXPECT_EQ(list.m_params[0].m_account.get(), order.m_account.get());
}

// copy() is called through the parent type and must still give a full CL2PriceData. Values are set
// on both sides, such as m_dLastPrice from the parent and m_dBidPrice6 from the class itself, so a
// copy cut down to the parent's fields would show.
TEST_F(Catalogue, CopyOfALevelTwoRecordSeenAsPriceDataKeepsAllSeventyFields) {
    CL2PriceData level2;
    level2.m_strExchangeID = "SH";
    level2.m_dLastPrice = 10.5;
    level2.m_stockStatus = 3;
    level2.m_dBidPrice6 = 9.8;
    level2.m_nAskVolume10 = 700;
    const CPriceData& asPrice = level2;
    const IDataPtr copied = asPrice.copy();
    const auto* copy = dynamic_cast<const CL2PriceData*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strExchangeID, "SH");
    EXPECT_EQ(copy->m_dLastPrice, 10.5);
    EXPECT_EQ(copy->m_stockStatus, 3);
    EXPECT_EQ(copy->m_dBidPrice6, 9.8);
    EXPECT_EQ(copy->m_nAskVolume10, 700);
    EXPECT_EQ(copy->getFieldDes().size(), 70u);
    EXPECT_TRUE(copy->isEqual(&level2));
}

TEST_F(Catalogue, KeyTextsAndHashKeysFollowTheKeyFields) {
    // Chains from 0 and feeds four underscores before each piece but the first; an empty piece
    // adds no bytes of its own.
    const auto hashOf = [](const std::vector<std::string>& pieces) {
        unsigned long long hash = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i) {
                hash = crc64(hash, "____", 4);
            }
            hash = crc64(hash, pieces[i].data(), pieces[i].size());
        }
        return hash;
    };
    const auto keyOf = [](const IData& record) {
        bson::StringBuilder text;
        record.toStream(text);
        return text.str();
    };
    const std::string split = KEY_SPLITTER;

    auto account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = -1;
    account->m_strBrokerID = "b";
    account->m_strAccountID = "a";
    account->m_strPassword = "secret";
    // The two forms write a negative int differently: the text has -1, while the hash is fed the
    // digits of 2^64 - 1. The sixth key element is empty, hence the separator at the end.
    EXPECT_EQ(keyOf(*account), "-1" + split + "0" + split + "b" + split + "2147483647" + split + "a" + split);
    EXPECT_EQ(account->getHashKey(0), hashOf({"18446744073709551615", "0", "b", "2147483647", "a", ""}));

    CCodeOrderParam order;
    order.m_account = account;
    order.m_stock.m_strMarket = "SH";
    order.m_stock.m_strCode = "600000";
    // The account's whole key is the first element. Its text already ends with a separator and the
    // order adds one more, so two stand in a row before 2147483647.
    EXPECT_EQ(keyOf(order), keyOf(*account) + split + "2147483647" + split + "-1" + split + "SH" + split + "600000");
    EXPECT_EQ(order.getHashKey(0), hashOf({"18446744073709551615", "0", "b", "2147483647", "a", "", "2147483647",
                                           "18446744073709551615", "SH", "600000"}));

    CFrameWorkInstrumentWhiteList white;
    white.m_strExchangeId = "SZ";
    white.m_strInstrumentId = "000001";
    EXPECT_EQ(keyOf(white), split + "SZ" + split + "000001");
    // A null account adds nothing, but the separator after it is still fed.
    EXPECT_EQ(white.getHashKey(0), crc64(crc64(crc64(crc64(0, "____", 4), "SZ", 2), "____", 4), "000001", 6));
    EXPECT_EQ(keyOf(CPriceData()), split);

    CL2PriceData level2;
    level2.m_strExchangeID = "SH";
    level2.m_strInstrumentID = "600000";
    CPriceData price;
    price.m_strExchangeID = "SH";
    price.m_strInstrumentID = "600000";
    // A value outside the key, set on one side only, must leave both key forms equal.
    price.m_dLastPrice = 1.0;
    EXPECT_EQ(keyOf(level2), keyOf(price));
    EXPECT_EQ(level2.getHashKey(5), price.getHashKey(5));
    EXPECT_EQ(keyOf(CMessage()), "");
    EXPECT_EQ(CMessage().getHashKey(42), 42u);
}

}  // namespace
}  // namespace rqservice::testing
