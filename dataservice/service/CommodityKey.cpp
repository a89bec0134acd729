/*
 * Orders, compares, parses and prints instrument keys. Parsing and printing share one letter
 * table, and the stream operators go through CommodityKeyToString, so they throw for the same
 * types. The wide one converts the finished narrow text.
 */
#include "dataservice/service/CommodityKey.h"

#include "tesselcore/runtime/Utility.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace norvane::tessel::dataservice {

namespace {

// Indexed by the CommodityType value; the order must match the enum, because parsing casts the
// index back to a type.
constexpr std::array<std::string_view, 5> kTypeLetters = {"S", "F", "O", "FX", "SP"};
// Leaves room for the NUL in the 16-byte exchange field; codes share the limit although their
// field is larger.
constexpr std::size_t kMaxPartLength = 15;

// The text of a fixed-size field up to its first NUL.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

template <std::size_t N>
int CompareField(const char (&left)[N], const char (&right)[N])
{
    return std::strncmp(left, right, N);
}

}  // namespace

bool operator<(const CommodityKey& left, const CommodityKey& right)
{
    if (const int code = CompareField(left.code, right.code); code != 0) {
        return code < 0;
    }
    if (const int exchange = CompareField(left.exchange, right.exchange); exchange != 0) {
        return exchange < 0;
    }
    return left.type < right.type;
}

bool operator==(const CommodityKey& left, const CommodityKey& right)
{
    return left.type == right.type && CompareField(left.code, right.code) == 0 &&
           CompareField(left.exchange, right.exchange) == 0;
}

CommodityKey ParseCommodityKey(const char* text)
{
    if (text == nullptr) {
        return CommodityKey();
    }
    const std::string_view whole(text);
    const std::size_t last = whole.rfind('.');
    // A dot at position 0 must stop here, since last - 1 would wrap around in the next search.
    if (last == std::string_view::npos || last == 0) {
        return CommodityKey();
    }
    // Searching from the right lets the code itself contain dots: "A.B.SH.S" has last = 6 and
    // second = 3, giving code "A.B", exchange "SH" and letter "S".
    const std::size_t second = whole.rfind('.', last - 1);
    if (second == std::string_view::npos) {
        return CommodityKey();
    }
    const std::string_view code = whole.substr(0, second);
    const std::string_view exchange = whole.substr(second + 1, last - second - 1);
    const std::string_view letters = whole.substr(last + 1);
    if (code.empty() || code.size() > kMaxPartLength || exchange.empty() || exchange.size() > kMaxPartLength) {
        return CommodityKey();
    }
    for (std::size_t type = 0; type < kTypeLetters.size(); ++type) {
        if (letters == kTypeLetters[type]) {
            CommodityKey key;
            key.type = static_cast<CommodityType>(type);
            // copy() writes no terminator; the NUL comes from the zeroed key and the length limit
            // above.
            exchange.copy(key.exchange, exchange.size());
            code.copy(key.code, code.size());
            return key;
        }
    }
    return CommodityKey();
}

std::string CommodityKeyToString(const CommodityKey& key)
{
    const auto type = static_cast<std::int16_t>(key.type);
    // The enum can hold a value outside its names, so the range is checked before it indexes the
    // table.
    if (type < 0 || type >= static_cast<std::int16_t>(kTypeLetters.size())) {
        throw std::invalid_argument("Invalide CommodityType " + std::to_string(type));
    }
    std::string text(FieldText(key.code));
    text += '.';
    text += FieldText(key.exchange);
    text += '.';
    text += kTypeLetters[type];
    return text;
}

std::ostream& operator<<(std::ostream& stream, const CommodityKey& key)
{
    return stream << CommodityKeyToString(key);
}

std::wostream& operator<<(std::wostream& stream, const CommodityKey& key)
{
    return stream << Utility::ConvertString(CommodityKeyToString(key));
}

}  // namespace norvane::tessel::dataservice
