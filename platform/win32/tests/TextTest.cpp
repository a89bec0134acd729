#include "platform/win32/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8ToWide, DecodesAndReplacesBadSequences)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring text;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"ascii", "abc", L"abc"},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
        {"four bytes", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"invalid lead byte", "a\xFF" "b", L"a\uFFFD" "b"},
        {"truncated before ascii", "\xE4\xB8" "A", L"\uFFFD" "A"},
        {"truncated at end", "A\xE4\xB8", L"A\uFFFD"},
        {"overlong", "\xC0\x80z", L"\uFFFDz"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"stray continuation then lead", "\x80\xE4\xB8\xAD", L"\uFFFD\u4E2D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32::Utf8ToWide(c.utf8), c.text);
    }
}

TEST(WideToUtf8, EncodesAndReplacesNonScalarUnits)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", L"", ""},
        {"chinese", L"\u4E07\u4EBF", "\xE4\xB8\x87\xE4\xBA\xBF"},
        {"four bytes", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"},
        {"beyond unicode", std::wstring(1, static_cast<wchar_t>(0x110000)) + L"x", "\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32::WideToUtf8(c.text), c.utf8);
    }
}

TEST(WideToAnsi, EncodesGbkAndMarksWhatItCannotHold)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::string ansi;
    };
    const Case cases[] = {
        {"empty", L"", ""},
        {"ascii", L"abc 123", "abc 123"},
        {"chinese", L"\u8FDE\u63A5\u5DF2\u65AD\u5F00", "\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA"},
        {"full-width punctuation", L"\uFF01", "\xA3\xA1"},
        {"latin in gbk", L"\u00E9", "\xA8\xA6"},
        {"euro sign", L"\u20AC", "\x80"},
        {"latin outside gbk", L"a\u00E4b", "a?b"},
        {"emoji", L"x\U0001F600y", "x?y"},
        {"replacement character", L"\uFFFD", "?"},
        {"two unknown in a row", L"\u00E4\u00E4", "??"},
        {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)), "?"},
        {"ends at zero", std::wstring(L"ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32::WideToAnsi(c.text), c.ansi);
    }
}

TEST(WideToAnsi, FollowsUtf8ToWideForBytesThatAreNoUtf8)
{
    EXPECT_EQ(win32::WideToAnsi(win32::Utf8ToWide("a\xFF\xE4\xB8" "b\xE4\xB8\xAD")), "a??b\xD6\xD0");
}

TEST(Utf8ToWide, RoundTripsEveryScalarValueRange)
{
    std::wstring text;
    for (wchar_t point : {0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF}) {
        text.push_back(point);
    }
    EXPECT_EQ(win32::Utf8ToWide(win32::WideToUtf8(text)), text);
}

}  // namespace
