#include "tesselcore/runtime/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace norvane::tessel::test {
namespace {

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

}  // namespace
}  // namespace norvane::tessel::test
