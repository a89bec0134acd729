/*
 * Parses a length text by cutting a known suffix off its end and reading what is left as a number.
 */
#include "tesselcore/dom/Length.h"

#include <cwchar>

namespace norvane::tessel::cssom {

namespace {

struct Suffix {
    const wchar_t* text;
    Unit unit;
};

// Suffixes are case-sensitive.
constexpr Suffix kSuffixes[] = {
    {L"in", Unit::Inches}, {L"cm", Unit::Centimetres}, {L"mm", Unit::Millimetres},
    {L"em", Unit::Em},     {L"ex", Unit::Ex},          {L"pt", Unit::Points},
    {L"pc", Unit::Picas},  {L"px", Unit::Pixels},
};

}  // namespace

void Length::Set(const std::wstring& text)
{
    std::wstring number = text;
    unit = Unit::Pixels;
    if (text.size() >= 2 && text.back() == L'%') {
        number.pop_back();
        unit = Unit::Percent;
    } else if (text.size() >= 3) {
        for (const Suffix& suffix : kSuffixes) {
            if (text.ends_with(suffix.text)) {
                // Each suffix has two characters: "1.5em" leaves "1.5" with Unit::Em.
                number.resize(text.size() - 2);
                unit = suffix.unit;
                break;
            }
        }
    }
    // Reading stops at the first character that fits no number: "abc" gives 0, and "12vw" gives 12
    // pixels.
    value = std::wcstof(number.c_str(), nullptr);
}

}  // namespace norvane::tessel::cssom
