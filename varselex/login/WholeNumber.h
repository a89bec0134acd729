#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace norvane::tessel::test {

// A whole number written as text, within 32 bits; none for anything else (blanks and signs included).
inline std::optional<std::int32_t> WholeNumber(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace norvane::tessel::test
