/*
 * Prints doubles and reads integers through the C library, with a first call that only measures
 * the text and a final clamp for results outside the int range.
 */
#include "tesselcore/runtime/detail/NumberText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace norvane::tessel::detail {

std::wstring PrintFixed(double value, int precision)
{
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (length <= 0) {
        return std::wstring();
    }
    // The extra char holds the terminator that snprintf writes; the resize drops it.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, value);
    text.resize(static_cast<std::size_t>(length));
    return std::wstring(text.begin(), text.end());
}

int ReadInt(const wchar_t* text, int base)
{
    const long value = std::wcstol(text, nullptr, base);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

}  // namespace norvane::tessel::detail
