/*
 * Checks how deep the JSON parser lets a text nest and how exactly numbers survive reading and
 * writing. Tables of inputs become small documents that are parsed and compared by value or by the
 * text that Stringify gives. A refused text yields a document with a null root and no exception,
 * so the failure cases ask IsNull about the empty path.
 */
#include "tesselcore/runtime/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace norvane::tessel::test {
namespace {

// Depth 2 with "[" and "]" around "1" gives "[[1]]"; an object's opening text carries its key, so
// it nests the same way.
std::wstring Nested(int depth, const std::wstring& open, const std::wstring& inner, const std::wstring& close)
{
    std::wstring text;
    for (int level = 0; level < depth; ++level) {
        text += open;
    }
    text += inner;
    for (int level = 0; level < depth; ++level) {
        text += close;
    }
    return text;
}

TEST(JsonNesting, NestingUpTo512LevelsParsesAndDeeperGivesANullRoot)
{
    struct Case {
        const char* name;
        int depth;
        std::wstring open;
        std::wstring close;
        bool parses;
    };
    const Case cases[] = {
        {"arrays 512 deep", 512, L"[", L"]", true},
        {"objects 512 deep", 512, L"{\"a\":", L"}", true},
        {"arrays 513 deep", 513, L"[", L"]", false},
        {"objects 513 deep", 513, L"{\"a\":", L"}", false},
        {"arrays 100000 deep", 100000, L"[", L"]", false},
    };
    for (const Case& c : cases) {
        const std::wstring text = Nested(c.depth, c.open, L"1", c.close);
        const auto json = Json::Parse(text);
        if (c.parses) {
            // The inputs have no spaces, so the compact output has to match the source text
            // exactly.
            EXPECT_EQ(json->Stringify(false), text) << c.name;
        } else {
            EXPECT_TRUE(json->IsNull(L"")) << c.name;
            EXPECT_EQ(json->Stringify(false), L"null") << c.name;
        }
    }
    // Unclosed, far deeper than any stack would take as recursion.
    EXPECT_TRUE(Json::Parse(std::wstring(65000, L'['))->IsNull(L""));
}

TEST(JsonNesting, NumbersReadBackAsTheSameDouble)
{
    const wchar_t* const texts[] = {L"0.1", L"1e-300", L"9007199254740993", L"26E66", L"5e-324",
                                    L"2.2250738585072011e-308", L"0.3", L"1.7976931348623157e308", L"123456.789e3"};
    for (const wchar_t* text : texts) {
        // The C library's reading is the reference. 9007199254740993 is 2^53 + 1, which no double
        // can hold, so it reads as 9007199254740992.
        const double exact = std::wcstod(text, nullptr);
        // Written by the document itself, and as the decimal text of the table.
        auto written = Json::Create();
        written->Set(L"/x", exact);
        const auto again = Json::Parse(written->Stringify(false));
        EXPECT_EQ(again->GetDouble(L"/x", 0), exact) << testing::PrintToString(std::wstring(text));
        const auto read = Json::Parse(L"[" + std::wstring(text) + L"]");
        EXPECT_EQ(read->GetDouble(L"/0", 0), exact) << testing::PrintToString(std::wstring(text));
        // A value saved and loaded twice does not drift.
        EXPECT_EQ(Json::Parse(again->Stringify(false))->Stringify(false), written->Stringify(false));
    }
}

TEST(JsonNesting, ZerosAndOutOfRangeNumbersReadAsTheirValue)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit integer, and
    // -9223372036854775809 is one below the smallest signed one, so both are read as doubles.
    const Case cases[] = {
        {L"0e266", 0.0},
        {L"0.0e300", 0.0},
        {L"-0e10", -0.0},
        {L"1e-400", 0.0},
        {L"18446744073709551616", 18446744073709551616.0},
        {L"-9223372036854775809", -9223372036854775808.0},
        {L"1.5/* note */", 1.5},
    };
    for (const Case& c : cases) {
        const auto json = Json::Parse(L"[" + std::wstring(c.text) + L"]");
        // The fallback 99 is no value of the table, so a number that can't be read shows up as a
        // mismatch.
        const double read = json->GetDouble(L"/0", 99);
        EXPECT_EQ(read, c.value) << testing::PrintToString(std::wstring(c.text));
        // 0.0 and -0.0 compare equal, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << testing::PrintToString(std::wstring(c.text));
    }
    // Integers stay integers, and the named non-finite values keep their meaning.
    EXPECT_EQ(Json::Parse(L"[12,-2147483649,18446744073709551615]")->Stringify(false),
              L"[12,-2147483649,18446744073709551615]");
    // NaN is not equal to itself, so these values are compared as text.
    EXPECT_EQ(Json::Parse(L"[NaN,-Infinity]")->Stringify(false), L"[NaN,-Infinity]");
    // A finite number beyond the double range is no number at all.
    EXPECT_TRUE(Json::Parse(L"[1e400]")->IsNull(L""));
}

}  // namespace
}  // namespace norvane::tessel::test
