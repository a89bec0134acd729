/*
 * Feeds short CSS texts to the loader and checks the rules, stored values, error messages and
 * context state that come back. Parse hands each text to ResourceLoader::ParseCss with the
 * fixture's one context, and the other helpers read the outcome. That context carries custom
 * properties and the amount of copied text from one Parse call to the next within a test, so the
 * order of calls matters. A text that parses can change what later ones see, while a refused one
 * leaves the context as it was.
 */
#include "CssTestSupport.h"

#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/CssVariableTexts.h"
#include "tesselcore/testsupport/CustomPropertySheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using cssom::CssPseudoClass;
using cssom::CssPseudoElement;
using cssom::CssStyleRule;
using cssom::CssStyleSheet;
using N = CssPropertyName;

const Variant kRed = Rgba(1, 0, 0, 1);

class CssParserTest : public ::testing::Test {
protected:
    // The source name is what error messages quote and what relative url() values resolve against:
    // fonts/icons.ttf in /client/t.css is stored as /client/fonts/icons.ttf.
    ObjectLocalPtr<CssStyleSheet> Parse(const std::wstring& text, const std::wstring& source = L"/client/t.css")
    {
        return loader_.ParseCss(text, context_, source);
    }

    // The error message of a text that fails, or nothing when it parses.
    std::optional<std::wstring> Failure(const std::wstring& text)
    {
        try {
            Parse(text);
        } catch (const Exception& failure) {
            return failure.GetMessageAsString();
        }
        return std::nullopt;
    }

    static ObjectLocalPtr<CssStyleRule> Rule(const ObjectLocalPtr<CssStyleSheet>& sheet, int index)
    {
        return (*sheet->GetCssRules())[index].Cast<CssStyleRule>();
    }

    // What the only rule of a one-rule text stores.
    Stored Declarations(const std::wstring& text)
    {
        const ObjectLocalPtr<CssStyleSheet> sheet = Parse(text);
        // ASSERT_EQ can't be used in a function that returns a value, so the length is tested
        // again below to keep Rule from indexing an empty list.
        EXPECT_EQ(sheet->GetCssRules()->GetLength(), 1) << Utility::ConvertString(text);
        if (sheet->GetCssRules()->GetLength() < 1) {
            return Stored();
        }
        return Rule(sheet, 0)->GetStyle()->GetProperties();
    }

    const ResourceLoader loader_;
    // gtest builds a new fixture for each test, so no custom property or count reaches the next
    // test.
    cssom::CssParseContext context_;
};

TEST_F(CssParserTest, TextsWithoutRulesGiveAnEmptySheetNamedBySource)
{
    // A comment that is never closed runs to the end of the text and is no error.
    for (const wchar_t* text : {L"", L"/* only a comment */", L"  \r\n\t", L"/* unterminated"}) {
        const ObjectLocalPtr<CssStyleSheet> sheet = Parse(text, L"/client/empty.css");
        EXPECT_EQ(sheet->GetCssRules()->GetLength(), 0) << Utility::ConvertString(text);
        EXPECT_EQ(sheet->GetHref(), L"/client/empty.css");
    }
}

TEST_F(CssParserTest, RulesKeepTextOrderAndSelectorsLoseTheirBlanks)
{
    // Blanks are removed from a selector, so '.list  .item:hover' is kept as '.list.item:hover'.
    // The pseudo-class or pseudo-element stays in the selector text but is split off from the
    // selector: 'div::after' gives 'div' and After.
    const ObjectLocalPtr<CssStyleSheet> sheet = Parse(
        L".a{color:#FF0000;}\n"
        L".list  .item:hover {\n  display: flex;\n  width: 10px;\n}\n"
        L"h1, h2 {display:block;}\n"
        L"div::after{display:none;}\n"
        L"@font-face { font-family: \"Icons\"; src: url('fonts/icons.ttf'); }\n");
    ASSERT_EQ(sheet->GetCssRules()->GetLength(), 5);
    struct Expected {
        const wchar_t* selectorText;
        const wchar_t* selector;
        CssPseudoClass pseudoClass;
        CssPseudoElement pseudoElement;
        Stored stored;
    };
    // A keyword's number has meaning only with its property: 4 is flex for display here and solid
    // for a border style in the next test. The quotes around a font name or a url are not stored.
    const Expected expected[] = {
        {L".a", L".a", CssPseudoClass::None, CssPseudoElement::None, {{N::Color, kRed}}},
        {L".list.item:hover", L".list.item", CssPseudoClass::Hover, CssPseudoElement::None,
         {{N::Display, Keyword(4)}, {N::Width, Px(10)}}},
        {L"h1,h2", L"h1,h2", CssPseudoClass::None, CssPseudoElement::None, {{N::Display, Keyword(1)}}},
        {L"div::after", L"div", CssPseudoClass::None, CssPseudoElement::After, {{N::Display, Keyword(0)}}},
        {L"@font-face", L"@font-face", CssPseudoClass::None, CssPseudoElement::None,
         {{N::FontFamily, Variant(L"Icons")}, {N::Src, Variant(L"/client/fonts/icons.ttf")}}},
    };
    for (int index = 0; index < 5; ++index) {
        const ObjectLocalPtr<CssStyleRule> rule = Rule(sheet, index);
        EXPECT_EQ(rule->GetSelectorText(), expected[index].selectorText);
        EXPECT_EQ(rule->GetSelector(), expected[index].selector);
        EXPECT_EQ(rule->GetPseudoClass(), expected[index].pseudoClass);
        EXPECT_EQ(rule->GetPseudoElement(), expected[index].pseudoElement);
        EXPECT_EQ(rule->GetStyle()->GetProperties(), expected[index].stored) << "rule " << index;
    }
}

TEST_F(CssParserTest, NamesAndValuesAsTheDeclarationReceivesThem)
{
    struct Case {
        const wchar_t* text;
        Stored expected;
    };
    // A blank between name and colon makes the declaration store nothing, yet the rule stays. A
    // line break in a value is dropped while a run of blanks becomes one, hence 'Segoe UI' with
    // the indent and 'SegoeUI' without it. A comment is skipped before a value begins and kept as
    // text once it has begun. An open rule at the end of the text is kept, but its last
    // declaration is lost without a semicolon.
    const Case cases[] = {
        {L".a{color :#FF0000;}", {}},
        {L".a{border:1px\tsolid   rgba(255,  0, 0, 1) ;}",
         {{N::BorderTopWidth, Px(1)}, {N::BorderRightWidth, Px(1)}, {N::BorderBottomWidth, Px(1)},
          {N::BorderLeftWidth, Px(1)}, {N::BorderTopStyle, Keyword(4)}, {N::BorderRightStyle, Keyword(4)},
          {N::BorderBottomStyle, Keyword(4)}, {N::BorderLeftStyle, Keyword(4)}, {N::BorderTopColor, kRed},
          {N::BorderRightColor, kRed}, {N::BorderBottomColor, kRed}, {N::BorderLeftColor, kRed}}},
        {L".a{font-family:Segoe\n    UI;}", {{N::FontFamily, Variant(L"Segoe UI")}}},
        {L".a{font-family:Segoe\nUI;}", {{N::FontFamily, Variant(L"SegoeUI")}}},
        {L".a{font-family:Arial /* not a comment here */;}", {{N::FontFamily, Variant(L"Arial /* not a comment here */")}}},
        {L".a{/* skipped */color:#FF0000;}", {{N::Color, kRed}}},
        {L".a{color: /* skipped */ #FF0000;}", {{N::Color, kRed}}},
        {L".a{color:#FF0000;/* a; b: c */}", {{N::Color, kRed}}},
        {L".a{color:#FF0000;} /* between */ ", {{N::Color, kRed}}},
        {L".a{color:#FF0000;display:block", {{N::Color, kRed}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Declarations(c.text), c.expected) << Utility::ConvertString(c.text);
    }
}

TEST_F(CssParserTest, FaultsReportTheCharacterItsPlaceAndWhatIsWrong)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L".a{color:red}", L"ParseError: Unexpected '}' in /client/t.css on line 1 column 13."},
        {L".a{;}", L"ParseError: Unexpected ';' in /client/t.css on line 1 column 4."},
        {L"{color:red;}", L"ParseError: Unexpected '{' in /client/t.css on line 1 column 1, empty selector."},
        {L".a{\n  :red;}", L"ParseError: Unexpected ':' in /client/t.css on line 2 column 3, empty property name."},
        {L".a{color:;}", L"ParseError: Unexpected ';' in /client/t.css on line 1 column 10, empty property value."},
        {L".a{color:  ;}", L"ParseError: Unexpected ';' in /client/t.css on line 1 column 12, empty property value."},
        {L".a{color:var(--missing);}",
         L"ParseError: Unexpected ';' in /client/t.css on line 1 column 24, empty property value."},
        {L".a{b}", L"ParseError: Unexpected '}' in /client/t.css on line 1 column 5."},
        {L"}", L"ParseError: Unexpected '}' in /client/t.css on line 1 column 1."},
        {L".a;", L"ParseError: Unexpected ';' in /client/t.css on line 1 column 3."},
        {L".a{color:red:blue;}", L"ParseError: Unexpected ':' in /client/t.css on line 1 column 13."},
        {L".a{color:red{}", L"ParseError: Unexpected '{' in /client/t.css on line 1 column 13."},
        {L".a{background-image:url(http://host/a.png);}",
         L"ParseError: Unexpected ':' in /client/t.css on line 1 column 29."},
        {L"@media screen{.a{color:red;}}", L"ParseError: Unexpected '{' in /client/t.css on line 1 column 17."},
        {L".a{width:var(--w;x);}", L"ParseError: Unexpected ';' in /client/t.css on line 1 column 17."},
        {L".a{}\n\n\n}", L"ParseError: Unexpected '}' in /client/t.css on line 4 column 1."},
        {L".a{}\r\n\r\n.b{}\r\n\t}", L"ParseError: Unexpected '}' in /client/t.css on line 4 column 2."},
    };
    for (const Case& c : cases) {
        // Failure gives an empty optional for a text that parses, which never equals a wrapped
        // message, so a missing error fails the case as well.
        EXPECT_EQ(Failure(c.text), std::optional<std::wstring>(c.message)) << Utility::ConvertString(c.text);
    }
}

TEST_F(CssParserTest, VarReferencesAreReplacedByTheContextsCustomProperties)
{
    Parse(L":root{--main:#FF0000;--font:Arial;--wide:1px  solid;}");
    // Runs of blanks are reduced before the value is stored, so a reference inserts the short
    // form.
    EXPECT_EQ(*context_.customVariables.at(L"--wide"), L"1px solid");
    struct Case {
        const wchar_t* text;
        Stored expected;
    };
    // A reference ends at the first closing parenthesis. In var(--fo(nt)) the inner opening one is
    // dropped, which names --font, and the second closing one stays as text: 'Arial)'. A blank
    // before the parenthesis is allowed, but var at the end of a longer word is plain text. With a
    // fallback nothing is inserted, which leaves 'x'. In the last case a property serves the next
    // declaration of its own rule and isn't among the stored values.
    const Case cases[] = {
        {L".a{color:var(--main);}", {{N::Color, kRed}}},
        {L".a{border-top:1px solid var( --main );}",
         {{N::BorderTopWidth, Px(1)}, {N::BorderTopStyle, Keyword(4)}, {N::BorderTopColor, kRed}}},
        {L".a{font-family:x var(--font) y;}", {{N::FontFamily, Variant(L"x Arial y")}}},
        {L".a{font-family:var (--font);}", {{N::FontFamily, Variant(L"Arial")}}},
        {L".a{font-family:f(var(--font));}", {{N::FontFamily, Variant(L"f(Arial)")}}},
        {L".a{font-family:a,var(--font);}", {{N::FontFamily, Variant(L"a,Arial")}}},
        {L".a{font-family:somevar(--font);}", {{N::FontFamily, Variant(L"somevar(--font)")}}},
        {L".a{font-family:x var(--font, serif);}", {{N::FontFamily, Variant(L"x")}}},
        {L".a{font-family:var(--fo(nt));}", {{N::FontFamily, Variant(L"Arial)")}}},
        {L".a{border-left:var(--wide) var(--main);}",
         {{N::BorderLeftWidth, Px(1)}, {N::BorderLeftStyle, Keyword(4)}, {N::BorderLeftColor, kRed}}},
        {L".a{--gap:var(--font) 8px;font-family:var(--gap);}", {{N::FontFamily, Variant(L"Arial 8px")}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Declarations(c.text), c.expected) << Utility::ConvertString(c.text);
    }
}

TEST_F(CssParserTest, ASheetSeesOnlyTheCustomPropertiesDeclaredBeforeIt)
{
    // References are resolved while the text is read, so declaring --late afterwards doesn't alter
    // the first sheet, whose value stays 'x'.
    const ObjectLocalPtr<CssStyleSheet> early = Parse(L".a{font-family:var(--late) x;}", L"/one.css");
    Parse(L":root{--late:Arial;}", L"/two.css");
    const ObjectLocalPtr<CssStyleSheet> later = Parse(L".a{font-family:var(--late) x;}", L"/three.css");
    EXPECT_EQ(Rule(early, 0)->GetStyle()->GetPropertyValue(N::FontFamily), Variant(L"x"));
    EXPECT_EQ(Rule(later, 0)->GetStyle()->GetPropertyValue(N::FontFamily), Variant(L"Arial x"));
    EXPECT_EQ(context_.ruleCounter, 0);
}

TEST_F(CssParserTest, VarReferencesBuildValuesUpToTheBoundAndAReferenceBeyondItIsRefused)
{
    constexpr std::size_t kBound = ResourceLoader::kMaxCssValueLength;
    // Eight characters doubled 13 times reach the bound exactly in --n.
    Parse(Utility::ConvertString(DoublingVariablesSheet(13)));
    // The cases below need --n to fill the bound exactly, 8 * 2^13 = 65,536 characters, so that a
    // single character ahead of it is enough for a refusal.
    ASSERT_EQ(context_.customVariables.at(L"--n")->size(), kBound);
    EXPECT_EQ(Declarations(L".a{font-family:var(--n);}").at(N::FontFamily).GetString().size(), kBound);

    struct Case {
        std::wstring text;
        // Where the refused reference ends.
        std::wstring before;
    };
    // The bound is checked where a reference adds its text, so the error falls on that reference's
    // closing parenthesis. In the last case 'x' and one blank already stand in the value, and 2 +
    // 65,536 is too long.
    const Case cases[] = {
        {L".a{--o:var(--n)var(--n);}", L".a{--o:var(--n)var(--n"},
        {L".a{font-family:var(--n) var(--a);}", L".a{font-family:var(--n) var(--a"},
        {L".a{font-family:x\n  var(--n);}", L".a{font-family:x\n  var(--n"},
    };
    for (const Case& c : cases) {
        const std::size_t line = std::count(c.before.begin(), c.before.end(), L'\n');
        // The column counts from the character after the last line break. In the last case, before
        // holds 26 characters with the break at index 16, so the column is 26 - 17 + 1 = 10.
        const std::size_t column = c.before.size() - (line > 0 ? c.before.rfind(L'\n') + 1 : 0) + 1;
        EXPECT_EQ(Failure(c.text), std::optional<std::wstring>(L"ParseError: Unexpected ')' in /client/t.css on line " +
                                                               std::to_wstring(line + 1) + L" column " +
                                                               std::to_wstring(column) + L", property value too long."))
            << Utility::ConvertString(c.text);
    }
}

TEST_F(CssParserTest, WhatReferencesCopyIsBoundedForTheWholeContextAtTheReferenceThatPassesTheBound)
{
    constexpr std::size_t kLong = ResourceLoader::kMaxCssValueLength;
    Parse(Utility::ConvertString(DoublingVariablesSheet(13)), L"/client/long.css");
    const std::size_t spent = context_.substitutedUnits;
    ASSERT_GT(spent, kLong);
    // Each line of the next sheet copies --n once more; the line that would pass the bound is refused.
    const std::size_t lines = (ResourceLoader::kMaxCssSubstitutedUnits - spent) / kLong + 1;
    std::wstring sheet;
    for (std::size_t line = 0; line < 10000; ++line) {
        sheet += L"i{font-family:var(--n);}\n";
    }
    EXPECT_EQ(Failure(sheet), std::optional<std::wstring>(L"ParseError: Unexpected ')' in /client/t.css on line " +
                                                         std::to_wstring(lines) +
                                                         L" column 22, property value too long."));
    EXPECT_EQ(context_.substitutedUnits, spent);
    // One line less parses, and the context then holds all it may.
    sheet.resize((lines - 1) * std::wstring(L"i{font-family:var(--n);}\n").size());
    // Each line is 25 characters long, so cutting the text at a multiple of that leaves whole
    // rules.
    EXPECT_EQ(Parse(sheet)->GetCssRules()->GetLength(), static_cast<int>(lines - 1));
    EXPECT_LE(context_.substitutedUnits, ResourceLoader::kMaxCssSubstitutedUnits);
    // Less than one more copy of --n would fit, which shows that no line was refused too early.
    EXPECT_GT(context_.substitutedUnits, ResourceLoader::kMaxCssSubstitutedUnits - kLong);
}

TEST_F(CssParserTest, ACustomPropertyThatIsOneWholeReferenceSharesTheTextItNames)
{
    Parse(Utility::ConvertString(DoublingVariablesSheet(13)));
    const std::size_t spent = context_.substitutedUnits;
    std::wstring aliases = L"x{";
    for (int alias = 0; alias < 60; ++alias) {
        aliases += L"--n" + std::to_wstring(alias) + L":var(--n);";
    }
    Parse(aliases + L"--spaced: var( --n ) ;}");
    const cssom::CssCustomVariables::Value& text = context_.customVariables.at(L"--n");
    for (int alias = 0; alias < 60; ++alias) {
        // Without the * this compares which text the values hold, not its characters; --twice
        // below has equal characters and still differs.
        EXPECT_EQ(context_.customVariables.at(L"--n" + std::to_wstring(alias)), text) << alias;
    }
    EXPECT_EQ(context_.customVariables.at(L"--spaced"), text);
    // Aliases of an alias share the same text; they copied nothing.
    Parse(L"y{--again:var(--n7);}");
    EXPECT_EQ(context_.customVariables.at(L"--again"), text);
    EXPECT_EQ(context_.substitutedUnits, spent);

    // Anything more, or a property that is not custom, is a copy of its own and counts.
    Parse(L"z{--more:var(--n) x;--twice:var(--m)var(--m);font-family:var(--n);}");
    // Plain text after a reference isn't held to the bound: this value is two characters longer
    // than it.
    EXPECT_EQ(*context_.customVariables.at(L"--more"), *text + L" x");
    EXPECT_EQ(*context_.customVariables.at(L"--twice"), *text);
    EXPECT_NE(context_.customVariables.at(L"--twice"), text);
    // Three lots of 65,536: --n for --more, two halves from --m for --twice, and --n for
    // font-family. The ' x' written out in --more isn't counted, as only text brought in by
    // references is.
    EXPECT_EQ(context_.substitutedUnits, spent + 3 * text->size());
}

TEST_F(CssParserTest, ALargeSheetOfCustomPropertiesAndRulesUsingThemParses)
{
    constexpr int kCount = 5000;
    const ObjectLocalPtr<CssStyleSheet> sheet = Parse(Utility::ConvertString(ManyCustomPropertiesSheet(kCount)));
    ASSERT_EQ(sheet->GetCssRules()->GetLength(), kCount + 1);
    EXPECT_EQ(context_.customVariables.size(), static_cast<std::size_t>(kCount + 1));
    // The rule for a number stands one place later, after the sheet's first rule.
    for (const int index : {0, 1, 2500, kCount - 1}) {
        const Stored stored = Rule(sheet, index + 1)->GetStyle()->GetProperties();
        EXPECT_EQ(stored.at(N::BackgroundColor), Variant(Color(Utility::ConvertString(ManyPropertiesColour(index)))))
            << index;
        EXPECT_EQ(stored.at(N::Width), Px(10)) << index;
    }
}

TEST_F(CssParserTest, ARefusedSheetAddsNothingToTheContext)
{
    Parse(L":root{--a:kept;--fill:#FF8000;}");
    const std::size_t substituted = context_.substitutedUnits;
    // The doubling sheet redeclares --a before it fails; a sheet that fails at its end, after a
    // declaration of its own, is refused as well.
    for (const std::wstring& text : {Utility::ConvertString(DoublingVariablesSheet(25)),
                                     std::wstring(L".b{--late:var(--fill);--a:x;}}")}) {
        const std::optional<std::wstring> failure = Failure(text);
        ASSERT_TRUE(failure.has_value());
        // Comparing the whole map catches an added property such as --late as well as a changed
        // --a.
        EXPECT_EQ(VariableTexts(context_.customVariables),
                  (std::map<std::wstring, std::wstring>{{L"--a", L"kept"}, {L"--fill", L"#FF8000"}}));
        EXPECT_EQ(context_.substitutedUnits, substituted);
    }
    // Only a refused sheet set --late, so its reference inserts nothing and the blank before it is
    // trimmed.
    EXPECT_EQ(Declarations(L".a{font-family:var(--a) var(--late);}").at(N::FontFamily), Variant(L"kept"));
}

}  // namespace
}  // namespace norvane::tessel::test
