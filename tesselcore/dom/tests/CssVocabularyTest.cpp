/*
 * Pins down the loader's keyword table and its value parsers. One part walks a written-out list of
 * properties and keywords, compares its sizes with the table and looks each entry up through
 * ParseKeywordValue. The other gives single texts to the keyword, number, length and colour
 * parsers and compares the Variant that comes back, where an empty Variant means that the text was
 * refused.
 */
#include "CssTestSupport.h"

#include "tesselcore/dom/CssVocabulary.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;

// One property with its keywords. The property is held as the plain number of its CssPropertyName,
// which is what the loader's table is searched by, and is cast back for ParseKeywordValue.
struct KeywordList {
    std::int32_t property;
    // The numbers can have gaps, as in the first list, where block is 1 and inline-block 3, so
    // they are written out and not taken from the position.
    std::vector<std::pair<const wchar_t*, std::int32_t>> keywords;
};

// The keyword lists as the style sheets of the pages rely on them.
const KeywordList kExpectedKeywords[] = {
    {0, {{L"none", 0}, {L"block", 1}, {L"inline-block", 3}, {L"flex", 4}}},
    {1, {{L"visible", 0}, {L"hidden", 1}}},
    {2, {{L"visible", 0}, {L"hidden", 1}, {L"scroll", 2}}},
    {5, {{L"absolute", 0}, {L"fixed", 1}, {L"relative", 2}, {L"static", 3}}},
    {13, {{L"row", 0}, {L"row-reverse", 1}, {L"column", 2}, {L"column-reverse", 3}}},
    {14, {{L"nowrap", 0}, {L"wrap", 1}, {L"wrap-reverse", 2}}},
    {15, {{L"flex-start", 0}, {L"flex-end", 1}, {L"center", 2}, {L"space-between", 3}, {L"space-around", 4},
          {L"space-evenly", 5}}},
    {16, {{L"flex-start", 0}, {L"flex-end", 1}, {L"center", 2}, {L"baseline", 3}, {L"stretch", 4}}},
    {17, {{L"flex-start", 0}, {L"flex-end", 1}, {L"center", 2}, {L"space-between", 3}, {L"space-around", 4},
          {L"stretch", 5}}},
    {33, {{L"none", 0}, {L"hidden", 1}, {L"dotted", 2}, {L"dashed", 3}, {L"solid", 4}}},
    {47, {{L"left", 0}, {L"center", 1}, {L"right", 2}}},
    {48, {{L"top", 0}, {L"center", 1}, {L"bottom", 2}}},
    {51, {{L"cover", 0}, {L"contain", 1}}},
    {54, {{L"repeat", 0}, {L"repeat-x", 1}, {L"repeat-y", 2}, {L"no-repeat", 3}}},
    {55, {{L"scroll", 0}, {L"fixed", 1}}},
    {59, {{L"normal", 0}, {L"italic", 1}, {L"oblique", 2}}},
    {60, {{L"normal", 0}, {L"smallCaps", 1}}},
    {61, {{L"normal", 0}, {L"bold", 1}, {L"light", 2}, {L"100", 3}, {L"200", 4}, {L"300", 5}, {L"400", 6},
          {L"500", 7}, {L"600", 8}, {L"700", 9}, {L"800", 10}, {L"900", 11}}},
    {64, {{L"start", 0}, {L"end", 1}, {L"center", 2}, {L"left", 3}, {L"right", 4}}},
    {66, {{L"none", 0}}},
    {67, {{L"default", 0},      {L"none", 1},         {L"context-menu", 2}, {L"help", 3},
          {L"pointer", 4},      {L"progress", 5},     {L"wait", 6},         {L"cell", 7},
          {L"crosshair", 8},    {L"text", 9},         {L"vertical-text", 10}, {L"alias", 11},
          {L"copy", 12},        {L"move", 13},        {L"no-drop", 14},     {L"not-allowed", 15},
          {L"grab", 16},        {L"grabbing", 17},    {L"all-scroll", 18},  {L"col-resize", 19},
          {L"row-resize", 20},  {L"n-resize", 21},    {L"e-resize", 22},    {L"s-resize", 23},
          {L"w-resize", 24},    {L"ne-resize", 25},   {L"nw-resize", 26},   {L"se-resize", 27},
          {L"sw-resize", 28},   {L"ew-resize", 29},   {L"ns-resize", 30},   {L"nesw-resize", 31},
          {L"nwse-resize", 32}, {L"zoom-in", 33},     {L"zoom-out", 34}}},
    {68, {{L"normal", 0}, {L"nowrap", 1}}},
    {69, {{L"clip", 0}, {L"ellipsis", 1}}},
};

TEST(CssKeywordTableTest, TheLoaderHoldsEveryKeywordOfEveryPropertyAndNothingElse)
{
    const ResourceLoader loader;
    const ResourceLoader::CssKeywordTable& table = loader.GetCssKeywords();
    // Equal sizes here and for each list below, together with every listed keyword being found,
    // leave no room for an extra property or keyword in the table.
    EXPECT_EQ(table.size(), std::size(kExpectedKeywords));
    for (const KeywordList& list : kExpectedKeywords) {
        const auto found = table.find(list.property);
        // The iterator is dereferenced next, so a missing property has to stop the test.
        ASSERT_NE(found, table.end()) << "property " << list.property;
        EXPECT_EQ(found->second.size(), list.keywords.size()) << "property " << list.property;
        for (const auto& [keyword, value] : list.keywords) {
            // With both flags off, neither auto nor inherit can supply the result; it has to come
            // from the property's own keywords.
            EXPECT_EQ(loader.ParseKeywordValue(static_cast<CssPropertyName>(list.property), keyword, false, false),
                      Keyword(value))
                << "property " << list.property << " keyword " << Utility::ConvertString(keyword);
        }
    }
}

TEST(CssKeywordTableTest, CursorIdsAreTheCursorKeywordsInIdOrder)
{
    const auto cursors = cssom::CssCursorTable();
    ASSERT_EQ(cursors.size(), 35u);
    // Position and value agree for all 35 entries, 0 to 34, so the table can be indexed by cursor
    // id. A keyword put in the middle without renumbering the rest would fail here.
    for (std::size_t id = 0; id < cursors.size(); ++id) {
        EXPECT_EQ(cursors[id].value, static_cast<std::int32_t>(id));
        EXPECT_EQ(cursors[id].property, CssPropertyName::Cursor);
    }
}

TEST(CssKeywordTableTest, KeywordsAreMatchedExactlyAndOnlyForTheirProperty)
{
    const ResourceLoader loader;
    struct Case {
        CssPropertyName property;
        const wchar_t* text;
    };
    // Case isn't folded and blanks aren't trimmed, so 'Block' and ' block' are refused. A number
    // isn't taken in place of a keyword, and scroll, which other properties know, doesn't count
    // for visibility.
    const Case refused[] = {
        {CssPropertyName::Display, L"inline"},
        {CssPropertyName::Display, L"Block"},
        {CssPropertyName::Display, L" block"},
        {CssPropertyName::Display, L"2"},
        {CssPropertyName::Visibility, L"scroll"},
        {CssPropertyName::FontVariant, L"small-caps"},
        {CssPropertyName::Width, L"none"},
    };
    for (const Case& c : refused) {
        // Both flags are on, so these texts are refused even where auto and inherit would be
        // accepted.
        EXPECT_EQ(loader.ParseKeywordValue(c.property, c.text, true, true), Variant())
            << Utility::ConvertString(c.text);
    }
}

TEST(CssValueParserTest, AutoAndInheritOnlyWhereAllowed)
{
    const ResourceLoader loader;
    const CssPropertyName display = CssPropertyName::Display;
    struct Case {
        const char* what;
        Variant got;
        Variant expected;
    };
    // The first flag allows inherit and the second auto; the colour parser has only the one for
    // inherit. A special word that isn't allowed gives an empty Variant, but other unreadable text
    // gives a default: 'abc' is 0, 'wide' is 0 pixels and 'red' is opaque black. The number parser
    // ignores a unit, so '3px' is 3.
    const Case cases[] = {
        {"keyword auto allowed", loader.ParseKeywordValue(display, L"auto", false, true), Auto()},
        {"keyword auto refused", loader.ParseKeywordValue(display, L"auto", true, false), Variant()},
        {"keyword inherit allowed", loader.ParseKeywordValue(display, L"inherit", true, false), Inherit()},
        {"keyword inherit refused", loader.ParseKeywordValue(display, L"inherit", false, true), Variant()},
        {"number auto", ResourceLoader::ParseNumberValue(L"auto", false, true), Auto()},
        {"number inherit refused", ResourceLoader::ParseNumberValue(L"inherit", false, true), Variant()},
        {"number", ResourceLoader::ParseNumberValue(L"2.5", false, false), Variant(2.5f)},
        {"number with a unit", ResourceLoader::ParseNumberValue(L"3px", false, false), Variant(3.0f)},
        {"no number", ResourceLoader::ParseNumberValue(L"abc", false, false), Variant(0.0f)},
        {"length auto refused", ResourceLoader::ParseLengthValue(L"auto", true, false), Variant()},
        {"length inherit", ResourceLoader::ParseLengthValue(L"inherit", true, false), Inherit()},
        {"length", ResourceLoader::ParseLengthValue(L"50%", false, false),
         Variant(cssom::Length(50, cssom::Unit::Percent))},
        {"no length", ResourceLoader::ParseLengthValue(L"wide", false, false), Px(0)},
        {"colour auto", ResourceLoader::ParseColorValue(L"auto", true), Variant()},
        {"colour inherit", ResourceLoader::ParseColorValue(L"inherit", true), Inherit()},
        {"colour inherit refused", ResourceLoader::ParseColorValue(L"inherit", false), Variant()},
        {"colour", ResourceLoader::ParseColorValue(L"#FF0000", false), Rgba(1, 0, 0, 1)},
        {"no colour", ResourceLoader::ParseColorValue(L"red", false), Rgba(0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        // The values don't show which text they came from, so the label names the case.
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
