#pragma once
// Field values in the binary forms: encodeValue writes a value, valueByteSize gives the
// bytes it writes, decodeValue reads it back. Readers never read past what the input holds
// and record a failed read in the stream's failure flag (recorda/Envelope.h).

#include "codecs/BsonValue.h"

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace rqservice {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

// Varint sizes: a negative 32-bit value is written sign-extended and takes 10 bytes.
int varintSizeSigned(int value);
int varintSizeUnsigned(std::uint32_t value);

void encodeValue(CodedOutputStream* out, bool value);
void encodeValue(CodedOutputStream* out, int value);
void encodeValue(CodedOutputStream* out, long long value);
void encodeValue(CodedOutputStream* out, double value);
void encodeValue(CodedOutputStream* out, const std::string& value);
void encodeValue(CodedOutputStream* out, const bson::bo& value);
// A record of any type is its tagged envelope; a null one the envelope of no type.
void encodeValue(CodedOutputStream* out, const IDataPtr& value);

int valueByteSize(bool value);
int valueByteSize(int value);
int valueByteSize(long long value);
int valueByteSize(double value);
int valueByteSize(const std::string& value);
int valueByteSize(const bson::bo& value);
int valueByteSize(const IDataPtr& value);

void decodeValue(CodedInputStream* in, bool& value);
void decodeValue(CodedInputStream* in, int& value);
void decodeValue(CodedInputStream* in, long long& value);
void decodeValue(CodedInputStream* in, double& value);
void decodeValue(CodedInputStream* in, std::string& value);
void decodeValue(CodedInputStream* in, bson::bo& value);
void decodeValue(CodedInputStream* in, IDataPtr& value);

// The element count of a container; false (and the stream marked) when it cannot be read.
bool decodeCount(CodedInputStream* in, std::uint32_t& count);

template <Enum E>
void encodeValue(CodedOutputStream* out, E value) {
    encodeValue(out, static_cast<int>(value));
}
template <Enum E>
int valueByteSize(E value) {
    return valueByteSize(static_cast<int>(value));
}
template <Enum E>
void decodeValue(CodedInputStream* in, E& value) {
    int read = static_cast<int>(value);
    decodeValue(in, read);
    value = static_cast<E>(read);
}

// A record held by value or by pointer is its positional form; a null pointer is written
// as a default record, so that the reader, which always reads a record there, stays in step.
template <Record R>
const R& defaultRecord() {
    static const R record;
    return record;
}
template <Record R>
void encodeValue(CodedOutputStream* out, const R& record) {
    record.encode(out);
}
template <Record R>
int valueByteSize(const R& record) {
    return record.byteSize();
}
template <Record R>
void decodeValue(CodedInputStream* in, R& record) {
    record.decode(in);
}
template <Record R>
void encodeValue(CodedOutputStream* out, const boost::shared_ptr<R>& record) {
    encodeValue(out, record ? *record : defaultRecord<R>());
}
template <Record R>
int valueByteSize(const boost::shared_ptr<R>& record) {
    return valueByteSize(record ? *record : defaultRecord<R>());
}
template <Record R>
void decodeValue(CodedInputStream* in, boost::shared_ptr<R>& record) {
    if (!record) {
        record = boost::make_shared<R>();
    }
    decodeValue(in, *record);
}

// Vectors: the count, then each element; null entries of a typed pointer vector are left
// out of the count, null entries of an IDataPtr vector kept. The count is bounded by the
// bytes actually there, whether or not the stream has a limit: elements are added one at a
// time as they are read, each taking at least one byte, and reading stops at the first
// failure.
template <class Element>
bool isWritten(const Element&) {
    return true;
}
template <Record R>
    requires(!std::is_same_v<R, IData>)
bool isWritten(const boost::shared_ptr<R>& element) {
    return static_cast<bool>(element);
}

template <class Element>
void encodeValue(CodedOutputStream* out, const std::vector<Element>& values) {
    std::uint32_t count = 0;
    for (const Element& element : values) {
        count += isWritten(element) ? 1 : 0;
    }
    out->WriteVarint32(count);
    for (const Element& element : values) {
        if (isWritten(element)) {
            encodeValue(out, element);
        }
    }
}
template <class Element>
int valueByteSize(const std::vector<Element>& values) {
    int count = 0;
    int size = 0;
    for (const Element& element : values) {
        if (isWritten(element)) {
            ++count;
            size += valueByteSize(element);
        }
    }
    return varintSizeSigned(count) + size;
}
template <class Element>
void decodeValue(CodedInputStream* in, std::vector<Element>& values) {
    std::uint32_t count = 0;
    if (!decodeCount(in, count)) {
        return;
    }
    if (values.size() > count) {
        values.resize(count);
    }
    for (std::uint32_t index = 0; index < count && !readFailed(in); ++index) {
        if (index == values.size()) {
            values.emplace_back();
        }
        decodeValue(in, values[index]);
    }
}

// Maps: the count, then each entry in key order; a held key keeps its value.
template <class V>
void encodeValue(CodedOutputStream* out, const std::map<std::string, V>& values) {
    out->WriteVarint32(static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        encodeValue(out, key);
        encodeValue(out, value);
    }
}
template <class V>
int valueByteSize(const std::map<std::string, V>& values) {
    int size = varintSizeSigned(static_cast<int>(values.size()));
    for (const auto& [key, value] : values) {
        size += valueByteSize(key) + valueByteSize(value);
    }
    return size;
}
template <class V>
void decodeValue(CodedInputStream* in, std::map<std::string, V>& values) {
    std::uint32_t count = 0;
    if (!decodeCount(in, count)) {
        return;
    }
    std::string key;
    V value{};
    for (std::uint32_t index = 0; index < count && !readFailed(in); ++index) {
        decodeValue(in, key);
        decodeValue(in, value);
        if (!readFailed(in)) {
            values.emplace(key, value);
        }
    }
}

}  // namespace rqservice
