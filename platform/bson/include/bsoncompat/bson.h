#pragma once
// The legacy BSON library under the names the record code uses, plus the few reads
// whose library form is either undefined for some inputs or keeps bytes we must cut.

#include <mongo/bson/bson.h>
#include <mongo/db/json.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace bson {

using mongo::BSONArrayBuilder;
using mongo::BSONElement;
using mongo::BSONObj;
using mongo::BSONObjBuilder;
using mongo::BSONObjIterator;
using mongo::BSONType;
using mongo::BufBuilder;
using mongo::StringBuilder;
using mongo::StringData;
using mongo::fromjson;
using mongo::validateBSON;

using bo = mongo::BSONObj;
using bob = mongo::BSONObjBuilder;
using be = mongo::BSONElement;
using assertion = mongo::AssertionException;

// Double to integer the way the x86 truncating conversion does it, without the undefined
// cast: NaN and values outside the range give the type's smallest value.
template <typename Integer>
Integer truncateDouble(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    // -lowest is 2^31 or 2^63, the first value above the range; it is exact as a double.
    if (std::isnan(value) || value >= -lowest || value < lowest) {
        return std::numeric_limits<Integer>::min();
    }
    return static_cast<Integer>(value);
}

// numberInt(): a double truncated toward zero, an int64 cut to its low 32 bits, 0 for a non-number.
inline int numberInt(const BSONElement& element) {
    switch (element.type()) {
    case mongo::NumberDouble:
        return truncateDouble<int>(element._numberDouble());
    case mongo::NumberInt:
        return element._numberInt();
    case mongo::NumberLong:
        return static_cast<int>(static_cast<std::uint32_t>(element._numberLong()));
    default:
        return 0;
    }
}

// numberLong(): a double truncated toward zero, an int32 sign-extended, 0 for a non-number.
inline long long numberLong(const BSONElement& element) {
    switch (element.type()) {
    case mongo::NumberDouble:
        return truncateDouble<long long>(element._numberDouble());
    case mongo::NumberInt:
        return element._numberInt();
    case mongo::NumberLong:
        return element._numberLong();
    default:
        return 0;
    }
}

// numberDouble(): integers converted, 0.0 for a non-number.
inline double numberDouble(const BSONElement& element) {
    return element.numberDouble();
}

// The text of a string element up to its first NUL byte (the library keeps every byte).
inline std::string stringValue(const BSONElement& element) {
    const char* text = element.valuestr();
    const std::size_t stored = static_cast<std::size_t>(element.valuestrsize() - 1);
    return std::string(text, strnlen(text, stored));
}

}  // namespace bson
