/*
 * Walks a record's class levels and hands each field to its parser, so that writing, reading,
 * comparing and copying need no code per record type. Both BSON readers look fields up by the
 * element's key, while the tagged form depends on level order. encode first writes sizes computed
 * through protoByteSize, so a parser's size and its encoded bytes must agree exactly. decode
 * starts after the type id, which its caller has already consumed.
 */
#include "recorda/IData.h"

#include "Internal.h"
#include "recorda/recorda.h"

#include <google/protobuf/io/coded_stream.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace rqservice {

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

// The static map lets getFieldDes() return a reference that stays valid for a record without a
// descriptor.
const std::map<int, FieldDes*>& noFields() {
    static const std::map<int, FieldDes*> empty;
    return empty;
}

bool isTypeMark(const char* name) {
    return std::strcmp(name, recorda::typeMarkByMemberName) == 0 ||
           std::strcmp(name, recorda::typeMarkByIndexKey) == 0;
}

// An index key is the canonical decimal text of ordinal - 1: digits only, no leading zero.
bool parseIndexKey(const char* name, std::size_t& position) {
    // Two digits suffice because an ordinal is a remainder of 100. "0" and "41" pass, "07" and
    // "123" are refused.
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > 2 || (length > 1 && name[0] == '0')) {
        return false;
    }
    // from_chars stops at the first character that is not a digit: "4x" yields 4 but leaves end
    // short of the text, so the key is refused.
    const auto [end, error] = std::from_chars(name, name + length, position);
    return error == std::errc() && end == name + length;
}

int varintSize(std::uint32_t value) { return static_cast<int>(CodedOutputStream::VarintSize32(value)); }

}  // namespace

IData::IData() = default;

IData::~IData() = default;

bson::StringBuilder& IData::toStream(bson::StringBuilder& out) const { return out; }

bson::StringBuilder& IData::toLogStream(bson::StringBuilder& out) const { return out; }

void IData::appendElementsWithNoTypeIdWithBson(bson::BSONObjBuilder& builder) const {
    if (const StructDes* desc = getStructDes()) {
        for (const StructDes::Level& level : desc->levels()) {
            for (const FieldDes* field : level.fields) {
                field->parser()->appendElements(builder, this);
            }
        }
    }
}

bson::BSONObj IData::toBsonWithBson() const {
    bson::BSONObjBuilder builder;
    appendElements(builder);
    return builder.obj();
}

unsigned long long IData::getHashKey(unsigned long long seed) const { return seed; }

int IData::getOffset(int fieldId) const {
    const auto& fields = getFieldDes();
    const auto found = fields.find(fieldId);
    // A null entry in the map counts as a missing field and also gives -1.
    return found == fields.end() || !found->second ? -1 : found->second->memberOffset();
}

bool IData::isEqual(const IData* other) const {
    // The dynamic types must match before a parser sees the pair, since it reads both records as
    // its own class. m_strUserData takes no part in the comparison.
    if (!other || typeid(*this) != typeid(*other)) {
        return false;
    }
    const StructDes* desc = getStructDes();
    if (!desc) {
        return true;
    }
    for (const StructDes::Level& level : desc->levels()) {
        for (const FieldDes* field : level.fields) {
            if (!field->parser()->isEqual(this, other)) {
                return false;
            }
        }
    }
    return true;
}

void IData::assign(const IData* source) {
    // A null source leaves the record unchanged.
    if (!source || source == this) {
        return;
    }
    // Copied before the descriptors are looked at, so the text carries over even when no field can
    // be copied.
    m_strUserData = source->m_strUserData;
    const StructDes* desc = getStructDes();
    const StructDes* sourceDesc = source->getStructDes();
    if (!desc || !sourceDesc) {
        return;
    }
    // A parser may only touch records of its own class or one derived from it: copy the
    // fields whose descriptor both types share (all of them when the types are the same).
    const auto& sourceFields = sourceDesc->fields();
    for (const StructDes::Level& level : desc->levels()) {
        for (const FieldDes* field : level.fields) {
            if (desc != sourceDesc) {
                const auto shared = sourceFields.find(field->fieldId());
                // An equal id is not enough: both types must hold the same FieldDes object, or the
                // parser could be given a record of an unrelated class.
                if (shared == sourceFields.end() || shared->second != field) {
                    continue;
                }
            }
            field->parser()->assign(this, source);
        }
    }
}

int IData::typeIdForMarks() const {
    const StructDes* desc = getStructDes();
    return desc ? desc->typeId() : 0;
}

void IData::appendElements(bson::BSONObjBuilder& builder) const {
    builder.append(recorda::typeMarkByMemberName, typeIdForMarks());
    // The call is virtual, so a class that overrides the field part still gets its type mark
    // written first.
    appendElementsWithNoTypeIdWithBson(builder);
}

void IData::appendElements_v2(bson::BSONObjBuilder& builder) const {
    builder.append(recorda::typeMarkByIndexKey, typeIdForMarks());
    const StructDes* desc = getStructDes();
    if (!desc) {
        return;
    }
    const bool forceAll = false;
    bool first = true;
    for (const StructDes::Level& level : desc->levels()) {
        // The first level goes unmarked because the reader starts there. With levels 10 and 12 the
        // order is type mark, fields of 10, "$level" with 12, fields of 12.
        if (!first) {
            builder.append(recorda::levelMark, level.typeId);
        }
        first = false;
        for (const FieldDes* field : level.fields) {
            field->parser()->appendElements_v2(builder, this, forceAll);
        }
    }
}

void IData::bsonValueFromObj(bson::BSONObj object) {
    bool byIndexKey = false;
    // The mark may stand anywhere, so the elements are scanned until the first mark of either
    // kind, which decides the form.
    for (bson::BSONObjIterator it(object); it.more();) {
        const bson::BSONElement element = it.next();
        if (std::strcmp(element.fieldName(), recorda::typeMarkByIndexKey) == 0) {
            byIndexKey = true;
            break;
        }
        if (std::strcmp(element.fieldName(), recorda::typeMarkByMemberName) == 0) {
            break;
        }
    }
    // A fresh iterator is needed because the scan has moved past elements that may be fields.
    bson::BSONObjIterator elements(object);
    if (byIndexKey) {
        bsonValueFromObj_v2(elements);
    } else {
        bsonValueFromObj_v1(elements);
    }
}

void IData::bsonValueFromObj_v1(bson::BSONObjIterator& elements) {
    const StructDes* desc = getStructDes();
    while (elements.more()) {
        const bson::BSONElement element = elements.next();
        // Without a descriptor the loop still consumes the elements, leaving the caller's iterator
        // at its end.
        if (!desc || isTypeMark(element.fieldName())) {
            continue;
        }
        if (FieldDes* field = desc->fieldByMemberName(element.fieldName())) {
            field->parser()->parseElement(this, element);
        }
    }
}

void IData::bsonValueFromObj_v2(bson::BSONObjIterator& elements) {
    const StructDes* desc = getStructDes();
    // Elements ahead of a level mark belong to the first level, so reading starts there.
    const StructDes::Level* level = desc && !desc->levels().empty() ? &desc->levels().front() : nullptr;
    while (elements.more()) {
        const bson::BSONElement element = elements.next();
        const char* name = element.fieldName();
        if (!desc || isTypeMark(name)) {
            continue;
        }
        if (std::strcmp(name, recorda::levelMark) == 0) {
            // Cleared first, so that a mark that is not a number or matches no level causes the
            // following elements to be skipped until a known mark arrives.
            level = nullptr;
            for (const StructDes::Level& candidate : desc->levels()) {
                if (element.isNumber() && candidate.typeId == bson::numberInt(element)) {
                    level = &candidate;
                }
            }
            continue;
        }
        std::size_t position = 0;
        // Key "2" is position 2, the field with ordinal 3. The bounds check and the null check
        // below drop keys for ordinals the level does not have.
        if (level && parseIndexKey(name, position) && position < level->byIndexKey.size()) {
            if (FieldDes* field = level->byIndexKey[position]) {
                field->parser()->parseElement(this, element);
            }
        }
    }
}

// Needs a descriptor and a valid level index; the callers check both.
int IData::levelByteSize(std::size_t level) const {
    int size = 0;
    for (const FieldDes* field : getStructDes()->levels()[level].fields) {
        size += field->parser()->protoByteSize(this);
    }
    return size;
}

// Counts everything after the length prefix. Type id 300 takes 2 bytes and a single level with 5
// bytes of fields takes 1 + 5, so the body is 8 and byteSize() gives 9.
int IData::bodyByteSize() const {
    int body = varintSize(static_cast<std::uint32_t>(typeIdForMarks()));
    if (const StructDes* desc = getStructDes()) {
        for (std::size_t level = 0; level < desc->levels().size(); ++level) {
            const int size = levelByteSize(level);
            body += varintSize(static_cast<std::uint32_t>(size)) + size;
        }
    }
    return body;
}

int IData::byteSize() const {
    const int body = bodyByteSize();
    return varintSize(static_cast<std::uint32_t>(body)) + body;
}

void IData::encode(CodedOutputStream* out) const {
    out->WriteVarint32(static_cast<std::uint32_t>(bodyByteSize()));
    out->WriteVarint32(static_cast<std::uint32_t>(typeIdForMarks()));
    const StructDes* desc = getStructDes();
    if (!desc) {
        return;
    }
    for (std::size_t level = 0; level < desc->levels().size(); ++level) {
        // A level with no bytes to write still gets its zero length, because decode reads one
        // length for every level.
        out->WriteVarint32(static_cast<std::uint32_t>(levelByteSize(level)));
        for (const FieldDes* field : desc->levels()[level].fields) {
            field->parser()->encode(out, this);
        }
    }
}

void IData::decode(CodedInputStream* in) {
    const ReadScope scope(in);
    // Counts this record for as long as it is being decoded, and the count drops again on every
    // return path.
    recorda::NestingGuard nesting;
    if (nesting.tooDeep()) {
        markReadFailed(in);
        return;
    }
    const StructDes* desc = getStructDes();
    if (!desc) {
        return;
    }
    for (const StructDes::Level& level : desc->levels()) {
        std::uint32_t length = 0;
        // BytesUntilLimit() is negative when no limit is set, so only then is the comparison with
        // it left out. The INT32_MAX check keeps the cast for PushLimit from turning negative.
        if (!in->ReadVarint32(&length) || length > static_cast<std::uint32_t>(INT32_MAX) ||
            (in->BytesUntilLimit() >= 0 && length > static_cast<std::uint32_t>(in->BytesUntilLimit()))) {
            markReadFailed(in);
            return;
        }
        const CodedInputStream::Limit limit = in->PushLimit(static_cast<int>(length));
        // Parsers return nothing, so the stream's flag is the only way to see that one failed, and
        // it is tested before each tag.
        while (!readFailed(in) && in->BytesUntilLimit() > 0) {
            const std::uint32_t tag = in->ReadTag();
            // Only this level's fields are searched, so a tag belonging to another level counts as
            // unknown here.
            const auto field = std::find_if(level.fields.begin(), level.fields.end(), [tag](const FieldDes* field) {
                return static_cast<std::uint32_t>(field->parser()->getTag()) == tag;
            });
            if (field == level.fields.end()) {
                markReadFailed(in);
            } else {
                (*field)->parser()->decode(in, this);
            }
        }
        // Must be worked out before PopLimit, which brings back the outer limit and with it a
        // different count of remaining bytes.
        const bool complete = !readFailed(in) && in->BytesUntilLimit() == 0;
        in->PopLimit(limit);
        if (!complete) {
            // Fields read up to this point keep their new values, so callers must check the flag
            // before using the record.
            markReadFailed(in);
            return;
        }
    }
}

const std::map<int, FieldDes*>& IData::getFieldDes() const {
    const StructDes* desc = getStructDes();
    return desc ? desc->fields() : noFields();
}

}  // namespace rqservice
