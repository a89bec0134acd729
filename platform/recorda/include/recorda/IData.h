#pragma once
// Base of every record: the generic loops over a record's fields in every form, driven by the
// type's descriptor and its field parsers. See recorda/recorda.h for the forms' framing.

#include <bsoncompat/bson.h>

#include <google/protobuf/io/coded_stream.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace rqservice {

class FieldDes;
class StructDes;

class IData {
public:
    IData();
    IData(const IData&) = delete;
    IData& operator=(const IData&) = delete;

    virtual ~IData();
    virtual StructDes* getStructDes() const = 0;
    virtual boost::shared_ptr<IData> copy() const = 0;
    virtual bson::StringBuilder& toStream(bson::StringBuilder& out) const;
    virtual bson::StringBuilder& toLogStream(bson::StringBuilder& out) const;
    // The member-name form's fields without the type mark.
    virtual void appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const;
    // A whole member-name document, type mark first.
    virtual bson::BSONObj toBsonWithBson() const;
    virtual unsigned long long getHashKey(unsigned long long seed) const;
    // The member offset of a field of this record's type, -1 for an id it does not have.
    virtual int getOffset(int fieldId) const;
    // Field by field through the parsers; records of different classes are never equal.
    virtual bool isEqual(const IData* other) const;

    // Copies every field the source's type shares with this one, through the parsers.
    void assign(const IData* source);

    void appendElements(bson::BSONObjBuilder& builder) const;
    void appendElements_v2(bson::BSONObjBuilder& builder) const;
    void bsonValueFromObj(bson::BSONObj object);
    void bsonValueFromObj_v1(bson::BSONObjIterator& elements);
    void bsonValueFromObj_v2(bson::BSONObjIterator& elements);

    // The tagged envelope: length, type id, then one length-prefixed block per class level.
    void encode(google::protobuf::io::CodedOutputStream* out) const;
    int byteSize() const;
    // Reads what follows the type id. Short input, a tag no field of the level has, or a level
    // longer than what holds it stops the read and marks the stream (markReadFailed).
    void decode(google::protobuf::io::CodedInputStream* in);

    const std::map<int, FieldDes*>& getFieldDes() const;

    // Free text a caller may attach to a record; copies and assignment carry it.
    std::string m_strUserData;

private:
    int typeIdForMarks() const;
    int levelByteSize(std::size_t level) const;
    int bodyByteSize() const;
};

using IDataPtr = boost::shared_ptr<IData>;

}  // namespace rqservice
