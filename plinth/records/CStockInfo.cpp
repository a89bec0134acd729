/*
 * Holds the four strings of an instrument and derives its key from two of them. Market and code
 * alone feed both the key text and the hash, so records that differ only in product or name share
 * a key, although the binary form is given all four strings.
 */
#include "records/CStockInfo.h"

#include "codecs/PositionalForm.h"

#include <kestu/crc64.h>
#include <keysplitter/KeySplitter.h>

namespace rqservice {

namespace {

using Form = PositionalForm<CStockInfo, &CStockInfo::m_strMarket, &CStockInfo::m_strProduct, &CStockInfo::m_strCode,
                            &CStockInfo::m_strName>;

// An array and not a pointer, so that sizeof gives 5 and the length without the closing NUL comes
// out as 4.
constexpr char hashSeparator[] = "____";

}  // namespace

StructDes* CStockInfo::s_desc = nullptr;
CStockInfo* CStockInfo::CStockInfo_static = nullptr;

CStockInfo::CStockInfo() : IData() {}

// The base starts fresh, so m_strUserData has to be copied in the body.
CStockInfo::CStockInfo(const CStockInfo& source)
    : IData(),
      m_strMarket(source.m_strMarket),
      m_strProduct(source.m_strProduct),
      m_strCode(source.m_strCode),
      m_strName(source.m_strName) {
    if (this != &source) {
        m_strUserData = source.m_strUserData;
    }
}

CStockInfo::~CStockInfo() = default;

CStockInfo& CStockInfo::operator=(const CStockInfo& source) {
    assign(&source);
    return *this;
}

bool CStockInfo::operator==(const CStockInfo& other) const { return isEqual(&other); }

boost::shared_ptr<IData> CStockInfo::copy() const { return boost::shared_ptr<IData>(new CStockInfo(*this)); }

StructDes* CStockInfo::getStructDes() const { return s_desc; }

bson::StringBuilder& CStockInfo::toStream(bson::StringBuilder& out) const {
    out << m_strMarket << KEY_SPLITTER << m_strCode;
    return out;
}

// Each crc64 result seeds the next call, so the order matters. The separator keeps neighbouring
// texts apart: "AB" with "C" feeds AB____C, while "A" with "BC" feeds A____BC.
unsigned long long CStockInfo::getHashKey(unsigned long long seed) const {
    unsigned long long hash = crc64(seed, m_strMarket.data(), m_strMarket.size());
    hash = crc64(hash, hashSeparator, sizeof hashSeparator - 1);
    return crc64(hash, m_strCode.data(), m_strCode.size());
}

int CStockInfo::byteSize() const { return Form::byteSize(*this); }

void CStockInfo::encode(google::protobuf::io::CodedOutputStream* out) const { Form::encode(out, *this); }

void CStockInfo::decode(google::protobuf::io::CodedInputStream* in) { Form::decode(in, *this); }

}  // namespace rqservice
