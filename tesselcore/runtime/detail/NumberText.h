#pragma once

#include <cmath>
#include <limits>
#include <string>

// Number reading and printing shared by the runtime's value types and formatters.
namespace norvane::tessel::detail {

// The value printed as "%.*f" with the given precision, however long the text gets.
std::wstring PrintFixed(double value, int precision);

// The text read by wcstol in the given base, saturated to the 32-bit int range.
int ReadInt(const wchar_t* text, int base);
inline int ReadInt(const std::wstring& text, int base)
{
    return ReadInt(text.c_str(), base);
}

// The value truncated toward zero and saturated to the range of Integer; NaN gives 0.
template <typename Integer>
Integer TruncateSaturating(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min())) {
        return std::numeric_limits<Integer>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<Integer>::max())) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

}  // namespace norvane::tessel::detail
