#pragma once
// The identity of a client: its id and user name. A plain structure with its own BSON and
// binary forms; it is no record and is not registered.

#include <bsoncompat/bson.h>

#include <google/protobuf/io/coded_stream.h>

#include <string>

namespace rqservice {

struct CClientInfo {
    int m_nClientID;
    std::string m_strUserName;

    CClientInfo();
    CClientInfo(const CClientInfo& source);
    CClientInfo(CClientInfo&& source) noexcept;
    CClientInfo& operator=(const CClientInfo& source);
    CClientInfo& operator=(CClientInfo&& source) noexcept;
    ~CClientInfo();

    // An int32 "m_nClientID", then a string "m_strUserName"; nothing else.
    void appendElements(bson::BSONObjBuilder& builder) const;
    // A member whose element is absent keeps its value; a name that is not a string is ignored.
    void bsonValueFromObj(bson::BSONObj object);

    // The two members in order as bare values: the id as a sign-extended varint, the name as
    // its length and bytes. A member that cannot be read keeps its value.
    int byteSize() const;
    void encode(google::protobuf::io::CodedOutputStream* out) const;
    void decode(google::protobuf::io::CodedInputStream* in);
};

}  // namespace rqservice
