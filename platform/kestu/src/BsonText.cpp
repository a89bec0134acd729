#include "kestu/BsonText.h"

#include <bsoncompat/peer.h>

namespace kestu {

bson::BSONObj bsonNull() {
    return bson::BSONObj();
}

std::string bsonToString(const bson::BSONObj& object) {
    constexpr int deepest = bson::BSONObj::maxToStringRecursionDepth;
    if (bson::nestingDepth(object, deepest) > deepest) {
        return "{ document nested deeper than " + std::to_string(deepest) + " levels }";
    }
    return object.toString();
}

}  // namespace kestu
