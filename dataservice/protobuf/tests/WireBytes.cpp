/*
 * Converts between raw bytes and spaced hexadecimal text for comparing wire data.
 */
#include "WireBytes.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace norvane::tessel::comm::test {

std::string Hex(const std::string& bytes)
{
    std::string text;
    for (const char byte : bytes) {
        char pair[4];
        // The unsigned cast stops a negative char from widening: 0xff must print as "ff", not
        // "ffffffff".
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
        if (!text.empty()) {
            text += ' ';
        }
        text += pair;
    }
    return text;
}

std::string Bytes(const std::string& hex)
{
    std::istringstream pairs(hex);
    std::string bytes;
    std::string pair;
    while (pairs >> pair) {
        std::size_t used = 0;
        // A token of another length leaves used at 0, so the check below rejects it like a
        // half-parsed "1g".
        const unsigned long value = pair.size() == 2 ? std::stoul(pair, &used, 16) : 0;
        if (used != 2) {
            throw std::invalid_argument("not a hexadecimal byte: " + pair);
        }
        bytes += static_cast<char>(value);
    }
    return bytes;
}

}  // namespace norvane::tessel::comm::test
