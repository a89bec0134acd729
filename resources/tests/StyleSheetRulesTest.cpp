/*
 * Holds the shipped style sheets to a small set of writing rules and proves that the checker
 * notices breaches. A sheet first goes whole through the CSS parser, which yields the selectors to
 * match against a pattern. Its text is then cut into declarations, and each is parsed again alone
 * in a probe rule to see whether a value is stored. Faults gather as texts, so one test expects an
 * empty list for the shipped sheets and the other expects one particular fault for each bad
 * sample.
 */
#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <regex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One simple selector (a tag, a class or an id), optionally with a pseudo-class, or a font face.
const std::wregex kSimpleSelector(LR"(^(@font-face|[a-z][a-z0-9]*|[.#][A-Za-z_-][A-Za-z0-9_-]*)(:[a-z-]+)?$)");

// After an erase the search resumes at the same position, where the text has closed up, so
// comments that follow directly are found too.
std::wstring WithoutComments(std::wstring text)
{
    for (std::size_t start = text.find(L"/*"); start != std::wstring::npos; start = text.find(L"/*", start)) {
        const std::size_t end = text.find(L"*/", start + 2);
        text.erase(start, end == std::wstring::npos ? std::wstring::npos : end + 2 - start);
    }
    return text;
}

// A text of blanks alone gives an empty string, which the caller uses to skip it. For " a b " the
// first kept index is 1 and the last is 3, so 3 - 1 + 1 = 3 characters remain.
std::wstring Trimmed(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    return first == std::wstring::npos ? std::wstring() : text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// Checks a sheet against the rules of resources/README.md, through the CSS parser: the sheet parses,
// every rule has one simple selector, and every declaration stands on one line, names no blank before
// its ':' and stores a value the parser accepts. Each fault is one text naming the sheet.
class SheetChecker {
public:
    // Starts from an empty fault list on each call, so one checker can serve many sheets in turn.
    // Selector faults come before declaration faults in the result.
    std::vector<std::string> Check(const std::wstring& text, const std::string& sheet)
    {
        sheet_ = sheet;
        faults_.clear();
        try {
            cssom::CssParseContext context;
            const ObjectLocalPtr<cssom::CssRuleList> rules = loader_.ParseCss(text, context, L"/sheet.css")->GetCssRules();
            for (int index = 0; rules && index < rules->GetLength(); ++index) {
                // This is the parser's own form of the selector, so a fault may not quote the
                // sheet literally: ".a .b" is reported as '.a.b'.
                const std::wstring selector = (*rules)[index].Cast<cssom::CssStyleRule>()->GetSelectorText();
                if (!std::regex_match(selector, kSimpleSelector)) {
                    Fault("the selector '" + Utility::ConvertString(selector) + "' is not one simple selector");
                }
            }
        } catch (const Exception& failure) {
            // A sheet that does not parse gets this one fault and no declaration check, because
            // the text scan below relies on braces that the parser has accepted.
            Fault(Utility::ConvertString(failure.GetMessageAsString()));
            return faults_;
        }
        // Comments must go first, as the scan works on plain text and would take a brace or
        // semicolon inside one for syntax.
        CheckDeclarations(WithoutComments(text));
        return faults_;
    }

private:
    void Fault(const std::string& what) { faults_.push_back(sheet_ + ": " + what); }

    void CheckDeclarations(const std::wstring& text)
    {
        // Pairs each '{' with the next '}', which is enough for flat rules; a rule nested in
        // another has already failed in the parser.
        for (std::size_t open = text.find(L'{'); open != std::wstring::npos; open = text.find(L'{', open + 1)) {
            const std::size_t close = text.find(L'}', open);
            std::vector<std::wstring> declarations;
            Utility::Split(text.substr(open + 1, close - open - 1), L';', declarations, INT_MAX);
            for (const std::wstring& piece : declarations) {
                const std::wstring declaration = Trimmed(piece);
                // The blank left between the last ';' and the '}' trims to nothing and is no
                // declaration.
                if (!declaration.empty()) {
                    CheckDeclaration(declaration);
                }
            }
        }
    }

    // Reports at most one fault for a declaration, the first that applies. The order matters for
    // "background-\ncolor: #FFFFFF", which is to be named as a broken line and not as a value the
    // parser refuses.
    void CheckDeclaration(const std::wstring& declaration)
    {
        const std::string shown = Utility::ConvertString(declaration);
        // Without a ':' the find gives npos and the whole declaration counts as the name.
        const std::wstring name = declaration.substr(0, declaration.find(L':'));
        // The caller has trimmed both ends, so a line break found here lies inside the
        // declaration.
        if (declaration.find_first_of(L"\r\n") != std::wstring::npos) {
            Fault("the declaration '" + shown + "' breaks its line");
        } else if (!name.empty() && (name.back() == L' ' || name.back() == L'\t')) {
            Fault("the name of '" + shown + "' ends with a blank");
        } else if (!StoresValue(declaration)) {
            Fault("the parser stores no value for '" + shown + "'");
        }
    }

    // Whether the declaration alone in a rule sets at least one property, and only to accepted values; a
    // custom property ("--name") is kept among the sheet's variables.
    bool StoresValue(const std::wstring& declaration)
    {
        // A fresh context holds the variables of this one declaration, so a name defined elsewhere
        // in the sheet cannot satisfy the lookup below.
        cssom::CssParseContext context;
        // Splitting took the ';' away. It is put back because the parser rejects a last
        // declaration that runs straight into '}'.
        const ObjectLocalPtr<cssom::CssRuleList> rules =
            loader_.ParseCss(L"probe{" + declaration + L";}", context, L"/probe.css")->GetCssRules();
        if (declaration.starts_with(L"--")) {
            // For "--b-c: 8px" the key looked up is "--b-c", with its dashes.
            return context.customVariables.count(declaration.substr(0, declaration.find(L':'))) == 1;
        }
        const auto& properties = (*rules)[0].Cast<cssom::CssStyleRule>()->GetStyle()->GetProperties();
        // An empty property list must be ruled out separately, since none_of is true for an empty
        // range.
        return !properties.empty() &&
               std::none_of(properties.begin(), properties.end(), [](const auto& entry) { return entry.second.IsNull(); });
    }

    ResourceLoader loader_;
    std::string sheet_;
    // Faults of the sheet checked last; Check hands out a copy, so a result outlives the next
    // call.
    std::vector<std::string> faults_;
};

TEST(StyleSheetRulesTest, EveryShippedSheetKeepsTheRules)
{
    SheetChecker checker;
    int sheets = 0;
    for (const fs::path& file : TempProgramFolder::ShippedFiles()) {
        if (file.extension() != ".css") {
            continue;
        }
        ++sheets;
        const std::wstring text = Utility::ConvertString(ReadFile(TempProgramFolder::BuiltResources() / file));
        // Reading the text as empty would leave no rules to check and so no faults, hence the stop
        // before the checker runs.
        ASSERT_FALSE(text.empty()) << file << " is empty or no UTF-8";
        EXPECT_THAT(checker.Check(text, file.string()), IsEmpty());
    }
    // Keeps the test from passing without having looked at any sheet, for instance when the file
    // list comes back empty.
    EXPECT_GE(sheets, 2);
}

TEST(StyleSheetRulesTest, TheCheckFindsEachBreachOfTheRules)
{
    struct Case {
        const wchar_t* sheet;
        // Only a part of the expected fault text, as the checker puts the sheet's name in front.
        const char* fault;
    };
    // Each sample breaks one rule: three selectors, a blank before the ':', two broken lines, an
    // unknown property, a refused value and three parse errors.
    const Case cases[] = {
        {L".a .b { color: #FFFFFF; }", "the selector '.a.b' is not one simple selector"},
        {L".a,.b { color: #FFFFFF; }", "the selector '.a,.b' is not one simple selector"},
        {L"div.a { color: #FFFFFF; }", "the selector 'div.a' is not one simple selector"},
        {L".a { color : #FFFFFF; }", "the name of 'color : #FFFFFF' ends with a blank"},
        {L".a { background-\ncolor: #FFFFFF; }", "breaks its line"},
        {L".a { color:\n#FFFFFF; }", "breaks its line"},
        {L".a { colour: #FFFFFF; }", "the parser stores no value for 'colour: #FFFFFF'"},
        {L".a { cursor: hand; }", "the parser stores no value for 'cursor: hand'"},
        {L".a { color: #FFFFFF }", "ParseError: Unexpected '}'"},
        {L".a { b { color: #FFFFFF; } }", "ParseError: Unexpected '{'"},
        {L".a { background-image: url(http://x/y.png); }", "ParseError: Unexpected ':'"},
    };
    SheetChecker checker;
    for (const Case& each : cases) {
        const std::vector<std::string> faults = checker.Check(each.sheet, "bad.css");
        // Exactly one fault shows that a breach is not reported twice, and it must hold before
        // front() may be called.
        ASSERT_EQ(faults.size(), 1u) << Utility::ConvertString(each.sheet);
        EXPECT_THAT(faults.front(), HasSubstr(each.fault));
    }
    // The counterpart to the bad samples: a comment with a comma, a pseudo-class, a value of two
    // lengths and a custom property must all pass, on the checker that has just collected faults.
    EXPECT_THAT(checker.Check(L"/* a, b */\n.a:hover {\n    color: #FFFFFF;\n    padding: 0px 4px;\n    --b-c: 8px;\n}\n", "good.css"),
                IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
