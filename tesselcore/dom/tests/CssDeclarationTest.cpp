/*
 * Checks how a CSS declaration, given as a name and a text, becomes numbered properties in a
 * declaration block. Most of it is a table: each row is declared into a new block and the whole
 * content of that block is compared with the expected map, so a property too many fails as surely
 * as one missing. Two further tests cover what such single declarations cannot show: values
 * already in a block that a shorthand must not touch, and custom properties, which land in the
 * parse context. The fixture's context lives through all declarations of one test.
 */
#include "CssTestSupport.h"

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/CssVariableTexts.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using cssom::CssStyleDeclaration;
using N = CssPropertyName;

// What one declaration stores in an empty declaration block, read from the sheet "/client/css/main.css".
class CssDeclarationTest : public ::testing::Test {
protected:
    // Each call starts with an empty block, while the context is shared by the calls of a test, so
    // custom properties add up there. The result is returned by value and does not depend on the
    // block, which is released on return.
    Stored Declare(const std::wstring& name, const std::wstring& value)
    {
        const ObjectLocalPtr<CssStyleDeclaration> declaration(new CssStyleDeclaration);
        // The sheet's path matters for the rows with addresses: a relative one is expected to be
        // joined to the directory /client/css/.
        loader_.SetCssDeclaration(declaration, name, std::make_shared<const std::wstring>(value), L"/client/css/main.css",
                                  context_);
        return declaration->GetProperties();
    }

    // Builds the expected map of a shorthand that gives several properties one value, such as a
    // single margin for four sides.
    static Stored Same(std::initializer_list<N> numbers, const Variant& value)
    {
        Stored stored;
        for (const N number : numbers) {
            stored[number] = value;
        }
        return stored;
    }

    // Takes the first map by value and adds the second to the copy. Insert keeps an entry that is
    // already there, so on a shared number the first map would win; the maps merged here have no
    // number in common.
    static Stored Merge(Stored first, const Stored& second)
    {
        first.insert(second.begin(), second.end());
        return first;
    }

    const ResourceLoader loader_;
    // GoogleTest builds a new fixture for each test, so the custom variables start out empty in
    // each.
    cssom::CssParseContext context_;
};

// Colour components run from 0 to 1: the rows expect the half-transparent black from rgba(0, 0, 0,
// 0.5), and the red from both #FF0000 and rgb(255, 0, 0).
const Variant kHalfBlack = Rgba(0, 0, 0, 0.5f);
const Variant kRed = Rgba(1, 0, 0, 1);

// Two outcomes for unusable input must be kept apart. A known name with a value it does not take
// is expected to store an empty Variant, as display does for auto, while an unknown name stores
// nothing, shown by an empty map. Names are matched exactly: a capital letter in Display or a
// space after color is enough to make them unknown. A box-shadow that cannot be read as a whole,
// with too few lengths or a colour word it does not accept, also stores nothing.
TEST_F(CssDeclarationTest, EachNameStoresItsNumbers)
{
    // The texts are plain literals; Declare turns them into strings.
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
        // The complete content of the block, not just the entries of interest.
        Stored expected;
    };
    // Four-sided shorthands fill in missing values from the opposite side: 1px 2px 3px gives top
    // 1, right 2, bottom 3 and left 2, and a fifth value is dropped. A shorthand stores only what
    // its text mentions: flex with 2 0 has no basis, and a background-size of 10px no height. A
    // length in background-position is stored as keyword 3 plus an offset for that axis. Addresses
    // are joined to the sheet's directory without resolving "..", those starting with a slash stay
    // as they are, and src keeps the bare path where background-image keeps url().
    const Case cases[] = {
        {L"display", L"flex", {{N::Display, Keyword(4)}}},
        {L"display", L"inline", {{N::Display, Variant()}}},
        {L"display", L"auto", {{N::Display, Variant()}}},
        {L"display", L"inherit", {{N::Display, Inherit()}}},
        {L"overflow", L"hidden", {{N::OverflowX, Keyword(1)}, {N::OverflowY, Keyword(1)}}},
        {L"overflow", L"hidden scroll", {{N::OverflowX, Keyword(1)}, {N::OverflowY, Keyword(2)}}},
        {L"overflow", L"auto", {{N::OverflowX, Auto()}, {N::OverflowY, Auto()}}},
        {L"overflow-y", L"scroll", {{N::OverflowY, Keyword(2)}}},
        {L"z-index", L"10", {{N::ZIndex, Variant(10.0f)}}},
        {L"z-index", L"auto", {{N::ZIndex, Auto()}}},
        {L"width", L"auto", {{N::Width, Auto()}}},
        {L"top", L"50%", {{N::Top, Variant(cssom::Length(50, cssom::Unit::Percent))}}},
        {L"flex", L"1", {{N::FlexGrow, Variant(1.0f)}}},
        {L"flex", L"2 0", {{N::FlexGrow, Variant(2.0f)}, {N::FlexShrink, Variant(0.0f)}}},
        {L"flex", L"1 1 30px", {{N::FlexGrow, Variant(1.0f)}, {N::FlexShrink, Variant(1.0f)}, {N::FlexBasis, Px(30)}}},
        {L"flex", L"auto", {{N::FlexGrow, Variant()}}},
        {L"flex-flow", L"column", {{N::FlexDirection, Keyword(2)}}},
        {L"flex-flow", L"row-reverse wrap", {{N::FlexDirection, Keyword(1)}, {N::FlexWrap, Keyword(1)}}},
        {L"flex-direction", L"inherit", {{N::FlexDirection, Variant()}}},
        {L"margin", L"4px", Same({N::MarginTop, N::MarginRight, N::MarginBottom, N::MarginLeft}, Px(4))},
        {L"margin", L"1px 2px",
         {{N::MarginTop, Px(1)}, {N::MarginRight, Px(2)}, {N::MarginBottom, Px(1)}, {N::MarginLeft, Px(2)}}},
        {L"margin", L"1px 2px 3px",
         {{N::MarginTop, Px(1)}, {N::MarginRight, Px(2)}, {N::MarginBottom, Px(3)}, {N::MarginLeft, Px(2)}}},
        {L"margin", L"1px  2px 3px 4px 5px",
         {{N::MarginTop, Px(1)}, {N::MarginRight, Px(2)}, {N::MarginBottom, Px(3)}, {N::MarginLeft, Px(4)}}},
        {L"margin", L"auto", Same({N::MarginTop, N::MarginRight, N::MarginBottom, N::MarginLeft}, Auto())},
        {L"padding", L"auto", Same({N::PaddingTop, N::PaddingRight, N::PaddingBottom, N::PaddingLeft}, Variant())},
        {L"padding", L"1px 2px 3px 4px",
         {{N::PaddingTop, Px(1)}, {N::PaddingRight, Px(2)}, {N::PaddingBottom, Px(3)}, {N::PaddingLeft, Px(4)}}},
        {L"border", L"1px solid rgba(0, 0, 0, 0.5)",
         Merge(Merge(Same({N::BorderTopWidth, N::BorderRightWidth, N::BorderBottomWidth, N::BorderLeftWidth}, Px(1)),
                     Same({N::BorderTopStyle, N::BorderRightStyle, N::BorderBottomStyle, N::BorderLeftStyle},
                          Keyword(4))),
               Same({N::BorderTopColor, N::BorderRightColor, N::BorderBottomColor, N::BorderLeftColor}, kHalfBlack))},
        {L"border", L"2px",
         Same({N::BorderTopWidth, N::BorderRightWidth, N::BorderBottomWidth, N::BorderLeftWidth}, Px(2))},
        {L"border-top", L"1px dashed #FF0000",
         {{N::BorderTopWidth, Px(1)}, {N::BorderTopStyle, Keyword(3)}, {N::BorderTopColor, kRed}}},
        {L"border-right", L"3px dotted", {{N::BorderRightWidth, Px(3)}, {N::BorderRightStyle, Keyword(2)}}},
        {L"border-bottom", L"inherit", {{N::BorderBottomWidth, Inherit()}}},
        {L"border-left", L"0 none", {{N::BorderLeftWidth, Px(0)}, {N::BorderLeftStyle, Keyword(0)}}},
        {L"border-color", L"rgba(0, 0, 0, 0.5)",
         Same({N::BorderTopColor, N::BorderRightColor, N::BorderBottomColor, N::BorderLeftColor}, kHalfBlack)},
        {L"border-radius", L"1px 2px 3px",
         {{N::BorderTopLeftRadius, Px(1)},
          {N::BorderTopRightRadius, Px(2)},
          {N::BorderBottomRightRadius, Px(3)},
          {N::BorderBottomLeftRadius, Px(2)}}},
        {L"border-top-left-radius", L"auto", {{N::BorderTopLeftRadius, Variant()}}},
        {L"background", L"#FF0000", {{N::BackgroundColor, kRed}}},
        {L"background-color", L"inherit", {{N::BackgroundColor, Inherit()}}},
        {L"background-position", L"center 10px",
         {{N::BackgroundPositionX, Keyword(1)}, {N::BackgroundPositionY, Keyword(3)}, {N::BackgroundOffsetY, Px(10)}}},
        {L"background-position", L"5px",
         {{N::BackgroundPositionX, Keyword(3)}, {N::BackgroundOffsetX, Px(5)}}},
        {L"background-position", L"right bottom",
         {{N::BackgroundPositionX, Keyword(2)}, {N::BackgroundPositionY, Keyword(2)}}},
        {L"background-position", L"inherit",
         {{N::BackgroundPositionX, Keyword(3)}, {N::BackgroundOffsetX, Variant()}}},
        {L"background-size", L"cover", {{N::BackgroundSize, Keyword(0)}}},
        {L"background-size", L"50% 25%",
         {{N::BackgroundSize, Keyword(2)},
          {N::BackgroundWidth, Variant(cssom::Length(50, cssom::Unit::Percent))},
          {N::BackgroundHeight, Variant(cssom::Length(25, cssom::Unit::Percent))}}},
        {L"background-size", L"10px", {{N::BackgroundSize, Keyword(2)}, {N::BackgroundWidth, Px(10)}}},
        {L"background-repeat", L"no-repeat", {{N::BackgroundRepeat, Keyword(3)}}},
        {L"background-attachment", L"fixed", {{N::BackgroundAttachment, Keyword(1)}}},
        {L"background-image", L"none", {{N::BackgroundImage, Variant(L"")}}},
        {L"background-image", L"url('img/a.png')", {{N::BackgroundImage, Variant(L"url(/client/css/img/a.png)")}}},
        {L"background-image", L"url(\"../img/b.png\")",
         {{N::BackgroundImage, Variant(L"url(/client/css/../img/b.png)")}}},
        {L"background-image", L"url(/img/c.png)", {{N::BackgroundImage, Variant(L"url(/img/c.png)")}}},
        {L"background-image", L"linear-gradient(red, blue)",
         {{N::BackgroundImage, Variant(L"linear-gradient(red, blue)")}}},
        {L"src", L"url('fonts/a.ttf')", {{N::Src, Variant(L"/client/css/fonts/a.ttf")}}},
        {L"src", L"", {{N::Src, Variant(L"")}}},
        {L"font-family", L"\"Microsoft YaHei\"", {{N::FontFamily, Variant(L"Microsoft YaHei")}}},
        {L"font-family", L"' Arial '", {{N::FontFamily, Variant(L"Arial")}}},
        {L"font-size", L"12px", {{N::FontSize, Px(12)}}},
        {L"font-size", L"auto", {{N::FontSize, Variant()}}},
        {L"font-style", L"italic", {{N::FontStyle, Keyword(1)}}},
        {L"font-weight", L"700", {{N::FontWeight, Keyword(9)}}},
        {L"font-weight", L"bolder", {{N::FontWeight, Variant()}}},
        {L"color", L"rgb(255, 0, 0)", {{N::Color, kRed}}},
        {L"color", L"auto", {{N::Color, Variant()}}},
        {L"text-align", L"center", {{N::TextAlign, Keyword(2)}}},
        {L"line-height", L"1.5em", {{N::LineHeight, Variant(cssom::Length(1.5f, cssom::Unit::Em))}}},
        {L"pointer-events", L"none", {{N::PointerEvents, Keyword(0)}}},
        {L"cursor", L"pointer", {{N::Cursor, Keyword(4)}}},
        {L"cursor", L"auto", {{N::Cursor, Auto()}}},
        {L"white-space", L"nowrap", {{N::WhiteSpace, Keyword(1)}}},
        {L"text-overflow", L"ellipsis", {{N::TextOverflow, Keyword(1)}}},
        {L"box-shadow", L"0 2px 4px rgba(0, 0, 0, 0.5)",
         {{N::BoxShadowOffsetX, Px(0)},
          {N::BoxShadowOffsetY, Px(2)},
          {N::BoxShadowBlur, Px(4)},
          {N::BoxShadowSpread, Px(0)},
          {N::BoxShadowColor, kHalfBlack}}},
        {L"box-shadow", L"1px 2px 3px 4px rgba(0, 0, 0, 0.5)",
         {{N::BoxShadowOffsetX, Px(1)},
          {N::BoxShadowOffsetY, Px(2)},
          {N::BoxShadowBlur, Px(3)},
          {N::BoxShadowSpread, Px(4)},
          {N::BoxShadowColor, kHalfBlack}}},
        {L"box-shadow", L"1px 2px 3px #FF0000",
         {{N::BoxShadowOffsetX, Px(1)},
          {N::BoxShadowOffsetY, Px(2)},
          {N::BoxShadowBlur, Px(3)},
          {N::BoxShadowSpread, Px(0)},
          {N::BoxShadowColor, kRed}}},
        {L"box-shadow", L"1px 2px 3px 4px black", {}},
        {L"box-shadow", L"1px 2px", {}},
        {L"Display", L"block", {}},
        {L"color ", L"#FF0000", {}},
        {L"overflow-z", L"hidden", {}},
        {L"--", L"1px", {}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows, each
    // with its name and value since the rows have no other label.
    for (const Case& c : cases) {
        EXPECT_EQ(Declare(c.name, c.value), c.expected)
            << Utility::ConvertString(c.name) << ": " << Utility::ConvertString(c.value);
    }
}

// Unlike the table, this begins with a block that holds values, because a shorthand that reset its
// missing parts could not be told from one that skips them by the stored numbers alone when the
// block is empty.
TEST_F(CssDeclarationTest, AShorthandLeavesTheNumbersItDoesNotMentionAlone)
{
    const ObjectLocalPtr<CssStyleDeclaration> declaration(new CssStyleDeclaration);
    // Both values are ones the declarations below do not mention: flex with 1 speaks only of the
    // grow factor, and center 10px has an offset only for the vertical axis.
    declaration->SetProperty(N::FlexShrink, Variant(0.0f));
    declaration->SetProperty(N::BackgroundOffsetX, Px(7));
    // Deduction turns the literals into const wchar_t pointers, so the two pairs have one type
    // although their texts differ in length, which the braced list needs.
    for (const auto& [name, value] : {std::pair{L"flex", L"1"}, std::pair{L"background-position", L"center 10px"}}) {
        loader_.SetCssDeclaration(declaration, name, std::make_shared<const std::wstring>(value), L"/a.css", context_);
    }
    EXPECT_EQ(declaration->GetPropertyValue(N::FlexGrow), Variant(1.0f));
    EXPECT_EQ(declaration->GetPropertyValue(N::FlexShrink), Variant(0.0f));
    // The basis was neither set beforehand nor mentioned, and reading a number that is not there
    // yields an empty Variant.
    EXPECT_EQ(declaration->GetPropertyValue(N::FlexBasis), Variant());
    EXPECT_EQ(declaration->GetPropertyValue(N::BackgroundOffsetX), Px(7));
}

// The name and the raw text go into the context's variables, and the block returned by Declare
// stays empty.
TEST_F(CssDeclarationTest, ACustomPropertyGoesIntoTheContextOnly)
{
    EXPECT_TRUE(Declare(L"--gap", L"8px").empty());
    // Comparing whole maps also shows that no other variable has appeared. The extra parentheses
    // keep the macro from splitting its argument at the comma between the template arguments.
    EXPECT_EQ(VariableTexts(context_.customVariables), (std::map<std::wstring, std::wstring>{{L"--gap", L"8px"}}));
    // Declared a second time in the same context, so the new text must replace 8px. It holds two
    // lengths and is kept as written, not split or parsed.
    Declare(L"--gap", L"4px 2px");
    Declare(L"--main-color", L"#FF0000");
    EXPECT_EQ(VariableTexts(context_.customVariables),
              (std::map<std::wstring, std::wstring>{{L"--gap", L"4px 2px"}, {L"--main-color", L"#FF0000"}}));
}

}  // namespace
}  // namespace norvane::tessel::test
