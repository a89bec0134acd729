#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::tessel::dataservice {

// The UTF-16 code units of wide text: a character above U+FFFF becomes a surrogate pair, a lone
// surrogate stays one unit, and a value that is no character (above U+10FFFF) becomes U+FFFD.
std::u16string ToUtf16(std::wstring_view text);
// Wide text from UTF-16 code units: a high surrogate followed by a low one becomes one character, a
// lone surrogate stays one unit, so that ToUtf16 gives the same units back.
std::wstring FromUtf16(std::u16string_view units);
// The number of UTF-16 code units of the text.
std::size_t Utf16Length(std::wstring_view text);

// Compares wide text by its UTF-16 code units as unsigned 16-bit values; a proper prefix orders first.
int CompareUtf16(std::wstring_view left, std::wstring_view right);

// The order of storage keys, group names and subscription uuids.
struct Utf16Less {
    using is_transparent = void;
    bool operator()(std::wstring_view left, std::wstring_view right) const { return CompareUtf16(left, right) < 0; }
};

}  // namespace norvane::tessel::dataservice
