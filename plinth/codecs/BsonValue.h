#pragma once
// Field values in BSON: the writers of the member-name form (appendBsonValue) and of the
// index-key form (appendBsonValue_v2), which differ only in the form of nested records,
// and the readers (bsonValueFromElement), which take both back.

#include <recorda/recorda.h>

#include <bsoncompat/bson.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <concepts>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace rqservice {

template <class R>
concept Record = std::derived_from<R, IData>;

template <class E>
concept Enum = std::is_enum_v<E>;

enum class BsonForm { ByMemberName, ByIndexKey };

namespace bsonvalue {

template <BsonForm Form>
void appendRecord(bson::BSONObjBuilder& document, const IData& record) {
    if constexpr (Form == BsonForm::ByMemberName) {
        record.appendElements(document);
    } else {
        record.appendElements_v2(document);
    }
}

inline void appendStrings(bson::BSONArrayBuilder array, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        array.append(value);
    }
    array.done();
}

// The members of an array element in index order: member i is the one keyed by the decimal
// text of i (the last one, should two share the key), an index no member has holds the
// end-of-object element, and a key that is not decimal counts for nothing. There are as many
// as the highest index plus one, but never more than the members with a decimal key, so
// that a large key cannot make a reader allocate: members at or beyond that count are left out.
std::vector<bson::BSONElement> arrayMembers(const bson::BSONElement& array);

}  // namespace bsonvalue

// A bo field takes no document nested deeper than this: the library compares and prints
// documents recursively, one stack frame per level.
inline constexpr int maxDocumentNesting = 100;
bool nestsTooDeep(const bson::BSONObj& document);

// Writers. Scalars and BSON documents are written the same in both forms.

// A bool by its byte, which may hold any value: every non-zero byte writes true.
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const bool& value) {
    unsigned char byte = 0;
    std::memcpy(&byte, &value, sizeof byte);
    builder.appendBool(key, byte != 0);
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, int value) {
    builder.append(key, value);
}
template <BsonForm Form, Enum E>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, E value) {
    builder.append(key, static_cast<int>(value));
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, long long value) {
    builder.append(key, value);
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, double value) {
    builder.append(key, value);
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const std::string& value) {
    builder.append(key, value.c_str(), static_cast<int>(value.size() + 1));
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const bson::bo& value) {
    builder.append(key, value);
}
template <BsonForm Form>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const std::vector<std::string>& value) {
    bsonvalue::appendStrings(bson::BSONArrayBuilder(builder.subarrayStart(key)), value);
}
template <BsonForm Form, class V>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const std::map<std::string, V>& value) {
    bson::BSONArrayBuilder array(builder.subarrayStart(key));
    for (const auto& [entryKey, entryValue] : value) {
        array.append(entryKey);
        if constexpr (std::is_same_v<V, std::vector<std::string>>) {
            bsonvalue::appendStrings(bson::BSONArrayBuilder(array.subarrayStart()), entryValue);
        } else {
            array.append(entryValue);
        }
    }
    array.done();
}
// A record held by value, or by a pointer that is set (a null pointer writes nothing).
template <BsonForm Form, Record R>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const R& record) {
    bson::BSONObjBuilder document(builder.subobjStart(key));
    bsonvalue::appendRecord<Form>(document, record);
    document.done();
}
template <BsonForm Form, Record R>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const boost::shared_ptr<R>& record) {
    if (record) {
        appendValue<Form>(builder, key, *record);
    }
}
// Vectors of records: null entries of a typed pointer vector are left out and use no index;
// null entries of an IDataPtr vector are empty documents at their index.
template <BsonForm Form, class Element>
void appendValue(bson::BSONObjBuilder& builder, bson::StringData key, const std::vector<Element>& records) {
    bson::BSONArrayBuilder array(builder.subarrayStart(key));
    for (const Element& element : records) {
        if constexpr (Record<Element>) {
            bson::BSONObjBuilder document(array.subobjStart());
            bsonvalue::appendRecord<Form>(document, element);
            document.done();
        } else if constexpr (std::is_same_v<Element, IDataPtr>) {
            bson::BSONObjBuilder document(array.subobjStart());
            if (element) {
                bsonvalue::appendRecord<Form>(document, *element);
            }
            document.done();
        } else if (element) {
            bson::BSONObjBuilder document(array.subobjStart());
            bsonvalue::appendRecord<Form>(document, *element);
            document.done();
        }
    }
    array.done();
}

template <class V>
void appendBsonValue(bson::BSONObjBuilder& builder, bson::StringData key, const V& value) {
    appendValue<BsonForm::ByMemberName>(builder, key, value);
}

template <class V>
void appendBsonValue_v2(bson::BSONObjBuilder& builder, bson::StringData key, const V& value) {
    appendValue<BsonForm::ByIndexKey>(builder, key, value);
}

// Readers. An element of a type a reader does not take leaves the value as it was, except
// for the numbers and bools, which convert, and record pointers, which become a new record.
void bsonValueFromElement(const bson::BSONElement& element, bool& value);
void bsonValueFromElement(const bson::BSONElement& element, int& value);
void bsonValueFromElement(const bson::BSONElement& element, long long& value);
void bsonValueFromElement(const bson::BSONElement& element, double& value);
void bsonValueFromElement(const bson::BSONElement& element, std::string& value);
void bsonValueFromElement(const bson::BSONElement& element, bson::bo& value);
void bsonValueFromElement(const bson::BSONElement& element, std::vector<std::string>& value);
void bsonValueFromElement(const bson::BSONElement& element, std::vector<IDataPtr>& value);

template <Enum E>
void bsonValueFromElement(const bson::BSONElement& element, E& value) {
    value = static_cast<E>(bson::numberInt(element));
}

// Maps come as a flat array key, value, key, value ...; a held key keeps its value.
template <class V>
void bsonValueFromElement(const bson::BSONElement& element, std::map<std::string, V>& value) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::vector<bson::BSONElement> members = bsonvalue::arrayMembers(element);
    std::string key;
    for (std::size_t position = 0; position < members.size(); ++position) {
        const bson::BSONElement& member = members[position];
        if (position % 2 == 0) {
            if (member.type() == mongo::String) {
                key = bson::stringValue(member);
            }
            continue;
        }
        V entry{};
        bsonValueFromElement(member, entry);
        value.emplace(key, std::move(entry));
    }
}

template <Record R>
void bsonValueFromElement(const bson::BSONElement& element, R& record) {
    if (element.type() == mongo::Object) {
        record.bsonValueFromObj(element.embeddedObject());
    }
}

template <Record R>
void bsonValueFromElement(const bson::BSONElement& element, boost::shared_ptr<R>& record) {
    record = boost::make_shared<R>();
    bsonValueFromElement(element, *record);
}

// Vectors of records by value (filled in place) or by typed pointer (a new record at every
// position, filled from a document).
template <class Element>
void bsonValueFromElement(const bson::BSONElement& element, std::vector<Element>& records) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::vector<bson::BSONElement> members = bsonvalue::arrayMembers(element);
    records.resize(members.size());
    for (std::size_t index = 0; index < members.size(); ++index) {
        bsonValueFromElement(members[index], records[index]);
    }
}

}  // namespace rqservice
