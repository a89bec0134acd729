#pragma once
// Typed reads of the fields of what the login server sends: a field of another type than asked
// for counts as absent, and leaves the caller's value as it was.

#include <bsoncompat/bson.h>

#include <string>

namespace Dorn_SDK {

// What a number field held.
enum class NumberField {
    // Missing, or no number.
    Absent,
    // A double (cut toward zero), an int32 or an int64 that an int holds.
    Fits,
    // A NaN, an infinity, or a value outside the int range.
    OutOfRange,
};

// out takes the value only when it fits.
NumberField readNumberField(int& out, const bson::BSONObj& reply, const char* key);

// True, and out set, when the key holds a number that an int holds.
bool readIntField(int& out, const bson::BSONObj& reply, const char* key);
// True, and out set, when the key holds a string.
bool readStringField(std::string& out, const bson::BSONObj& reply, const char* key);

}  // namespace Dorn_SDK
