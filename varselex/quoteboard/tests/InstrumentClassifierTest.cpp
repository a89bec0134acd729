/*
 * Checks the parts of the quote board that work without a page: sorting an instrument by market
 * and code, choosing its price decimals, shortening large volumes, and writing and reading small
 * JSON texts. The functions are called directly with tables of inputs and expected results, so no
 * board, backend or fixture is needed.
 */
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/quoteboard/DropListText.h"
#include "varselex/quoteboard/InstrumentClassifier.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

TEST(InstrumentClassifier, ClassifiesByMarketAndLeadingDigits)
{
    // Class 9 is the answer when no rule fits: a lower-case market, an empty market or code, or a
    // code of five or seven digits. The same digits can differ by market, and on SZ the second
    // digit matters: 560001 gives 4 but 520001 gives 6.
    struct Case {
        const char* market;
        const char* code;
        int instrumentClass;
    } const cases[] = {
        {"SH", "113001", 1}, {"SH", "110001", 1}, {"SH", "204001", 2}, {"SH", "588000", 7}, {"SH", "510300", 7},
        {"SH", "688001", 5}, {"SH", "600000", 5}, {"SH", "900901", 9}, {"SZ", "123001", 3}, {"SZ", "159915", 8},
        {"SZ", "300750", 6}, {"SZ", "002594", 6}, {"SZ", "560001", 4}, {"SZ", "520001", 6}, {"SZ", "399001", 9},
        {"SZ", "000001", 6}, {"sh", "600000", 9}, {"SH", "60000", 9},   {"SH", "6000000", 9}, {"", "600000", 9},
        {"SZ", "", 9},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(InstrumentClassifier::Classify(test.market, test.code), test.instrumentClass)
            << test.market << " " << test.code;
    }
}

TEST(InstrumentClassifier, SharesHaveTwoDecimalsAndEverythingElseThree)
{
    EXPECT_EQ(InstrumentClassifier::PriceDecimals("SH", "600000"), 2);
    EXPECT_EQ(InstrumentClassifier::PriceDecimals("SZ", "000001"), 2);
    EXPECT_EQ(InstrumentClassifier::PriceDecimals("SZ", "123001"), 3);
    EXPECT_EQ(InstrumentClassifier::PriceDecimals("SH", "510300"), 3);
    // An unknown market gets three decimals, even with a code that has two on SH.
    EXPECT_EQ(InstrumentClassifier::PriceDecimals("XX", "600000"), 3);
}

TEST(QuoteBoardFormats, VolumesShowInTenThousandsAndHundredMillions)
{
    // The unit is chosen from the value before rounding: 99994999 is below 100000000, so it
    // becomes 9999.4999 and rounds to 9999.50 in ten-thousands. NaN and infinity give a dash.
    const std::pair<double, const wchar_t*> cases[] = {
        {0, L"0"},           {9999, L"9999"},           {10000, L"1.00万"},
        {99994999, L"9999.50万"}, {100000000, L"1.00亿"}, {123456789, L"1.23亿"},
        {std::nan(""), L"-"}, {std::numeric_limits<double>::infinity(), L"-"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(MarketQuotationBoardElement::FormatVolumeText(value), text) << value;
    }
}

TEST(DropListText, BuildsTheListAndKeepsEveryTextAsItWas)
{
    EXPECT_EQ(BuildDropListJson({}), L"{\"list\":[]}");
    EXPECT_EQ(BuildDropListJson({L"a", L"b"}), L"{\"list\":[{\"id\":0,\"text\":\"a\"},{\"id\":1,\"text\":\"b\"}]}");
    // Each text needs other care in JSON: none at all, quotes, a backslash, control characters
    // with short escapes, and one without.
    const std::vector<std::wstring> items = {L"", L"say \"hi\"", L"back\\slash", L"line\nbreak\ttab", L"中文 \x01"};
    const std::shared_ptr<Json> parsed = Json::Parse(BuildDropListJson(items));
    ASSERT_EQ(parsed->GetLength(L"/list"), items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::wstring entry = L"/list/" + std::to_wstring(index);
        EXPECT_EQ(parsed->GetInt(entry + L"/id", -1), static_cast<long long>(index));
        // The fallback tells a member that is absent from the first item, whose text is really
        // empty.
        EXPECT_EQ(parsed->GetString(entry + L"/text", L"missing"), items[index]) << index;
    }
}

TEST(QuoteBoardJson, FlatObjectsParseAndNestedOnesDoNot)
{
    // The stale entry shows that a parse replaces the map instead of adding to it. A slash in a
    // name is kept as part of the name, not read as a path.
    std::map<std::wstring, std::wstring> members{{L"stale", L"x"}};
    EXPECT_TRUE(MarketQuotationBoardElement::ParseFlatJson(L"{\"value\":\"200\",\"oper\":\"\",\"a/b\":\"c\"}", members));
    EXPECT_EQ(members, (std::map<std::wstring, std::wstring>{{L"value", L"200"}, {L"oper", L""}, {L"a/b", L"c"}}));
    EXPECT_FALSE(MarketQuotationBoardElement::ParseFlatJson(L"{\"value\":{\"deep\":\"1\"}}", members));
    EXPECT_FALSE(MarketQuotationBoardElement::ParseFlatJson(L"{\"value\":[1]}", members));
    members = {{L"stale", L"x"}};
    // Text that is not JSON counts as an empty object: the call succeeds and clears the map. Just
    // nested values are refused.
    EXPECT_TRUE(MarketQuotationBoardElement::ParseFlatJson(L"not json", members));
    EXPECT_TRUE(members.empty());
}

}  // namespace
}  // namespace norvane::tessel::test
