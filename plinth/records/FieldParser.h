/*
 * Gives one record member its BSON, tagged binary, comparison and copy operations, chosen at
 * compile time from a member pointer. Callers pass plain IData pointers, which are cast back to
 * the record class. Writing tagged data needs makeTag first, since the tag is 0 until then. A
 * value equal to the default instance's is left out of the tagged form and, unless forced, of the
 * BSON with index keys.
 */
#pragma once
// The field parser of every kind of field: one template serves all, the kind being the
// member's type. A parser class per field is one line over it, for example
//   struct CStockInfo_m_strCode final
//       : FieldParser<"m_strCode", &CStockInfo::m_strCode, 3, &CStockInfo::CStockInfo_static> {};

#include "codecs/BinaryValue.h"
#include "codecs/BsonValue.h"
#include "records/FieldValues.h"

#include <recorda/recorda.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace rqservice {

// A member name usable as a template argument.
template <std::size_t N>
struct MemberName {
    // N counts the closing NUL, which is copied so that c_str works: "m_strCode" gives N = 10 and
    // size() 9.
    constexpr MemberName(const char (&text)[N]) { std::copy_n(text, N, value); }
    constexpr const char* c_str() const { return value; }
    constexpr std::size_t size() const { return N - 1; }
    char value[N];
};

// Left undefined, so a template argument that is not a member pointer fails to compile.
template <class>
struct MemberTraits;
template <class R, class V>
struct MemberTraits<V R::*> {
    using Record = R;
    using Value = V;
};

// Wire type of the tagged form: 0 varint, 1 64-bit, 2 length-delimited.
template <class V>
constexpr int wireTypeOf() {
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, long long> ||
                  std::is_enum_v<V>) {
        return 0;
    } else if constexpr (std::is_same_v<V, double>) {
        return 1;
    } else {
        return 2;
    }
}

template <MemberName Name, auto Member, int Ordinal, auto DefaultInstance>
class FieldParser : public IFieldParse {
public:
    using Record = typename MemberTraits<decltype(Member)>::Record;
    using Value = typename MemberTraits<decltype(Member)>::Value;
    static constexpr int wireType = wireTypeOf<Value>();

    // Ordinals count from 1 and index keys from 0: ordinal 3 gives the key "2".
    FieldParser() : m_indexKey(fmt::format("{0}", Ordinal - 1)), m_tagFlag(true) {}

    void parseElement(IData* record, const bson::BSONElement& element) override {
        // An end-of-object element stands for a missing field, so the member keeps its value.
        if (!element.eoo()) {
            bsonValueFromElement(element, field(record));
        }
    }

    void appendElements(bson::BSONObjBuilder& builder, const IData* record) const override {
        appendBsonValue(builder, bson::StringData(Name.c_str(), Name.size()), field(record));
    }

    void appendElements_v2(bson::BSONObjBuilder& builder, const IData* record, const bool& forceAll) const override {
        const bool force = forceAll;
        if (force || !holdsDefault(record)) {
            appendBsonValue_v2(builder, m_indexKey, field(record));
        }
    }

    // A container with contents is unequal even to itself, so a filled one never counts as default
    // and encode writes it.
    bool isEqual(const IData* a, const IData* b) const override { return valueEqual(field(a), field(b)); }

    void assign(IData* target, const IData* source) const override { assignValue(field(target), field(source)); }

    void encode(CodedOutputStream* out, const IData* record) const override {
        if (!holdsDefault(record)) {
            out->WriteVarint32SignExtended(m_tag);
            encodeValue(out, field(record));
        }
    }

    // Reads the value alone; the tag must already have been consumed from the stream.
    void decode(CodedInputStream* in, IData* record) const override {
        const ReadScope scope(in);
        decodeValue(in, field(record));
    }

    int protoByteSize(const IData* record) const override {
        // Must apply the same test as encode, or the size would differ from the bytes written.
        return holdsDefault(record) ? 0 : varintSizeSigned(m_tag) + valueByteSize(field(record));
    }

    // Takes effect at the next makeTag; a tag already made stays as it is.
    void setTagFlag(bool flag) override { m_tagFlag = flag; }

    int makeTag() override {
        // For a string with ordinal 3, 2 + 64 = 66 gives 66 * 8 + 2 = 530; with the flag off, 2 +
        // 2 = 4 gives 4 * 8 + 2 = 34.
        const int number = std::atoi(m_indexKey.c_str()) + (m_tagFlag ? 64 : 2);
        m_tag = number * 8 + wireType;
        return m_tag;
    }

    int getTag() const override { return m_tag; }

    int getReserved() const override { return 0; }

private:
    // The cast is unchecked: the record must be non-null and of class Record or one derived from
    // it.
    static Value& field(IData* record) { return static_cast<Record*>(record)->*Member; }
    static const Value& field(const IData* record) { return static_cast<const Record*>(record)->*Member; }

    // Without a default instance (the type is not registered yet) every value counts as set.
    bool holdsDefault(const IData* record) const {
        const Record* defaults = *DefaultInstance;
        return defaults && isEqual(record, defaults);
    }

    std::string m_indexKey;
    bool m_tagFlag;
    int m_tag = 0;
};

}  // namespace rqservice
