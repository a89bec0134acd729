/*
 * Builds the field descriptions of CStockInfo and CMdlTradeType and enters both types in the
 * registry. Each registrar measures member offsets on a local probe, pairs every field id with a
 * parser and a description, then hands the finished map to completeRegistration, which sets the
 * class's statics. A shared flag lets the first call alone do this work.
 */
#include "registration/regist.h"

#include "records/PilotParsers.h"
#include "registration/Registrar.h"

namespace rqservice {

namespace {

using registration::completeRegistration;
using registration::memberOffset;

std::atomic<bool> structsBaseRegistered{false};

void registerType_CStockInfo() {
    // Only the layout of the probe matters, not its values; the offsets stay usable after it is
    // gone.
    const CStockInfo probe;
    std::map<int, FieldDes*> fields;
    const auto add = [&](int fieldId, const std::string& description, const std::string& memberName,
                         IFieldParse* parser, int offset) {
        // insert keeps the first entry for an id and ignores later ones, so a repeated id would
        // drop a field without any error.
        fields.insert({fieldId, new FieldDes(fieldId, DT_STRING, description, 2.0, 0, -1, "", "std::string", {}, {},
                                             memberName, parser, offset, false)});
    };
    add(CStockInfo::ITEM_m_strMarket, "市场", "m_strMarket", new CStockInfo_m_strMarket,
        memberOffset(probe, &CStockInfo::m_strMarket));
    add(CStockInfo::ITEM_m_strProduct, "产品", "m_strProduct", new CStockInfo_m_strProduct,
        memberOffset(probe, &CStockInfo::m_strProduct));
    add(CStockInfo::ITEM_m_strCode, "代码", "m_strCode", new CStockInfo_m_strCode,
        memberOffset(probe, &CStockInfo::m_strCode));
    add(CStockInfo::ITEM_m_strName, "名称", "m_strName", new CStockInfo_m_strName,
        memberOffset(probe, &CStockInfo::m_strName));
    // This follows the last add because the descriptor is built from the map at this point.
    completeRegistration(CStockInfo::s_desc, CStockInfo::CStockInfo_static, 501, -1, "CStockInfo", fields);
}

void registerType_CMdlTradeType() {
    const CMdlTradeType probe;
    std::map<int, FieldDes*> fields;
    // Description, data type and the list of digits are the same for all trade kinds; id, name,
    // parser and offset vary.
    const auto add = [&](int fieldId, const std::string& memberName, IFieldParse* parser, int offset) {
        fields.insert({fieldId, new FieldDes(fieldId, DT_INT, "ID", 1.0, 0, -1, "0,1,2,3,4,5,6,7,8,9", "int", {}, {},
                                             memberName, parser, offset, false)});
    };
// One name yields the id constant, the text, the parser class and the member, so all four must be
// spelled alike. For mdl_tradetype_gold the parser is CMdlTradeType_mdl_tradetype_gold. The macro
// relies on the local add and probe.
#define VARSELEX_TRADE_KIND(member) \
    add(CMdlTradeType::ITEM_##member, #member, new CMdlTradeType_##member, memberOffset(probe, &CMdlTradeType::member))
    VARSELEX_TRADE_KIND(mdl_tradetype_outter);
    VARSELEX_TRADE_KIND(mdl_tradetype_ib_external_futures);
    VARSELEX_TRADE_KIND(mdl_tradetype_non_standard);
    VARSELEX_TRADE_KIND(mdl_tradetype_gold);
    VARSELEX_TRADE_KIND(mdl_tradetype_compose);
    VARSELEX_TRADE_KIND(mdl_tradetype_futures_option);
    VARSELEX_TRADE_KIND(mdl_tradetype_xinsanban1);
    VARSELEX_TRADE_KIND(mdl_tradetype_future);
    VARSELEX_TRADE_KIND(mdl_tradetype_external_futures);
    VARSELEX_TRADE_KIND(mdl_tradetype_ggt);
    VARSELEX_TRADE_KIND(mdl_tradetype_etf);
    VARSELEX_TRADE_KIND(mdl_tradetype_stock);
    VARSELEX_TRADE_KIND(mdl_tradetype_neeq);
    VARSELEX_TRADE_KIND(mdl_tradetype_ib);
    VARSELEX_TRADE_KIND(mdl_tradetype_credit);
    VARSELEX_TRADE_KIND(mdl_tradetype_option);
    VARSELEX_TRADE_KIND(mdl_tradetype_sgt);
#undef VARSELEX_TRADE_KIND
    completeRegistration(CMdlTradeType::s_desc, CMdlTradeType::CMdlTradeType_static, 690, -1, "CMdlTradeType", fields);
}

}  // namespace

int regist_StructsBase() {
    // The flag covers both registrars together, so a new type belongs inside this lambda.
    return registration::runOnce(structsBaseRegistered, [] {
        registerType_CStockInfo();
        registerType_CMdlTradeType();
    });
}

}  // namespace rqservice
