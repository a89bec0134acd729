/*
 * Checks the helpers behind the form controls as plain functions, without a page: reading numbers
 * from attribute text, the height of a drop list, and the JSON text of an object. The first two
 * run over tables of cases, the last over single texts.
 */
#include "varselex/bars/FormControls.h"

#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace norvane::tessel::test {
namespace {

// Reading stops at the first character that does not fit, so "1e5" gives 1, and a leading blank or
// quote gives 0. The integer drops the fraction toward zero, -12.5 to -12, and is held to the int
// range.
TEST(FormControlsTest, ANumberIsTheLeadingDecimalNumberOfItsText)
{
    struct Case {
        const wchar_t* text;
        double number;
        float single;
        int integer;
    };
    const Case cases[] = {
        {L"120", 120, 120, 120},
        {L"-12.5px", -12.5, -12.5f, -12},
        {L".5", 0.5, 0.5f, 0},
        {L"5.", 5, 5, 5},
        {L"+3", 3, 3, 3},
        {L"1e5", 1, 1, 1},
        {L"abc", 0, 0, 0},
        {L"", 0, 0, 0},
        {L"-", 0, 0, 0},
        {L".", 0, 0, 0},
        {L" 7", 0, 0, 0},
        {L"\"5\"", 0, 0, 0},
        {L"99999999999", 99999999999.0, 99999999999.0f, INT_MAX},
        {L"-99999999999", -99999999999.0, -99999999999.0f, INT_MIN},
        // Beyond the float range: 0 in single precision.
        {L"1000000000000000000000000000000000000000", 1e39, 0, INT_MAX},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.text));
        EXPECT_EQ(FormControls::LeadingNumber(each.text), each.number);
        EXPECT_EQ(FormControls::LeadingFloat(each.text), each.single);
        EXPECT_EQ(FormControls::LeadingInt(each.text), each.integer);
        // Size is the single precision number with negatives raised to 0: "-12.5px" gives 0.
        EXPECT_EQ(FormControls::Size(each.text), each.single < 0 ? 0 : each.single);
    }
}

TEST(FormControlsTest, AListFrameShowsAtMostTheRowLimitsRows)
{
    struct Case {
        std::size_t count;
        const wchar_t* rowLimit;
        float height;
    };
    // The height is the rows shown times 24 plus 2, so 3 rows give 74 and all 8 give 194. A limit
    // of 0 or an empty one means no limit, while a quoted or negative limit leaves no rows, only
    // the 2.
    for (const Case& each : {Case{8, L"5", 122}, Case{8, L"10", 194}, Case{8, L"0", 194}, Case{8, L"", 194},
                             Case{8, L"\"5\"", 2}, Case{0, L"\"5\"", 2}, Case{8, L"-3", 2}, Case{3, L"3", 74}}) {
        EXPECT_EQ(FormControls::ListHeight(each.count, each.rowLimit, 24), each.height)
            << each.count << " items, limit " << Utility::ConvertString(each.rowLimit);
    }
}

TEST(FormControlsTest, AnObjectTextKeepsTheMemberOrderAndEscapesItsStrings)
{
    // A member with an empty value is still written.
    EXPECT_EQ(FormControls::ObjectText({{L"value", L"1.5"}, {L"oper", L""}}), L"{\"value\":\"1.5\",\"oper\":\"\"}");
    EXPECT_EQ(FormControls::ObjectText({{L"b", L"1"}, {L"a", L"2"}}), L"{\"b\":\"1\",\"a\":\"2\"}");
    const std::wstring odd = L"q\"b\\s/行情\n";
    const std::wstring text = FormControls::ObjectText({{L"value", odd}});
    // Quote, backslash and line break are escaped; the slash and the Chinese characters stay as
    // they are.
    EXPECT_EQ(text, L"{\"value\":\"q\\\"b\\\\s/行情\\n\"}");
    // Parsing gives the original back; "?" would appear if the member were not found.
    EXPECT_EQ(Json::Parse(text)->GetString(L"/value", L"?"), odd);
}

}  // namespace
}  // namespace norvane::tessel::test
