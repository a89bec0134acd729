#pragma once

#include <string>
#include <string_view>

namespace skylift {

// The client's Base64 decoding of the service's texts (release note, bond texts, package chunks).
// The output length is fixed first, from the input length and its trailing "=" characters, and
// zero-filled; decoding stops at the first "=", and a last group of k characters gives k - 1 bytes.
class Base64 {
public:
    // Throws std::invalid_argument for a character outside the alphabet before the first "=", and
    // for a text that would decode to more bytes than its length rule gives, or to a negative length.
    static std::string decode(std::string_view text);
};

}  // namespace skylift
