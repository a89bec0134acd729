#pragma once
// The lower-case SHA-1 hex of a text, as the login SDK sends a password.

#include <kestu/Digest.h>

#include <string>

namespace kestu::testing {

inline std::string sha1Hex(const std::string& text) {
    unsigned char digest[20];
    sha1_checksum(digest, text.data(), text.size());
    char hex[41];
    hexlify(hex, digest, sizeof digest);
    return hex;
}

}  // namespace kestu::testing
