#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Converts UTF-8 bytes to wide text; every invalid or truncated sequence becomes one U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);

// Converts wide text to UTF-8; a unit that is no Unicode scalar value (a surrogate, or above U+10FFFF)
// becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Converts wide text to the ANSI code page (GBK); each character that GBK cannot hold becomes one '?'.
// The result ends before the first zero byte.
std::string WideToAnsi(std::wstring_view text);

}  // namespace win32
