/*
 * Checks how a length is read from text, and how one stored int serves the keyword members of
 * CssPropertyEnum.
 */
#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/Length.h"

#include <gtest/gtest.h>

namespace norvane::tessel::cssom {
namespace {

TEST(Length, ParsesNumberAndUnit)
{
    struct Case {
        std::wstring text;
        Length length;
    };
    // Units ignore case, and a number without one is in pixels. Text without a number gives 0
    // pixels whatever unit it names, so a lone % is not 0 percent. The floats are compared
    // exactly, which works because 1.5 has an exact binary form.
    const Case cases[] = {
        {L"12px", {12, Unit::Pixels}},
        {L"50%", {50, Unit::Percent}},
        {L"1.5em", {1.5f, Unit::Em}},
        {L"2in", {2, Unit::Inches}},
        {L"3cm", {3, Unit::Centimetres}},
        {L"4mm", {4, Unit::Millimetres}},
        {L"5ex", {5, Unit::Ex}},
        {L"6pt", {6, Unit::Points}},
        {L"7pc", {7, Unit::Picas}},
        {L"-8px", {-8, Unit::Pixels}},
        {L"12", {12, Unit::Pixels}},
        {L"7", {7, Unit::Pixels}},
        {L"100", {100, Unit::Pixels}},
        {L"12PX", {12, Unit::Pixels}},
        {L"%", {0, Unit::Pixels}},
        {L"px", {0, Unit::Pixels}},
        {L"", {0, Unit::Pixels}},
        {L"auto", {0, Unit::Pixels}},
    };
    for (const Case& c : cases) {
        const Length parsed(c.text);
        EXPECT_EQ(parsed, c.length) << testing::PrintToString(c.text) << " gives " << parsed.value << " unit "
                                    << static_cast<int>(parsed.unit);
    }
    EXPECT_EQ(Length(), Length(0, Unit::Pixels));
}

TEST(CssPropertyEnum, OneIntReadByEveryKeywordMember)
{
    // The same int means something else in each member: 4 read as display is Flex, 9 read as
    // fontWeight is W700. Reordering an enum breaks these pairs.
    const CssPropertyEnum flex(4);
    EXPECT_EQ(flex.display, Display::Flex);
    EXPECT_EQ(CssPropertyEnum(9).fontWeight, FontWeight::W700);
    EXPECT_EQ(CssPropertyEnum(34).cursor, Cursor::ZoomOut);
    EXPECT_EQ(CssPropertyEnum().value, 0);
}

}  // namespace
}  // namespace norvane::tessel::cssom
