/*
 * Checks the string, number formatting, charset, id and path helpers of Utility by comparing their
 * results with literal expectations. Larger groups of inputs sit in local tables of cases, and a
 * loop runs each row and attaches its inputs to the failure message, so a new case is usually just
 * a new row. Chinese text is written with escapes, which keeps the expectations independent of the
 * encoding the source is read in. The tests share no fixture; the state that carries over between
 * calls is the id counter behind GetUuid, which its test reads relative to a first id.
 */
#include "tesselcore/runtime/Utility.h"

#include <boost/locale/encoding_errors.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <cmath>
#include <regex>
#include <set>
#include <thread>

namespace norvane::tessel {
namespace {

// Halves round towards positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2, and
// -0.125 at two digits gives -0.12. A negative digit count rounds left of the decimal point, so
// 1250 with -2 is 12.5 hundreds and becomes 1300.
TEST(Utility, Round)
{
    struct Case {
        double x;
        int digits;
        double rounded;
    };
    const Case cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -2}, {0.125, 2, 0.13}, {-0.125, 2, -0.12}, {1234.5678, 1, 1234.6}, {1250, -2, 1300},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Utility::Round(c.x, c.digits), c.rounded) << c.x << " with " << c.digits;
        // The same row is run with a float argument, and the expectation is narrowed too, because
        // a value such as 1234.6 has a different nearest float than double.
        EXPECT_FLOAT_EQ(Utility::Round(static_cast<float>(c.x), c.digits), static_cast<float>(c.rounded)) << c.x;
    }
}

// The text keeps exactly the requested number of decimals, padding with zeros, and follows the
// same half-up rule as Round: -0.125 gives -0.12.
TEST(Utility, RoundString)
{
    EXPECT_EQ(Utility::RoundString(0.1f, 2), L"0.10");
    EXPECT_EQ(Utility::RoundString(3.0, 2), L"3.00");
    EXPECT_EQ(Utility::RoundString(1234.5678, 1), L"1234.6");
    EXPECT_EQ(Utility::RoundString(-0.125, 2), L"-0.12");
    // Far longer than any fixed buffer of the old formatter.
    EXPECT_EQ(Utility::RoundString(std::ldexp(1.0, 100), 2), L"1267650600228229401496703205376.00");
    // One digit 5 plus 24 zeros makes the 25 decimals asked for, more than a double can carry
    // meaningfully.
    EXPECT_EQ(Utility::RoundString(0.5, 25), L"0.5" + std::wstring(24, L'0'));
}

TEST(Utility, FormatNumberWithMagnitudeWords)
{
    struct Case {
        double x;
        int digits;
        std::wstring number;
        std::wstring number2;
        std::wstring number2Trimmed;
    };
    const Case cases[] = {
        {12, 2, L"12.00", L"12.00", L"12"},
        {9999.5, 0, L"10000", L"10000", L"10000"},
        {10000, 2, L"10000.00", L"1.00\u4E07", L"1\u4E07"},
        {10001, 2, L"1.00\u4E07", L"1.00\u4E07", L"1\u4E07"},
        {120000, 2, L"12.00\u4E07", L"12.00\u4E07", L"12\u4E07"},
        {125000, 2, L"12.50\u4E07", L"12.50\u4E07", L"12.50\u4E07"},
        {1e8, 1, L"10000.0\u4E07", L"10000.0\u4E07", L"10000\u4E07"},
        {-2.5e8, 1, L"-2.5\u4EBF", L"-2.5\u4EBF", L"-2.5\u4EBF"},
        {3e12, 0, L"3\u4E07\u4EBF", L"3\u4E07\u4EBF", L"3\u4E07\u4EBF"},
        {std::nan(""), 1, L"nan\u4E07\u4EBF", L"nan\u4E07\u4EBF", L"nan\u4E07\u4EBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " with " << c.digits);
        EXPECT_EQ(Utility::FormatNumber(c.x, c.digits), c.number);
        EXPECT_EQ(Utility::FormatNumber2(c.x, c.digits, false), c.number2);
        // Trimming drops a fraction made up of zeros and leaves others whole: 12.00 becomes 12,
        // but 12.50 keeps its last zero.
        EXPECT_EQ(Utility::FormatNumber2(c.x, c.digits, true), c.number2Trimmed);
    }
    EXPECT_EQ(Utility::FormatVolume(25000, 1, L"\u624B"), L"2.5\u4E07\u624B");
}

// FormatPrice leaves out the decimals of a whole price whatever digit count is passed, so 7 with 3
// digits stays 7 while 7.25 becomes 7.250. FormatInt pads on the left up to a minimum width and
// does not cut longer numbers.
TEST(Utility, FormatPriceAndInt)
{
    EXPECT_EQ(Utility::FormatPrice(7, 3), L"7");
    EXPECT_EQ(Utility::FormatPrice(7.25, 3), L"7.250");
    EXPECT_EQ(Utility::FormatPrice(12, 2), L"12");
    EXPECT_EQ(Utility::FormatPrice(12.5, 2), L"12.50");
    EXPECT_EQ(Utility::FormatPrice(12.5, 0), L"13");

    EXPECT_EQ(Utility::FormatInt(7, 3, L'0'), L"007");
    EXPECT_EQ(Utility::FormatInt(1234, 3, L'0'), L"1234");
    // The sign counts towards the width and the padding goes in front of it: the two characters of
    // -5 get two zeros, giving 00-5.
    EXPECT_EQ(Utility::FormatInt(-5, 4, L'0'), L"00-5");
    EXPECT_EQ(Utility::FormatInt(42, 5, L' '), L"   42");
}

// The size argument counts the terminator, so a size of 4 leaves room for three characters.
TEST(Utility, SafeCopiesAlwaysTerminate)
{
    char narrow[8];
    std::fill(std::begin(narrow), std::end(narrow), 'x');
    Utility::SafeStrcpy(narrow, "0123456789", 4);
    EXPECT_STREQ(narrow, "012");
    // The element just past the given size must keep its filler, which proves that the copy writes
    // nothing beyond its limit.
    EXPECT_EQ(narrow[4], 'x');
    Utility::SafeStrcpy(narrow, "ab", 8);
    EXPECT_STREQ(narrow, "ab");

    wchar_t wide[4];
    Utility::SafeWcscpy(wide, L"\u4E2D\u6587\u4EF7\u683C", 4);
    EXPECT_STREQ(wide, L"\u4E2D\u6587\u4EF7");
}

// A run of separators counts as one, leading separators are skipped, and a trailing separator adds
// one empty part. Once maxParts is reached, the rest of the text goes into the last part unsplit:
// a,,b,,c with a limit of 2 gives a and b,,c. A limit of 0 acts like 1.
TEST(Utility, Split)
{
    struct Case {
        std::wstring text;
        int maxParts;
        std::vector<std::wstring> parts;
    };
    const Case cases[] = {
        {L"a,,b,", INT_MAX, {L"a", L"b", L""}},
        {L",a", INT_MAX, {L"a"}},
        {L"", INT_MAX, {L""}},
        {L",,,", INT_MAX, {L""}},
        {L"a,b,c", 2, {L"a", L"b,c"}},
        {L"a,,b,,c", 2, {L"a", L"b,,c"}},
        {L"a,b", 1, {L"a,b"}},
        {L",a,b", 1, {L"a,b"}},
        {L"a,b", 0, {L"a,b"}},
        {L"\u4E2D,\u6587", INT_MAX, {L"\u4E2D", L"\u6587"}},
    };
    for (const Case& c : cases) {
        // The output vector starts with an old entry, so a Split that appended without clearing
        // would fail each row.
        std::vector<std::wstring> parts{L"stale"};
        Utility::Split(c.text, L',', parts, c.maxParts);
        EXPECT_EQ(parts, c.parts) << testing::PrintToString(c.text) << " at most " << c.maxParts;
    }
}

// The two flags select the left and the right end, in that order. A whole run of the character is
// removed at a chosen end, while occurrences inside the text stay, as with the quote in a"b.
TEST(Utility, Trim)
{
    EXPECT_EQ(Utility::Trim(L"   ", L' ', true, false), L"");
    EXPECT_EQ(Utility::Trim(L"   ", L' ', false, true), L"");
    EXPECT_EQ(Utility::Trim(L"   ", L' ', false, false), L"   ");
    EXPECT_EQ(Utility::Trim(L"\"\"a\"b\"", L'"', true, true), L"a\"b");
    EXPECT_EQ(Utility::Trim(L"  a  ", L' ', true, false), L"a  ");
    EXPECT_EQ(Utility::Trim(L"  a  ", L' ', false, true), L"  a");
}

// ConvertString goes between wide text and UTF-8, with the argument type choosing the direction;
// ConvertStringWidthEncoding does the same for a named charset.
TEST(Utility, ChineseTextRoundTripsThroughUtf8AndGbk)
{
    const std::wstring text = L"\u4E0A\u6D77\u8BC1\u5238 600000 \u6D66\u53D1\u94F6\u884C";
    const std::string utf8 = Utility::ConvertString(text);
    EXPECT_EQ(utf8, "\xE4\xB8\x8A\xE6\xB5\xB7\xE8\xAF\x81\xE5\x88\xB8 600000 \xE6\xB5\xA6\xE5\x8F\x91\xE9\x93\xB6\xE8\xA1\x8C");
    EXPECT_EQ(Utility::ConvertString(utf8), text);

    const std::string gbk = Utility::ConvertStringWidthEncoding(L"\u4E2D\u6587", L"GBK");
    EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4");
    // The inner call encodes to GBK bytes and the outer one decodes them, because the overload
    // follows the type of the argument.
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(Utility::ConvertStringWidthEncoding(text, L"GBK"), L"GBK"), text);
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(utf8, L""), text);
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(text, L""), utf8);

    // Characters the charset lacks are left out.
    EXPECT_EQ(Utility::ConvertStringWidthEncoding(L"a\U0001F600b", L"GBK"), "ab");
    EXPECT_THROW(Utility::ConvertStringWidthEncoding(gbk, L"no-such-charset"), boost::locale::conv::invalid_charset_error);
    // Decoding malformed UTF-8 puts U+FFFD in place of the bad byte, unlike the encoding case
    // above, where a character is dropped.
    EXPECT_EQ(Utility::ConvertString(std::string("a\xFF")), L"a\uFFFD");
}

// Both functions change the string in place. Latin and Greek letters outside ASCII are mapped too,
// and characters without case, such as the Chinese one and the digit, stay as they are.
TEST(Utility, CaseMappingCoversUnicode)
{
    std::wstring text = L"abc\u00E4\u03B1\u4E2D1";
    Utility::ToUpper(text);
    EXPECT_EQ(text, L"ABC\u00C4\u0391\u4E2D1");
    Utility::ToLower(text);
    EXPECT_EQ(text, L"abc\u00E4\u03B1\u4E2D1");
}

// An id is three decimal numbers joined by dashes: the first is a millisecond time close to now,
// the second a counter that starts at 1000 or higher.
TEST(Utility, UuidsCountUpWithinTheProcess)
{
    const std::wregex form(L"(\\d+)-(\\d+)-(\\d+)");
    std::wsmatch first;
    std::wsmatch second;
    const std::wstring one = Utility::GetUuid();
    const std::wstring two = Utility::GetUuid();
    ASSERT_TRUE(std::regex_match(one, first, form)) << testing::PrintToString(one);
    ASSERT_TRUE(std::regex_match(two, second, form)) << testing::PrintToString(two);
    EXPECT_GE(std::stoll(first[2].str()), 1000);
    // Consecutive counters hold here because no other thread asks for ids yet; the worker threads
    // start further down.
    EXPECT_EQ(std::stoll(second[2].str()), std::stoll(first[2].str()) + 1);
    EXPECT_LE(std::abs(std::stoll(first[1].str()) - Utility::GetCurrentTimestamp()), 60000);

    std::set<std::wstring> seen;
    std::vector<std::thread> threads;
    // The four lists exist before the first thread starts, so the references captured below stay
    // valid, and each thread writes to its own list without a lock.
    std::vector<std::vector<std::wstring>> made(4);
    for (auto& list : made) {
        threads.emplace_back([&list] {
            for (int i = 0; i < 200; ++i) {
                list.push_back(Utility::GetUuid());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The lists are read after the joins, so no thread is still appending. Four threads with 200
    // ids each must leave 800 distinct entries in the set.
    for (const auto& list : made) {
        seen.insert(list.begin(), list.end());
    }
    EXPECT_EQ(seen.size(), 800u);
}

// The folder is absolute and ends with a slash, so a file name can be appended directly. The last
// check looks for the test program itself and therefore depends on its file name being
// TesselCoreRuntimeTests.
TEST(Utility, BaseUrlIsTheProgramFolder)
{
    const std::wstring folder = Utility::GetBaseUrl();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(std::filesystem::exists(Utility::ConvertString(folder) + "TesselCoreRuntimeTests"));
}

}  // namespace
}  // namespace norvane::tessel
