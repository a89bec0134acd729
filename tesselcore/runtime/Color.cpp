/*
 * Fills a colour from integers, floats or style sheet text, and scales and compares colours. The
 * integer forms reduce their channels to floats and end in the float form of Set, which stores
 * values without limiting them. The text form first sets opaque black and then overwrites it when
 * it recognises the text.
 */
#include "tesselcore/runtime/Color.h"

#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/detail/NumberText.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

namespace norvane::tessel {

namespace {

float Channel(int value)
{
    return static_cast<float>(value & 0xFF) / 255.0f;
}

float ReadFloat(const std::wstring& text)
{
    return std::wcstof(Utility::Trim(text, L' ', true, true).c_str(), nullptr);
}

// The parts between an opening "name(" and the final ')', split at ','; empty when the text has not
// that shape.
bool FunctionParts(const std::wstring& text, const std::wstring& opening, std::vector<std::wstring>& parts)
{
    // Asks for at least one character between the brackets: "rgb()" has 5 characters, fewer than 4
    // + 2, and is refused.
    if (text.size() < opening.size() + 2 || !text.starts_with(opening) || text.back() != L')') {
        return false;
    }
    Utility::Split(text.substr(opening.size(), text.size() - opening.size() - 1), L',', parts, INT_MAX);
    return true;
}

}  // namespace

void Color::Set(int rgb, float alpha)
{
    // The shifted values still carry higher bits, which Channel masks off: for 0x102030, rgb >> 8
    // is 0x1020 and only 0x20 counts.
    Set(rgb >> 16, rgb >> 8, rgb, alpha);
}

void Color::Set(int red, int green, int blue, float alpha)
{
    Set(Channel(red), Channel(green), Channel(blue), alpha);
}

void Color::Set(float red, float green, float blue, float alpha)
{
    r = red;
    g = green;
    b = blue;
    a = alpha;
}

void Color::Set(const std::wstring& text)
{
    Set(0.0f, 0.0f, 0.0f, 1.0f);
    if (text.size() >= 2 && text[0] == L'#') {
        const std::wstring digits = Utility::Trim(text, L' ', true, true);
        // Nine characters are '#' and four channels: "#FF000080" gives red with alpha 128 / 255,
        // about 0.5.
        if (digits.size() == 9) {
            Set(detail::ReadInt(digits.substr(1, 6), 16), static_cast<float>(detail::ReadInt(digits.substr(7, 2), 16) & 0xFF) / 255.0f);
        } else {
            Set(detail::ReadInt(text.substr(1), 16), 1.0f);
        }
        return;
    }
    std::vector<std::wstring> parts;
    if (FunctionParts(text, L"rgb(", parts)) {
        // A wrong number of parts leaves the opaque black set above.
        if (parts.size() == 3) {
            Set(ReadFloat(parts[0]) / 255.0f, ReadFloat(parts[1]) / 255.0f, ReadFloat(parts[2]) / 255.0f, 1.0f);
        }
    } else if (FunctionParts(text, L"rgba(", parts)) {
        if (parts.size() == 4) {
            Set(ReadFloat(parts[0]) / 255.0f, ReadFloat(parts[1]) / 255.0f, ReadFloat(parts[2]) / 255.0f,
                ReadFloat(parts[3]));
        }
    }
}

void Color::AdjustBrightness(float factor)
{
    r = std::clamp(r * factor, 0.0f, 1.0f);
    g = std::clamp(g * factor, 0.0f, 1.0f);
    b = std::clamp(b * factor, 0.0f, 1.0f);
}

bool Color::operator==(const Color& other) const
{
    // Compares the floats exactly, without a tolerance; 0x10 and the text "16" match because both
    // are computed as 16 / 255.
    return a == other.a && r == other.r && g == other.g && b == other.b;
}

}  // namespace norvane::tessel
