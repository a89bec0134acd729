/*
 * Computes a reflected 64-bit CRC byte by byte from a 256-entry table built at compile time.
 */
#include "kestu/crc64.h"

#include <array>

namespace {

constexpr std::uint64_t reflectedPolynomial = 0xC96C5795D7870F42ULL;

constexpr std::array<std::uint64_t, 256> makeTable() {
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t byte = 0; byte < 256; ++byte) {
        std::uint64_t value = byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit leaves first, hence the right shift.
            value = (value & 1) ? (value >> 1) ^ reflectedPolynomial : value >> 1;
        }
        table[byte] = value;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> table = makeTable();

}  // namespace

extern "C" std::uint64_t crc64(std::uint64_t crc, const void* data, std::size_t len) {
    // The running value is kept complemented between calls, which is what makes chaining work.
    const auto* bytes = static_cast<const unsigned char*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < len; ++i) {
        // The table entry stands for eight single-bit steps on the low byte. With len 0 the result
        // equals the crc passed in.
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}
