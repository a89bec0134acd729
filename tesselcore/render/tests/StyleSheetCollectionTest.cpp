/*
 * Checks how drawing a page gathers its style sheets into the rule index of the document's root
 * style context. A test writes the sheets and the page as files, names global sheets on the
 * renderer, opens the page and then draws, because the gathering happens inside Draw. Afterwards
 * it reads back the index, the style generation, the recorded font calls or the log. Global sheets
 * come first, sorted by name, then the linked sheets of the head, and one counter numbers the
 * rules across all of them.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssStyleRule.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/testsupport/CssVariableTexts.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class StyleSheetCollectionTest : public RendererTest {
protected:
    // Each rule of the rule index as "selector@order", by selector text, then in rule order.
    std::vector<std::string> Index() const
    {
        std::vector<std::string> rules;
        // The selector map decides the order of the expected lists: '#' sorts before '.', and '.'
        // before letters, so "#d" precedes ".x", which precedes "div".
        for (const auto& [selector, list] : document->GetRootStyleContext()->selectorMap) {
            for (const ObjectLocalPtr<cssom::CssStyleRule>& rule : list) {
                rules.push_back(Utility::ConvertString(rule->GetSelectorText()) + "@" +
                                std::to_string(rule->GetOrder()));
            }
        }
        return rules;
    }

    // The page's head holds the link elements, one per href.
    void WritePage(const std::string& links)
    {
        Write("client/p.html", "<html><head>" + links + "</head><body><div id=\"d\"></div></body></html>");
    }
};

TEST_F(StyleSheetCollectionTest, GlobalSheetsByNameThenHeadLinksInDocumentOrderWithOneRuleCounter)
{
    Write("g/a.css", "div { color: #000001; } .x { color: #000002; }");
    Write("g/b.css", "div { color: #000003; }");
    Write("client/l1.css", "#d { background-color: #000004; }");
    Write("client/css/l2.css", "div:hover { color: #000005; } .x { color: #000006; }");
    WritePage("<link rel=\"stylesheet\" href=\"l1.css\"/><link rel=\"stylesheet\" href=\"css/l2.css\"/>");
    // Registered as b, then a, yet a.css gets orders 1 and 2 and b.css gets 3: the name counts,
    // not the order of the calls. The links follow, l1.css with 4 and l2.css with 5 and 6.
    renderer.SetGlobalStyleSheet(L"b", L"/g/b.css");
    renderer.SetGlobalStyleSheet(L"a", L"/g/a.css");
    Open(L"/client/p.html");

    renderer.Draw(false);

    EXPECT_THAT(Index(), ElementsAre("#d@4", ".x@2", ".x@6", "div@1", "div@3", "div:hover@5"));
    EXPECT_EQ(renderer.GetStyleGeneration(), 1);
    // The sheet named b comes after the one named a, so its twin rule wins.
    StylePage();
    EXPECT_EQ(ById(L"d")->GetRenderState().Style().textColor, Color(0, 0, 3, 1.0f));
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(StyleSheetCollectionTest, OnlyEnabledLinksInTheHeadWithRelExactlyStylesheetGiveRules)
{
    // The class in each sheet is named after its file, so an index entry tells which sheet was
    // taken in.
    for (const char* name : {"ok", "upper", "blank", "off", "body"}) {
        Write("client/" + std::string(name) + ".css", "." + std::string(name) + " { color: #ff0000; }");
    }
    WritePage("<link rel=\"stylesheet\" href=\"ok.css\"/><link rel=\"Stylesheet\" href=\"upper.css\"/>"
              "<link rel=\"stylesheet \" href=\"blank.css\"/><link rel=\"stylesheet\" href=\"off.css\"/>");
    Open(L"/client/p.html");
    // off.css is the last link of the head, so this disables that one. It has to wait for Open,
    // which creates the element.
    document->GetHead()->GetLastChild().Cast<dom::HtmlLinkElement>()->SetDisabled(true);
    // This link has the right rel and an existing file. Only its place below the body keeps it out
    // of the index.
    ObjectLocalPtr<dom::HtmlLinkElement> outside(new dom::HtmlLinkElement);
    outside->SetAttribute(L"rel", L"stylesheet");
    outside->SetAttribute(L"href", L"body.css");
    document->GetBody()->AppendChild(outside);

    renderer.Draw(false);

    EXPECT_THAT(Index(), ElementsAre(".ok@1"));
    EXPECT_FALSE(outside->GetStyleSheet());
}

TEST_F(StyleSheetCollectionTest, FontFacesLoadTheirFontsAndNeverEnterTheIndex)
{
    // The two font faces use up orders 1 and 2, which is why the div rule ends up as 3. The face
    // without a src causes no load, and the relative url is resolved against the folder of the
    // sheet, giving /client/fonts/digits.ttf.
    Write("client/f.css", "@font-face { font-family: \"Quote Digits\"; src: url(fonts/digits.ttf); }"
                          "@font-face { font-family: NoSource; }"
                          "div { color: #ff0000; }");
    WritePage("<link rel=\"stylesheet\" href=\"f.css\"/>");
    Open(L"/client/p.html");

    renderer.Draw(false);

    EXPECT_THAT(renderer.CallsStarting("LoadFont"), ElementsAre("LoadFont Quote Digits /client/fonts/digits.ttf"));
    EXPECT_THAT(Index(), ElementsAre("div@3"));
}

TEST_F(StyleSheetCollectionTest, AFontThatFailsToLoadIsLoggedAndTheWalkGoesOnInGlobalAndLinkedSheets)
{
    // Broken stands first, so the load of Good and the .after rule can only appear if the walk
    // continues past the failure.
    const std::string sheet = "@font-face { font-family: Broken; src: url(broken.ttf); }"
                              "@font-face { font-family: Good; src: url(good.ttf); }"
                              ".after { color: #ff0000; }";
    Write("g/fonts.css", sheet);
    Write("client/fonts.css", sheet);
    WritePage("<link rel=\"stylesheet\" href=\"fonts.css\"/>");
    renderer.SetGlobalStyleSheet(L"fonts", L"/g/fonts.css");
    renderer.failingFamily = L"Broken";
    Open(L"/client/p.html");

    renderer.Draw(false);

    // A font face that fails still takes its order: the global sheet uses 1 to 3 and the linked
    // one 4 to 6.
    EXPECT_THAT(Index(), ElementsAre(".after@3", ".after@6"));
    EXPECT_THAT(renderer.CallsStarting("LoadFont"),
                ElementsAre("LoadFont Good /g/good.ttf", "LoadFont Good /client/good.ttf"));
    const std::vector<std::string> errors = log.Find("<norvane::tessel::Renderer::Draw:");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], testing::HasSubstr("<error>"));
    EXPECT_THAT(errors[0], testing::EndsWith("> - NotFoundError: Failed to load file '/g/broken.ttf': file not "
                                             "found."));
    EXPECT_THAT(errors[1], testing::EndsWith("> - NotFoundError: Failed to load file '/client/broken.ttf': file not "
                                             "found."));
}

TEST_F(StyleSheetCollectionTest, ASheetThatCannotBeLoadedOrParsedIsLoggedAndSkipped)
{
    // The declaration has no value, which makes the parser reject the sheet as a whole.
    Write("g/bad.css", "div { color: ; }");
    Write("g/good.css", ".g { color: #ff0000; }");
    Write("client/ok.css", ".l { color: #ff0000; }");
    WritePage("<link rel=\"stylesheet\" href=\"missing.css\"/><link rel=\"stylesheet\" href=\"ok.css\"/>");
    renderer.SetGlobalStyleSheet(L"1", L"/g/bad.css");
    renderer.SetGlobalStyleSheet(L"2", L"/g/none.css");
    renderer.SetGlobalStyleSheet(L"3", L"/g/good.css");
    Open(L"/client/p.html");

    renderer.Draw(false);

    // Sheets that fail take no order, so the two good ones get 1 and 2 although three others
    // failed around them.
    EXPECT_THAT(Index(), ElementsAre(".g@1", ".l@2"));
    const std::vector<std::string> errors = log.Find("<norvane::tessel::Renderer::Draw:");
    ASSERT_EQ(errors.size(), 3u);
    // The errors come in the order of the walk: global sheets 1 and 2, then the missing link.
    EXPECT_THAT(errors[0], testing::HasSubstr("> - ParseError: Unexpected "));
    EXPECT_THAT(errors[0], testing::HasSubstr("/g/bad.css"));
    EXPECT_THAT(errors[1], testing::HasSubstr("> - NotFoundError: "));
    EXPECT_THAT(errors[2], testing::HasSubstr("> - NotFoundError: "));
    EXPECT_THAT(errors[2], testing::HasSubstr("/client/missing.css"));
    EXPECT_FALSE(document->GetHead()->GetFirstChild().Cast<dom::HtmlLinkElement>()->GetStyleSheet());
}

TEST_F(StyleSheetCollectionTest, CustomPropertiesReachLaterSheetsAndTheRuleIndex)
{
    // No element of the page has class v, yet --accent reaches the div rule of the later sheet:
    // custom properties are collected from the sheets whatever their selector matches. --gap is
    // declared twice, and the later 6px replaces 4px.
    Write("g/vars.css", ".v { --accent: #00ff00; --gap: 4px; }");
    Write("client/use.css", "div { color: var(--accent); --gap: 6px; }");
    WritePage("<link rel=\"stylesheet\" href=\"use.css\"/>");
    renderer.SetGlobalStyleSheet(L"vars", L"/g/vars.css");
    Open(L"/client/p.html");

    StylePage();

    EXPECT_EQ(ById(L"d")->GetRenderState().Style().textColor, Color(0, 255, 0, 1.0f));
    const std::map<std::wstring, std::wstring> expected = {{L"--accent", L"#00ff00"}, {L"--gap", L"6px"}};
    EXPECT_EQ(VariableTexts(document->GetRootStyleContext()->customProperties->GetDeclared()), expected);
}

TEST_F(StyleSheetCollectionTest, SheetsAreGatheredOnlyWhenMarkedAndLinkedSheetsAreReadAgainEachTime)
{
    Write("client/l.css", ".one { color: #ff0000; }");
    WritePage("<link rel=\"stylesheet\" href=\"l.css\"/>");
    Open(L"/client/p.html");
    renderer.Draw(false);
    const ObjectLocalPtr<dom::NodeStyleContext> first = document->GetRootStyleContext();
    // The file changes but nothing marks the document, so the next draw keeps the same context and
    // generation 1.
    Write("client/l.css", ".two { color: #ff0000; }");

    renderer.Draw(false);
    EXPECT_TRUE(document->GetRootStyleContext() == first);
    EXPECT_EQ(renderer.GetStyleGeneration(), 1);

    // The mark makes the next draw build a new context, raise the generation to 2 and read l.css
    // from disk again, so .one is gone and .two starts at order 1.
    document->GetRenderState().Set(dom::NodeState::StyleSheetDirty);
    renderer.Draw(false);
    EXPECT_FALSE(document->GetRootStyleContext() == first);
    EXPECT_EQ(renderer.GetStyleGeneration(), 2);
    EXPECT_THAT(Index(), ElementsAre(".two@1"));
}

}  // namespace
}  // namespace norvane::tessel::test
