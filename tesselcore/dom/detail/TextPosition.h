#pragma once

#include <cstdint>

namespace norvane::tessel::dom::detail {

// The line and column of the character a parser is reading, both counted from 1.
struct TextPosition {
    std::int32_t line = 1;
    std::int32_t column = 1;

    // Moves past the character just read.
    void Advance(wchar_t character)
    {
        if (character == L'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
};

} // namespace norvane::tessel::dom::detail
