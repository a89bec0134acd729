/*
 * Converts wide text to and from UTF-16 and measures and orders it by UTF-16 code units.
 * Utf16Units does the splitting for both ToUtf16 and CompareUtf16, so the two agree on every
 * character. Rebuilding a supplementary character in FromUtf16 needs a wchar_t wide enough for a
 * whole code point.
 */
#include "dataservice/service/Utf16.h"

namespace norvane::tessel::dataservice {

namespace {

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Hands out the UTF-16 code units of wide text one at a time.
class Utf16Units {
public:
    explicit Utf16Units(std::wstring_view text) : text_(text) {}

    bool Next(char16_t& unit)
    {
        // The second half of a pair goes out before new text is read. Zero can mean "none" because
        // low surrogates start at 0xDC00.
        if (pendingLow_ != 0) {
            unit = pendingLow_;
            pendingLow_ = 0;
            return true;
        }
        if (index_ == text_.size()) {
            return false;
        }
        const auto character = static_cast<char32_t>(text_[index_++]);
        if (character < kFirstSupplementary) {
            unit = static_cast<char16_t>(character);
        } else if (character <= kLastCharacter) {
            // For 0x1F600 the offset is 0xF600: the upper bits give 0xD83D and the lower ten give
            // 0xDE00.
            const char32_t offset = character - kFirstSupplementary;
            unit = static_cast<char16_t>(0xD800 + (offset >> 10));
            pendingLow_ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        } else {
            // Values beyond Unicode become one replacement unit, while lone surrogates pass
            // through the first branch unchanged.
            unit = kReplacement;
        }
        return true;
    }

private:
    std::wstring_view text_;
    std::size_t index_ = 0;
    char16_t pendingLow_ = 0;
};

}  // namespace

std::u16string ToUtf16(std::wstring_view text)
{
    std::u16string units;
    units.reserve(text.size());
    Utf16Units source(text);
    char16_t unit;
    while (source.Next(unit)) {
        units.push_back(unit);
    }
    return units;
}

std::wstring FromUtf16(std::u16string_view units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // The bound is checked before the next unit is read. An unpaired surrogate is kept as it
        // is.
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            const char32_t character = kFirstSupplementary + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            text.push_back(static_cast<wchar_t>(character));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

std::size_t Utf16Length(std::wstring_view text)
{
    std::size_t length = text.size();
    for (const wchar_t character : text) {
        const auto value = static_cast<char32_t>(character);
        // Must match Utf16Units: values above the last character count as one unit.
        if (value >= kFirstSupplementary && value <= kLastCharacter) {
            ++length;
        }
    }
    return length;
}

// Differs from comparing code points: 0x1F600 sorts before 0xFFFD because its first unit is
// 0xD83D.
int CompareUtf16(std::wstring_view left, std::wstring_view right)
{
    Utf16Units a(left);
    Utf16Units b(right);
    for (;;) {
        char16_t x;
        char16_t y;
        const bool hasX = a.Next(x);
        const bool hasY = b.Next(y);
        if (!hasX || !hasY) {
            // When one text runs out first, the shorter sorts first: "ab" against "abc" gives -1.
            return hasX ? 1 : (hasY ? -1 : 0);
        }
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
}

}  // namespace norvane::tessel::dataservice
