#include "codecs/BsonValue.h"

#include <charconv>
#include <cstring>

namespace rqservice {

std::size_t bsonvalue::memberCount(const bson::BSONElement& array) {
    std::size_t count = 0;
    for (bson::BSONObjIterator it(array.embeddedObject()); it.more(); it.next()) {
        ++count;
    }
    return count;
}

bool bsonvalue::indexOf(const bson::BSONElement& member, std::size_t& index) {
    const char* name = member.fieldName();
    const std::size_t length = std::strlen(name);
    if (length == 0 || (length > 1 && name[0] == '0')) {
        return false;
    }
    const auto [end, error] = std::from_chars(name, name + length, index);
    return error == std::errc() && end == name + length;
}

void bsonValueFromElement(const bson::BSONElement& element, bool& value) {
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
    if (element.type() == mongo::Object || element.type() == mongo::Array) {
        value = element.embeddedObject().getOwned();
    }
}

void bsonValueFromElement(const bson::BSONElement& element, std::vector<std::string>& value) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::size_t count = bsonvalue::memberCount(element);
    value.resize(count);
    bsonvalue::forEachIndexedMember(element, count, [&](std::size_t index, const bson::BSONElement& member) {
        bsonValueFromElement(member, value[index]);
    });
}

void bsonValueFromElement(const bson::BSONElement& element, std::vector<IDataPtr>& value) {
    if (element.type() != mongo::Array) {
        return;
    }
    const std::size_t count = bsonvalue::memberCount(element);
    value.resize(count);
    bsonvalue::forEachIndexedMember(element, count, [&](std::size_t index, const bson::BSONElement& member) {
        // Obj() throws the library's assertion 10065 for a member that is not a document.
        value[index] = TypeManager::instance()->parse(member.Obj());
    });
}

}  // namespace rqservice
