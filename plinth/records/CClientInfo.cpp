/*
 * Holds a client id and a user name and converts them to and from two forms. The BSON methods
 * handle the fields by name, while the binary methods hand the whole record to ClientInfoForm, so
 * a new field has to be added in both places.
 */
#include "records/CClientInfo.h"

#include "codecs/BsonValue.h"
#include "codecs/PositionalForm.h"

#include <climits>

namespace rqservice {

namespace {

using ClientInfoForm = PositionalForm<CClientInfo, &CClientInfo::m_nClientID, &CClientInfo::m_strUserName>;

// Shared by writing and reading, so the two cannot drift apart.
constexpr char clientIdKey[] = "m_nClientID";
constexpr char userNameKey[] = "m_strUserName";

// A missing key yields an end-of-object element, and value is then left untouched.
template <class V>
void readIfPresent(const bson::BSONObj& object, const char* key, V& value) {
    const bson::BSONElement element = object.getField(key);
    if (!element.eoo()) {
        bsonValueFromElement(element, value);
    }
}

}  // namespace

// INT_MAX remains as the id when a document read into a new record has no m_nClientID.
CClientInfo::CClientInfo() : m_nClientID(INT_MAX) {}

CClientInfo::CClientInfo(const CClientInfo& source) = default;

CClientInfo::CClientInfo(CClientInfo&& source) noexcept = default;

CClientInfo& CClientInfo::operator=(const CClientInfo& source) = default;

CClientInfo& CClientInfo::operator=(CClientInfo&& source) noexcept = default;

CClientInfo::~CClientInfo() = default;

void CClientInfo::appendElements(bson::BSONObjBuilder& builder) const {
    appendValue<BsonForm::ByMemberName>(builder, clientIdKey, m_nClientID);
    appendValue<BsonForm::ByMemberName>(builder, userNameKey, m_strUserName);
}

// Nothing is reset first, so reading into a used record keeps its old values for missing keys.
void CClientInfo::bsonValueFromObj(bson::BSONObj object) {
    readIfPresent(object, clientIdKey, m_nClientID);
    readIfPresent(object, userNameKey, m_strUserName);
}

int CClientInfo::byteSize() const { return ClientInfoForm::byteSize(*this); }

void CClientInfo::encode(google::protobuf::io::CodedOutputStream* out) const { ClientInfoForm::encode(out, *this); }

void CClientInfo::decode(google::protobuf::io::CodedInputStream* in) { ClientInfoForm::decode(in, *this); }

}  // namespace rqservice
