#pragma once

#include <cstddef>
#include <string>

namespace norvane::tessel::comm {

// The most a compressed reply may inflate to: far above the longest body a packet may carry, so that
// real replies pass, and low enough that a small body cannot make the client hold unbounded memory.
inline constexpr std::size_t kMaxInflatedLength = 64 * 1024 * 1024;

// Inflates a zlib stream. True, with output holding exactly the inflated bytes, only for a stream that
// reaches its end marker within kMaxInflatedLength bytes of output and yields at least one byte;
// otherwise false, and output is left as it was.
bool InflateZlib(const std::string& input, std::string& output);

}  // namespace norvane::tessel::comm
