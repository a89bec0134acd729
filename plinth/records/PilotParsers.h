/*
 * Binds the members of two records to field parsers, one class per member, with all behaviour
 * coming from FieldParser. Each class supplies the BSON name, the member pointer, the place
 * counted from 1 and the address of the record's default instance pointer. Nothing checks that the
 * name text fits the member or that a place is used once, so these must be kept in step by hand
 * with the ITEM ids.
 */
#pragma once
// The field parsers of CStockInfo and CMdlTradeType.

#include "records/CMdlTradeType.h"
#include "records/CStockInfo.h"
#include "records/FieldParser.h"

namespace rqservice {

// Ordinal 1 gives index key "0" and, for a string, tag (0 + 64) * 8 + 2 = 514, or (0 + 2) * 8 + 2
// = 18 with the tag flag off.
struct CStockInfo_m_strMarket final : FieldParser<"m_strMarket", &CStockInfo::m_strMarket, 1, &CStockInfo::CStockInfo_static> {};
struct CStockInfo_m_strProduct final : FieldParser<"m_strProduct", &CStockInfo::m_strProduct, 2, &CStockInfo::CStockInfo_static> {};
struct CStockInfo_m_strCode final : FieldParser<"m_strCode", &CStockInfo::m_strCode, 3, &CStockInfo::CStockInfo_static> {};
struct CStockInfo_m_strName final : FieldParser<"m_strName", &CStockInfo::m_strName, 4, &CStockInfo::CStockInfo_static> {};

// Ordinals start again at 1 for this record, so its index keys repeat those of CStockInfo and a
// reader must know the record type first. Wire type 0 for an int gives tag 64 * 8 = 512 here.
struct CMdlTradeType_mdl_tradetype_outter final
    : FieldParser<"mdl_tradetype_outter", &CMdlTradeType::mdl_tradetype_outter, 1, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_ib_external_futures final
    : FieldParser<"mdl_tradetype_ib_external_futures", &CMdlTradeType::mdl_tradetype_ib_external_futures, 2, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_non_standard final
    : FieldParser<"mdl_tradetype_non_standard", &CMdlTradeType::mdl_tradetype_non_standard, 3, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_gold final
    : FieldParser<"mdl_tradetype_gold", &CMdlTradeType::mdl_tradetype_gold, 4, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_compose final
    : FieldParser<"mdl_tradetype_compose", &CMdlTradeType::mdl_tradetype_compose, 5, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_futures_option final
    : FieldParser<"mdl_tradetype_futures_option", &CMdlTradeType::mdl_tradetype_futures_option, 6, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_xinsanban1 final
    : FieldParser<"mdl_tradetype_xinsanban1", &CMdlTradeType::mdl_tradetype_xinsanban1, 7, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_future final
    : FieldParser<"mdl_tradetype_future", &CMdlTradeType::mdl_tradetype_future, 8, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_external_futures final
    : FieldParser<"mdl_tradetype_external_futures", &CMdlTradeType::mdl_tradetype_external_futures, 9, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_ggt final
    : FieldParser<"mdl_tradetype_ggt", &CMdlTradeType::mdl_tradetype_ggt, 10, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_etf final
    : FieldParser<"mdl_tradetype_etf", &CMdlTradeType::mdl_tradetype_etf, 11, &CMdlTradeType::CMdlTradeType_static> {};
// Ordinal 12 goes with item id 69012: index key "11", tag 75 * 8 = 600.
struct CMdlTradeType_mdl_tradetype_stock final
    : FieldParser<"mdl_tradetype_stock", &CMdlTradeType::mdl_tradetype_stock, 12, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_neeq final
    : FieldParser<"mdl_tradetype_neeq", &CMdlTradeType::mdl_tradetype_neeq, 13, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_ib final
    : FieldParser<"mdl_tradetype_ib", &CMdlTradeType::mdl_tradetype_ib, 14, &CMdlTradeType::CMdlTradeType_static> {};
// With the tag flag off this tag is (14 + 2) * 8 = 128, the first here to need two varint bytes;
// ordinal 14 still fits in one with 120.
struct CMdlTradeType_mdl_tradetype_credit final
    : FieldParser<"mdl_tradetype_credit", &CMdlTradeType::mdl_tradetype_credit, 15, &CMdlTradeType::CMdlTradeType_static> {};
struct CMdlTradeType_mdl_tradetype_option final
    : FieldParser<"mdl_tradetype_option", &CMdlTradeType::mdl_tradetype_option, 16, &CMdlTradeType::CMdlTradeType_static> {};
// A further member would take ordinal 18; renumbering the present ones would change the keys and
// tags of stored data.
struct CMdlTradeType_mdl_tradetype_sgt final
    : FieldParser<"mdl_tradetype_sgt", &CMdlTradeType::mdl_tradetype_sgt, 17, &CMdlTradeType::CMdlTradeType_static> {};

}  // namespace rqservice
