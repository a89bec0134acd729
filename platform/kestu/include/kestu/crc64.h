#pragma once
// 64-bit checksum of the vendor utilities: CRC-64/XZ (ECMA-182 polynomial, reflected,
// all-ones start and final xor). Chainable: crc64(crc64(0, a), b) == crc64(0, a followed by b).

#include <cstddef>
#include <cstdint>

extern "C" std::uint64_t crc64(std::uint64_t crc, const void* data, std::size_t len);
