/*
 * Turns Base64 text into bytes in groups of four characters, looking each one up in a table built
 * at compile time. The size of the result is settled before the loop from the text's length and
 * trailing "=" signs, and the loop then fills that buffer from the front. Bytes it does not reach
 * stay zero.
 */
#include "skylift/Base64.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace skylift {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int notInAlphabet = -1;

// The table covers all 256 byte values, so a lookup needs no range check. The casts to unsigned
// char here and in decode keep bytes above 127 from becoming negative indexes.
constexpr std::array<int, 256> sextets() {
    std::array<int, 256> table{};
    table.fill(notInAlphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    return table;
}

constexpr std::array<int, 256> sextetOf = sextets();

}  // namespace

std::string Base64::decode(std::string_view text) {
    // For empty text or text of "=" alone, find_last_not_of gives npos and adding 1 wraps to 0, so
    // the whole text counts as padding. "QUI=" gives 4 * 6 / 8 - 1 = 2 bytes, while "====" gives 3
    // - 4 = -1 and is refused.
    const auto padding = static_cast<long long>(text.size() - std::min(text.size(), text.find_last_not_of('=') + 1));
    const long long length = static_cast<long long>(text.size()) * 6 / 8 - padding;
    if (length < 0) {
        throw std::invalid_argument("Base64 text of a negative length");
    }
    const std::string_view data = text.substr(0, text.find('='));
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t written = 0;
    for (std::size_t group = 0; group < data.size(); group += 4) {
        const std::size_t count = std::min<std::size_t>(4, data.size() - group);
        unsigned long bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Places missing from a short last group count as zero, which keeps the bits lined up
            // in 24. "QUI" has sextets 16, 20, 8 and 0, making 0x414200, and its top two bytes are
            // "AB".
            const int sextet = i < count ? sextetOf[static_cast<unsigned char>(data[group + i])] : 0;
            if (sextet == notInAlphabet) {
                throw std::invalid_argument("Base64 text with a character outside its alphabet");
            }
            bits = bits << 6 | static_cast<unsigned long>(sextet);
        }
        const std::size_t produced = count - 1;
        // This check keeps the write inside the buffer: "QUJD=" has room for 3 - 1 = 2 bytes, but
        // its first group produces 3.
        if (written + produced > bytes.size()) {
            throw std::invalid_argument("Base64 text longer than its padding allows");
        }
        for (std::size_t i = 0; i < produced; ++i) {
            bytes[written++] = static_cast<char>(bits >> (16 - 8 * i) & 0xff);
        }
    }
    return bytes;
}

}  // namespace skylift
