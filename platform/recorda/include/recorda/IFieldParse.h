#pragma once
// Base of the field parser objects: one object per field of a registered type, through
// whose slots the generic loops read, write, compare and copy that field of a record.

#include <bsoncompat/bson.h>

#include <google/protobuf/io/coded_stream.h>

namespace rqservice {

class IData;

class IFieldParse {
public:
    IFieldParse();

    virtual void parseElement(IData* record, const bson::BSONElement& element) = 0;
    virtual void appendElements(bson::BSONObjBuilder& builder, const IData* record) const = 0;
    virtual void appendElements_v2(bson::BSONObjBuilder& builder, const IData* record,
                                   const bool& forceAll) const = 0;
    virtual bool isEqual(const IData* a, const IData* b) const = 0;
    virtual void assign(IData* target, const IData* source) const = 0;
    virtual void encode(google::protobuf::io::CodedOutputStream* out, const IData* record) const = 0;
    virtual void decode(google::protobuf::io::CodedInputStream* in, IData* record) const = 0;
    virtual int protoByteSize(const IData* record) const = 0;
    virtual void setTagFlag(bool flag) = 0;
    virtual int makeTag() = 0;
    virtual int getTag() const = 0;
    virtual int getReserved() const = 0;

protected:
    // Parsers live as long as the process and are never deleted through this base.
    ~IFieldParse() = default;
};

}  // namespace rqservice
