#pragma once
// BSON helpers of the vendor utilities.

#include <bsoncompat/bson.h>

#include <string>

namespace kestu {

// The empty document, passed where a call takes no parameters.
bson::BSONObj bsonNull();

// The library's text form of the document. A document nested deeper than the library prints
// gives a short note instead: its printer recurses once per level.
std::string bsonToString(const bson::BSONObj& object);

}  // namespace kestu
