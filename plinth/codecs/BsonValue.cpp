/*
 * Reads BSON elements back into field values, converting or ignoring an element according to its
 * type. The vector readers first pass the element to bsonvalue::arrayMembers, which puts the
 * members at their index positions whatever order they are stored in, and then fill the value
 * position by position. Records inside an IDataPtr vector are built by TypeManager, and documents
 * are copied only within the nesting limit. No state is kept between calls.
 */
#include "codecs/BsonValue.h"

#include <bsoncompat/peer.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace rqservice {

namespace {

// An array index is the canonical decimal text of a number: digits only, no leading zero.
bool indexOf(const bson::BSONElement& member, std::size_t& index) {
    const char* name = member.fieldName();
    const std::size_t length = std::strlen(name);
    if (length == 0 || (length > 1 && name[0] == '0')) {
        return false;
    }
    // The whole name must be used up: "12a" stops at the a and is refused, as is a number too
    // large for std::size_t.
    const auto [end, error] = std::from_chars(name, name + length, index);
    return error == std::errc() && end == name + length;
}

}  // namespace

std::vector<bson::BSONElement> bsonvalue::arrayMembers(const bson::BSONElement& array) {
    const bson::BSONObj members = array.embeddedObject();
    std::size_t decimal = 0;
    std::size_t highest = 0;
    for (bson::BSONObjIterator it(members); it.more();) {
        std::size_t index = 0;
        if (indexOf(it.next(), index)) {
            ++decimal;
            highest = std::max(highest, index);
        }
    }
    // Comparing before adding one keeps highest + 1 from overflowing. Keys "0", "1" and "5" give
    // decimal 3 and highest 5, so three slots: "5" is dropped and slot 2 stays empty. Two "0" keys
    // give one slot, and an empty array none.
    const std::size_t count = highest >= decimal ? decimal : highest + 1;
    std::vector<bson::BSONElement> byIndex(count);
    for (bson::BSONObjIterator it(members); it.more();) {
        const bson::BSONElement member = it.next();
        std::size_t index = 0;
        if (indexOf(member, index) && index < count) {
            byIndex[index] = member;
        }
    }
    return byIndex;
}

bool nestsTooDeep(const bson::BSONObj& document) {
    return bson::nestingDepth(document, maxDocumentNesting) > maxDocumentNesting;
}

void bsonValueFromElement(const bson::BSONElement& element, bool& value) {
    // The type test makes every non-bool false, the number 1 included.
    value = element.type() == mongo::Bool && element.boolean();
}

void bsonValueFromElement(const bson::BSONElement& element, int& value) { value = bson::numberInt(element); }

void bsonValueFromElement(const bson::BSONElement& element, long long& value) {
    value = bson::numberLong(element);
}

void bsonValueFromElement(const bson::BSONElement& element, double& value) {
    value = bson::numberDouble(element);
}

void bsonValueFromElement(const bson::BSONElement& element, std::string& value) {
    if (element.type() == mongo::String) {
        value = bson::stringValue(element);
    }
}

void bsonValueFromElement(const bson::BSONElement& element, bson::bo& value) {
    if (element.type() != mongo::Object && element.type() != mongo::Array) {
        return;
    }
    const bson::BSONObj document = element.embeddedObject();
    // A document nested too deep is skipped without an error, and value keeps what it held.
    if (!nestsTooDeep(document)) {
        value = document.copy();
    }
}

void bsonValueFromElement(const bson::BSONElement& element, std::vector<std::string>& value) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::vector<bson::BSONElement> members = bsonvalue::arrayMembers(element);
    // Entries already there survive where a member is not a string: ["a", 7] read into {"x", "y"}
    // gives {"a", "y"}.
    value.resize(members.size());
    for (std::size_t index = 0; index < members.size(); ++index) {
        bsonValueFromElement(members[index], value[index]);
    }
}

void bsonValueFromElement(const bson::BSONElement& element, std::vector<IDataPtr>& value) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::vector<bson::BSONElement> members = bsonvalue::arrayMembers(element);
    value.resize(members.size());
    for (std::size_t index = 0; index < members.size(); ++index) {
        // Obj() throws the library's assertion 10065 for a member that is not a document or
        // an array, a missing one included.
        value[index] = TypeManager::instance()->parse(members[index].Obj());
    }
}

}  // namespace rqservice
