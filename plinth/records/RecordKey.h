#pragma once
// The pieces of a record's hash key: crc64 chained over the key fields, "____" between two.

#include <string>

namespace rqservice {

class IData;

namespace recordkey {

unsigned long long hashSeparator(unsigned long long hash);
// A number goes in as the decimal digits of its 64-bit unsigned form: -1 as 18446744073709551615.
unsigned long long hashNumber(unsigned long long hash, int value);
unsigned long long hashText(unsigned long long hash, const std::string& value);
// A record pointer continues the chain through the record's own hash key; null leaves it.
unsigned long long hashRecord(unsigned long long hash, const IData* record);

}  // namespace recordkey
}  // namespace rqservice
