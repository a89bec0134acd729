#pragma once
// SHA-1 digests and their hexadecimal text, as the vendor utilities name them.

#include <cstddef>

// The 20-byte SHA-1 digest of length bytes of data.
extern "C" void sha1_checksum(unsigned char* digest, const void* data, std::size_t length);

// The lower-case hexadecimal text of length bytes, followed by a zero byte: out must hold
// 2 * length + 1 characters.
extern "C" void hexlify(char* out, const unsigned char* data, std::size_t length);
