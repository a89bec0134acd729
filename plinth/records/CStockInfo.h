#pragma once
// One instrument: market, product, code and name (record type 501).

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>

#include <boost/shared_ptr.hpp>

#include <string>

namespace rqservice {

class CStockInfo : public IData {
public:
    std::string m_strMarket;
    std::string m_strProduct;
    std::string m_strCode;
    std::string m_strName;

    static constexpr int ITEM_m_strMarket = 50101;
    static constexpr int ITEM_m_strProduct = 50102;
    static constexpr int ITEM_m_strCode = 50103;
    static constexpr int ITEM_m_strName = 50104;

    static StructDes* s_desc;
    static CStockInfo* CStockInfo_static;

    CStockInfo();
    CStockInfo(const CStockInfo& source);
    ~CStockInfo() override;
    CStockInfo& operator=(const CStockInfo& source);
    bool operator==(const CStockInfo& other) const;

    boost::shared_ptr<IData> copy() const override;
    StructDes* getStructDes() const override;
    // Key text: market, KEY_SPLITTER, code.
    bson::StringBuilder& toStream(bson::StringBuilder& out) const override;
    // Hash key: crc64 chained from the seed over market, "____", code.
    unsigned long long getHashKey(unsigned long long seed) const override;

    int byteSize() const;
    void encode(google::protobuf::io::CodedOutputStream* out) const;
    void decode(google::protobuf::io::CodedInputStream* in);
};

}  // namespace rqservice
