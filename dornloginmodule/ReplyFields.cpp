/*
 * Reads numbers and strings out of BSON replies by checking the stored type before the value is
 * touched. A missing key yields an element of the end type, so it takes the same path as a wrong
 * type. readIntField folds Absent and OutOfRange into false; callers that must tell them apart use
 * readNumberField.
 */
#include "dornloginmodule/ReplyFields.h"

#include <cmath>
#include <limits>

namespace Dorn_SDK {

namespace {

template <typename Number>
bool fitsInt(Number value) {
    // Both int limits are exact as long long and as double, so 2147483647 passes and 2147483648
    // does not.
    return value >= static_cast<Number>(std::numeric_limits<int>::min()) &&
           value <= static_cast<Number>(std::numeric_limits<int>::max());
}

}  // namespace

NumberField readNumberField(int& out, const bson::BSONObj& reply, const char* key) {
    const bson::BSONElement field = reply.getField(key);
    switch (field.type()) {
    case mongo::NumberInt:
        out = field._numberInt();
        return NumberField::Fits;
    case mongo::NumberLong: {
        const long long value = field._numberLong();
        if (!fitsInt(value)) {
            return NumberField::OutOfRange;
        }
        out = static_cast<int>(value);
        return NumberField::Fits;
    }
    case mongo::NumberDouble: {
        // Cut toward zero first: -0.5 and 2147483647.9 still fit.
        const double value = std::trunc(field._numberDouble());
        // Tested before the cast, since converting a double outside the int range is undefined
        // behaviour.
        if (std::isnan(value) || !fitsInt(value)) {
            return NumberField::OutOfRange;
        }
        out = static_cast<int>(value);
        return NumberField::Fits;
    }
    default:
        return NumberField::Absent;
    }
}

bool readIntField(int& out, const bson::BSONObj& reply, const char* key) {
    return readNumberField(out, reply, key) == NumberField::Fits;
}

bool readStringField(std::string& out, const bson::BSONObj& reply, const char* key) {
    const bson::BSONElement field = reply.getField(key);
    if (field.type() != mongo::String) {
        return false;
    }
    out = bson::stringValue(field);
    return true;
}

}  // namespace Dorn_SDK
