#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace skylift::fuzz {

// How the update-answer fuzz target reads its bytes as a chunk: bEof from the first byte, readSize
// from the next eight (little-endian), the buffer text from the rest; its seeds are written the same way.
struct ChunkInput {
    int bEof = 0;
    long long readSize = 0;
    std::string buffer;

    static constexpr std::size_t headBytes = 9;

    static ChunkInput read(const std::uint8_t* data, std::size_t size) {
        ChunkInput chunk;
        if (size < headBytes) {
            return chunk;
        }
        chunk.bEof = data[0];
        std::uint64_t readSize = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            readSize |= static_cast<std::uint64_t>(data[1 + i]) << (8 * i);
        }
        chunk.readSize = static_cast<long long>(readSize);
        chunk.buffer.assign(reinterpret_cast<const char*>(data) + headBytes, size - headBytes);
        return chunk;
    }

    std::string bytes() const {
        std::string bytes(1, static_cast<char>(bEof));
        const auto value = static_cast<std::uint64_t>(readSize);
        for (std::size_t i = 0; i < 8; ++i) {
            bytes += static_cast<char>(value >> (8 * i) & 0xff);
        }
        return bytes + buffer;
    }
};

}  // namespace skylift::fuzz
