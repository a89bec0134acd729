/*
 * Drives style rules, declarations and sheets directly, with no page loaded, and pins how they
 * answer odd input. A rule splits its selector text and owns one declaration; a sheet keeps its
 * rules by index and links itself to them. An element's own declaration also marks the element for
 * restyling when a value really changes. Out of range, a declaration throws and logs an error,
 * while the rule list and the sheet list answer null.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/StyleSheetList.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using cssom::CssPseudoClass;
using cssom::CssPseudoElement;
using cssom::CssStyleDeclaration;
using cssom::CssStyleRule;
using cssom::CssStyleSheet;

// The text is cut at its first colon, and what follows must match a known pseudo name, colons and
// letter case included. So div:before and a:hover::after keep their selectors but get no pseudo
// part, and a:Hover fails on its capital. Spaces are trimmed when there is a colon, so " p : hover
// " gives p and Hover, while " p " without one stays as it is.
TEST(CssStyleRuleTest, TheSelectorTextSplitsIntoSelectorAndPseudoPart)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* selector;
        CssPseudoClass pseudoClass;
        CssPseudoElement pseudoElement;
    };
    const Case cases[] = {
        {L".item:hover", L".item", CssPseudoClass::Hover, CssPseudoElement::None},
        {L"div::after", L"div", CssPseudoClass::None, CssPseudoElement::After},
        {L"div::before", L"div", CssPseudoClass::None, CssPseudoElement::Before},
        {L"div:before", L"div", CssPseudoClass::None, CssPseudoElement::None},
        {L":active", L"", CssPseudoClass::Active, CssPseudoElement::None},
        {L" p : hover ", L"p", CssPseudoClass::Hover, CssPseudoElement::None},
        {L" p ", L" p ", CssPseudoClass::None, CssPseudoElement::None},
        {L"a:hover::after", L"a", CssPseudoClass::None, CssPseudoElement::None},
        {L"a:Hover", L"a", CssPseudoClass::None, CssPseudoElement::None},
        {L"a:", L"a", CssPseudoClass::None, CssPseudoElement::None},
    };
    for (const Case& c : cases) {
        CssStyleRule rule;
        // Starts from a rule that already has Active, so a case expecting None also shows that the
        // second call clears the old pseudo part.
        rule.SetSelectorText(L"#old:active");
        rule.SetSelectorText(c.text);
        EXPECT_EQ(rule.GetSelectorText(), c.text);
        EXPECT_EQ(rule.GetSelector(), c.selector) << Utility::ConvertString(c.text);
        EXPECT_EQ(rule.GetPseudoClass(), c.pseudoClass) << Utility::ConvertString(c.text);
        EXPECT_EQ(rule.GetPseudoElement(), c.pseudoElement) << Utility::ConvertString(c.text);
    }
}

TEST(CssStyleRuleTest, TheRuleMakesItsDeclarationOnce)
{
    const ObjectLocalPtr<CssStyleRule> rule = Make<CssStyleRule>();
    EXPECT_EQ(rule->GetType(), cssom::CssRuleType::Style);
    const ObjectLocalPtr<CssStyleDeclaration> style = rule->GetStyle();
    EXPECT_TRUE(rule->GetStyle() == style);
    EXPECT_TRUE(style->GetParentRule() == rule);
    // A rule made on its own belongs to no sheet; the link is set when a sheet takes the rule in.
    EXPECT_FALSE(rule->GetParentStyleSheet());
}

TEST(CssStyleDeclarationTest, ChangingAnInlineDeclarationRestylesItsElement)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    const ObjectLocalPtr<CssStyleDeclaration> style = element->GetStyle();
    style->SetProperty(CssPropertyName::FlexGrow, Variant(1.0f));
    // Drops the flags left by the first set, so the checks below see just what the next call
    // raises.
    element->GetRenderState().state = 0;

    style->SetProperty(CssPropertyName::FlexGrow, Variant(1.0f));
    EXPECT_EQ(element->GetRenderState().state, 0u);
    // The same number of another type is another value.
    style->SetProperty(CssPropertyName::FlexGrow, Variant(1));
    EXPECT_TRUE(element->GetRenderState().Has(dom::NodeState::StyleDirty));
    EXPECT_TRUE(style->GetPropertyValue(CssPropertyName::FlexGrow).IsInt());

    element->GetRenderState().state = 0;
    // Removing an unset property answers null and must leave the element alone; removing a set one
    // hands back the old value and restyles.
    EXPECT_TRUE(style->RemoveProperty(CssPropertyName::Width).IsNull());
    EXPECT_EQ(element->GetRenderState().state, 0u);
    EXPECT_EQ(style->RemoveProperty(CssPropertyName::FlexGrow).GetInt(), 1);
    EXPECT_TRUE(element->GetRenderState().Has(dom::NodeState::StyleDirty));
    EXPECT_EQ(style->GetLength(), 0);
}

TEST(CssStyleDeclarationTest, IndexingListsPropertiesByNumberAndRefusesOutOfRange)
{
    CssStyleDeclaration style;
    // Set as Color, Display, Width but listed as Display, Width, Color: an index is not the order
    // of insertion, so adding a property can shift later ones.
    style.SetProperty(CssPropertyName::Color, Variant(Color(L"#ff0000")));
    style.SetProperty(CssPropertyName::Display, Variant(cssom::CssPropertyEnum(4)));
    style.SetProperty(CssPropertyName::Width, Variant(cssom::Length(10, cssom::Unit::Pixels)));
    ASSERT_EQ(style.GetLength(), 3);
    EXPECT_EQ(style[0], CssPropertyName::Display);
    EXPECT_EQ(style[1], CssPropertyName::Width);
    EXPECT_EQ(style[2], CssPropertyName::Color);
    EXPECT_TRUE(style.GetPropertyValue(CssPropertyName::Height).IsNull());

    for (const int index : {3, -1}) {
        // Made anew in each pass, so the count of one line belongs to this index alone.
        LogCapture log;
        try {
            (void)style[index];
            ADD_FAILURE() << index;
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetMessageAsString(), L"NotFoundError: array index out of range.");
        }
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr("<error> <norvane::tessel::cssom::CssStyleDeclaration::operator []:"));
        EXPECT_THAT(log.Lines()[0], testing::EndsWith("> - NotFoundError: array index out of range."));
    }
    EXPECT_EQ(style.GetLength(), 3);
}

TEST(CssStyleSheetTest, RulesAreInsertedAppendedAndDeletedByIndex)
{
    const ObjectLocalPtr<CssStyleSheet> sheet = Make<CssStyleSheet>();
    const auto rule = [](const wchar_t* selector) {
        ObjectLocalPtr<CssStyleRule> made = Make<CssStyleRule>();
        made->SetSelectorText(selector);
        return ObjectLocalPtr<cssom::CssRule>(made);
    };
    const auto selectors = [&sheet] {
        std::vector<std::wstring> texts;
        const ObjectLocalPtr<cssom::CssRuleList> rules = sheet->GetCssRules();
        for (int i = 0; i < rules->GetLength(); ++i) {
            texts.push_back((*rules)[i].Cast<CssStyleRule>()->GetSelectorText());
        }
        return texts;
    };

    EXPECT_EQ(sheet->InsertRule(rule(L"a"), 0), 0);
    EXPECT_EQ(sheet->AppendRule(rule(L"b")), 1);
    // With two rules held, index 5 is past the end and the rule lands at 2; -1 appends as well, at
    // 3. The return value is the index really used.
    EXPECT_EQ(sheet->InsertRule(rule(L"c"), 5), 2);
    EXPECT_EQ(sheet->InsertRule(rule(L"d"), -1), 3);
    EXPECT_EQ(sheet->InsertRule(rule(L"e"), 1), 1);
    EXPECT_THAT(selectors(), testing::ElementsAre(L"a", L"e", L"b", L"c", L"d"));

    // Five rules are held, so 5 and -1 name none and are ignored without an error; the call with 0
    // removes one, which is a.
    sheet->DeleteRule(5);
    sheet->DeleteRule(-1);
    sheet->DeleteRule(0);
    EXPECT_THAT(selectors(), testing::ElementsAre(L"e", L"b", L"c", L"d"));

    const ObjectLocalPtr<cssom::CssRuleList> rules = sheet->GetCssRules();
    // Four rules remain, so 4 is the first index past the end.
    EXPECT_FALSE((*rules)[-1]);
    EXPECT_FALSE((*rules)[4]);
    EXPECT_TRUE((*rules)[0]->GetParentStyleSheet() == sheet);
}

TEST(CssStyleSheetTest, ASheetListAnswersNullOutOfRange)
{
    cssom::StyleSheetList list;
    const ObjectLocalPtr<CssStyleSheet> sheet = Make<CssStyleSheet>();
    sheet->SetHref(L"/a.css");
    list.Append(sheet);
    EXPECT_EQ(list.GetLength(), 1);
    EXPECT_EQ(list[0]->GetHref(), L"/a.css");
    EXPECT_FALSE(list[1]);
    EXPECT_FALSE(list[-1]);
}

}  // namespace
}  // namespace norvane::tessel::test
