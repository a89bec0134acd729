/*
 * Declares a flat record of ints whose members, item ids, parser ordinals and binary list all
 * follow one order. Position ties these together, so a member inserted in the middle would shift
 * the meaning of data already written.
 */
#pragma once
// The settings of 17 trade kinds, one int each (record type 690).

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>

#include <boost/shared_ptr.hpp>

namespace rqservice {

class CMdlTradeType : public IData {
public:
    int mdl_tradetype_outter;
    int mdl_tradetype_ib_external_futures;
    int mdl_tradetype_non_standard;
    int mdl_tradetype_gold;
    int mdl_tradetype_compose;
    int mdl_tradetype_futures_option;
    int mdl_tradetype_xinsanban1;
    int mdl_tradetype_future;
    int mdl_tradetype_external_futures;
    int mdl_tradetype_ggt;
    int mdl_tradetype_etf;
    int mdl_tradetype_stock;
    int mdl_tradetype_neeq;
    int mdl_tradetype_ib;
    int mdl_tradetype_credit;
    int mdl_tradetype_option;
    int mdl_tradetype_sgt;

    // An item id is the record type times 100 plus the member's place, counted from 1: 690 * 100 +
    // 12 = 69012 for mdl_tradetype_stock, whose field parser has ordinal 12.
    static constexpr int ITEM_mdl_tradetype_outter = 69001;
    static constexpr int ITEM_mdl_tradetype_ib_external_futures = 69002;
    static constexpr int ITEM_mdl_tradetype_non_standard = 69003;
    static constexpr int ITEM_mdl_tradetype_gold = 69004;
    static constexpr int ITEM_mdl_tradetype_compose = 69005;
    static constexpr int ITEM_mdl_tradetype_futures_option = 69006;
    static constexpr int ITEM_mdl_tradetype_xinsanban1 = 69007;
    static constexpr int ITEM_mdl_tradetype_future = 69008;
    static constexpr int ITEM_mdl_tradetype_external_futures = 69009;
    static constexpr int ITEM_mdl_tradetype_ggt = 69010;
    static constexpr int ITEM_mdl_tradetype_etf = 69011;
    static constexpr int ITEM_mdl_tradetype_stock = 69012;
    static constexpr int ITEM_mdl_tradetype_neeq = 69013;
    static constexpr int ITEM_mdl_tradetype_ib = 69014;
    static constexpr int ITEM_mdl_tradetype_credit = 69015;
    static constexpr int ITEM_mdl_tradetype_option = 69016;
    static constexpr int ITEM_mdl_tradetype_sgt = 69017;

    static StructDes* s_desc;
    // The field parsers hold the address of this pointer and read it at each use, so a default
    // instance set later takes effect without rebuilding them.
    static CMdlTradeType* CMdlTradeType_static;

    CMdlTradeType();
    CMdlTradeType(const CMdlTradeType& source);
    ~CMdlTradeType() override;
    CMdlTradeType& operator=(const CMdlTradeType& source);
    bool operator==(const CMdlTradeType& other) const;

    boost::shared_ptr<IData> copy() const override;
    StructDes* getStructDes() const override;

    // Binary form laid out by member order, separate from the tagged form of the field parsers,
    // which skips values equal to the default.
    int byteSize() const;
    void encode(google::protobuf::io::CodedOutputStream* out) const;
    void decode(google::protobuf::io::CodedInputStream* in);
};

using CMdlTradeTypePtr = boost::shared_ptr<CMdlTradeType>;

}  // namespace rqservice
