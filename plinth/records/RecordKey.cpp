/*
 * Extends a running crc64 by one piece of a key at a time; callers pass each result into the next
 * call, so the order of the pieces is part of the hash.
 */
#include "records/RecordKey.h"

#include <kestu/crc64.h>
#include <recorda/recorda.h>

#include <charconv>
#include <cstdint>

namespace rqservice::recordkey {

namespace {
constexpr char separator[] = "____";
}

unsigned long long hashSeparator(unsigned long long hash) { return crc64(hash, separator, sizeof separator - 1); }

unsigned long long hashNumber(unsigned long long hash, int value) {
    // Room for the longest 64-bit value, which has exactly 20 digits; to_chars adds no NUL.
    char digits[20];
    // Widening with the sign first turns -2 into the digits 18446744073709551614, not 4294967294.
    const auto unsignedForm = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, unsignedForm);
    return crc64(hash, digits, static_cast<std::size_t>(end - digits));
}

unsigned long long hashText(unsigned long long hash, const std::string& value) {
    return crc64(hash, value.data(), value.size());
}

unsigned long long hashRecord(unsigned long long hash, const IData* record) {
    return record ? record->getHashKey(hash) : hash;
}

}  // namespace rqservice::recordkey
