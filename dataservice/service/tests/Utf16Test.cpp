/*
 * Checks the conversions between wide text, held here as one character per element, and UTF-16,
 * together with the length and the ordering that count in UTF-16 units.
 */
#include "dataservice/service/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice::test {

namespace {

struct Units {
    std::wstring text;
    std::u16string units;
};

TEST(Utf16Test, ConvertsCharactersAndKeepsLoneSurrogatesBothWays)
{
    // Worked case: 0x1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower
    // ten 0x200 give DE00. Surrogates in the wrong order, DE00 D83D, must stay two lone units.
    const std::vector<Units> cases = {
        {L"", u""},
        {L"Ab", u"Ab"},
        {L"\u952E", u"\u952E"},
        {std::wstring(1, wchar_t(0x1F600)), u"\xD83D\xDE00"},
        {std::wstring(1, wchar_t(0x10FFFF)), u"\xDBFF\xDFFF"},
        {std::wstring(1, wchar_t(0xD800)) + L"A", u"\xD800" u"A"},
        {std::wstring(1, wchar_t(0xDC00)), u"\xDC00"},
        {std::wstring(1, wchar_t(0xDE00)) + std::wstring(1, wchar_t(0xD83D)), u"\xDE00\xD83D"},
    };
    for (const Units& each : cases) {
        EXPECT_EQ(ToUtf16(each.text), each.units);
        EXPECT_EQ(FromUtf16(each.units), each.text);
        EXPECT_EQ(Utf16Length(each.text), each.units.size());
    }
    // A value beyond the last character cannot be written as UTF-16.
    EXPECT_EQ(ToUtf16(std::wstring(1, wchar_t(0x110000))), u"\xFFFD");
}

TEST(Utf16Test, OrdersByCodeUnitsNotByCharacters)
{
    const std::wstring supplementary(1, wchar_t(0x10000));  // D800 DC00
    std::vector<std::wstring> names = {L"a", L"\uFFFF", supplementary, L"B", L"", L"ab", L"\uE000"};
    std::sort(names.begin(), names.end(), Utf16Less());
    // By character 0x10000 would come last, but its first unit D800 is below E000 and FFFF.
    const std::vector<std::wstring> expected = {L"", L"B", L"a", L"ab", supplementary, L"\uE000", L"\uFFFF"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(CompareUtf16(L"same", L"same"), 0);
    // A lone D800 is a prefix of D800 DC00, so the shorter text comes first.
    EXPECT_LT(CompareUtf16(std::wstring(1, wchar_t(0xD800)), supplementary), 0);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
