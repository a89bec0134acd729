/*
 * Checks which rule wins for an element and how far a style scope reaches. A test loads a sheet
 * and a body through StyleWith, which also styles the page, then changes node flags, inline values
 * or shadow hosts and calls StylePage to compute the styles again. Results are read from the
 * render states, often as the blue channel of the text colour, and from the match cache of the
 * root style context. The last three tests follow the scope a closed shadow host carries.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssStyleDeclaration.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

using dom::NodeState::StyleUsesActive;
using dom::NodeState::StyleUsesHover;
using testing::ElementsAre;
using testing::IsEmpty;

class CascadeTest : public RendererTest {
protected:
    // The blue channel of the element's text colour in 1/255 steps: the sheets below tell their rules
    // apart by it.
    int Blue(const std::wstring& id) const
    {
        // Adding 0.5 rounds to the nearest step: the cast alone truncates, so a channel stored as
        // slightly less than 3/255 would come out as 2.
        return static_cast<int>(ById(id)->GetRenderState().Style().textColor.b * 255 + 0.5f);
    }

    std::vector<std::wstring> CacheKeys() const
    {
        std::vector<std::wstring> keys;
        // The keys come in the iteration order of matchCache, and the ElementsAre check further
        // down depends on that order.
        for (const auto& [key, entry] : document->GetRootStyleContext()->matchCache) {
            keys.push_back(key);
        }
        return keys;
    }
};

TEST_F(CascadeTest, IdBeatsClassBeatsTagWhateverTheirOrderAndTheLaterRuleOfAKindWins)
{
    // The id rule comes first and still wins for i, and .c beats the later div rule for c. For ba
    // and ab a class beats the last canvas rule, which decides only for s, giving 7 over 6.
    StyleWith("#i { color: #000001; } .c { color: #000002; } div { color: #000003; }"
              "canvas { color: #000006; } .b { color: #000004; } .a { color: #000005; } canvas { color: #000007; }",
              "<div id=\"i\" class=\"c\"></div><div id=\"c\" class=\"c\"></div><div id=\"t\"></div>"
              "<canvas id=\"ba\" class=\"b a\"></canvas><canvas id=\"ab\" class=\"a b\"></canvas>"
              "<canvas id=\"s\"></canvas>");

    EXPECT_EQ(Blue(L"i"), 1);
    EXPECT_EQ(Blue(L"c"), 2);
    EXPECT_EQ(Blue(L"t"), 3);
    // The rule for a comes after the rule for b, whatever the order of the element's classes.
    EXPECT_EQ(Blue(L"ba"), 5);
    EXPECT_EQ(Blue(L"ab"), 5);
    EXPECT_EQ(Blue(L"s"), 7);
}

TEST_F(CascadeTest, InlineValuesBeatEveryRuleAndPropertiesMergeAcrossRules)
{
    StyleWith("#i { color: #000001; } div { color: #000003; margin-top: 5px; } .c { padding-left: 2px; }",
              "<div id=\"i\" class=\"c\"></div>");
    const ObjectLocalPtr<dom::Element> element = ById(L"i");
    // Inline 9 beats the 1 of the id rule. The margin of 5 still comes from the div rule and the
    // padding of 2 from the class rule, since a winner replaces only the properties it names.
    element->GetStyle()->SetProperty(cssom::CssPropertyName::Color, Variant(Color(0, 0, 9, 1.0f)));
    StylePage();

    EXPECT_EQ(Blue(L"i"), 9);
    EXPECT_EQ(element->GetRenderState().Style().marginTop, 5);
    EXPECT_EQ(element->GetRenderState().Style().paddingLeft, 2);
}

TEST_F(CascadeTest, PseudoClassesApplyOnlyInTheirStateAndMarkTheElementPseudoElementsAndStarNever)
{
    // Only the star rule could match the canvas, so a blue of 0 for s shows that it is not
    // applied. A 4 or 5 would give away a pseudo-element rule that leaked onto its element.
    StyleWith("div { color: #000001; } div:hover { color: #000002; } .p:active { color: #000003; }"
              "div::before { color: #000004; } .p::after { color: #000005; } * { color: #000006; }",
              "<div id=\"d\"></div><div id=\"p\" class=\"p\"></div><canvas id=\"s\"></canvas>");
    const ObjectLocalPtr<dom::Element> plain = ById(L"d");
    const ObjectLocalPtr<dom::Element> pressed = ById(L"p");

    EXPECT_EQ(Blue(L"d"), 1);
    EXPECT_EQ(Blue(L"p"), 1);
    EXPECT_EQ(Blue(L"s"), 0);
    // The marks are set although nothing is hovered yet: they say that a matching rule depends on
    // the state, not that the state is on. Element p matches div:hover by its tag and .p:active by
    // its class, so it gets both.
    EXPECT_TRUE(plain->GetRenderState().Has(StyleUsesHover));
    EXPECT_FALSE(plain->GetRenderState().Has(StyleUsesActive));
    EXPECT_TRUE(pressed->GetRenderState().Has(StyleUsesHover | StyleUsesActive));
    EXPECT_FALSE(ById(L"s")->GetRenderState().Has(StyleUsesHover | StyleUsesActive));

    plain->GetRenderState().Set(dom::NodeState::Hovered);
    // Focused is the flag that puts :active into effect here: p shows 3, the class rule beating
    // div:hover, and keeps it once Hovered is cleared below.
    pressed->GetRenderState().Set(dom::NodeState::Hovered | dom::NodeState::Focused);
    StylePage();
    EXPECT_EQ(Blue(L"d"), 2);
    EXPECT_EQ(Blue(L"p"), 3);

    pressed->GetRenderState().Clear(dom::NodeState::Hovered);
    StylePage();
    EXPECT_EQ(Blue(L"p"), 3);
}

TEST_F(CascadeTest, ElementsOfOneSignatureShareTheMergedDeclarationEvenWithInlineStyles)
{
    StyleWith("div { color: #000001; }",
              "<div id=\"main\" class=\"b a\"></div><div class=\"x\"></div><div class=\"x\"></div>"
              "<canvas class=\"x\"></canvas>");
    const ObjectLocalPtr<dom::Element> main = ById(L"main");
    main->GetRenderState().Set(dom::NodeState::Hovered);
    const ObjectLocalPtr<dom::Node> first = main->GetNextSibling();
    const ObjectLocalPtr<dom::Element> second = first->GetNextSibling().Cast<dom::Element>();
    second->GetStyle()->SetProperty(cssom::CssPropertyName::Color, Variant(Color(0, 0, 9, 1.0f)));
    StylePage();

    // The pass in StyleWith ran before main was hovered, so main leaves two keys, ending in 00 and
    // 10. Its classes b a are sorted to a b. The two x divs share one key, while the canvas has
    // its own because the tag is part of the key.
    EXPECT_THAT(CacheKeys(), ElementsAre(L"body#._00", L"canvas#.x_00", L"div#.x_00", L"div#main.a b_00",
                                         L"div#main.a b_10"));
    // The inline colour is kept out of the shared style and reaches only the render state of
    // second, so first still shows 1.
    EXPECT_TRUE(first.Cast<dom::Element>()->GetComputedStyle() == second->GetComputedStyle());
    EXPECT_EQ(second->GetRenderState().Style().textColor, Color(0, 0, 9, 1.0f));
    EXPECT_EQ(first->GetRenderState().Style().textColor, Color(0, 0, 1, 1.0f));
}

TEST_F(CascadeTest, AClosedShadowHostOpensAScopeOfItsOwnFromItsStyleText)
{
    // No element here is given the class v, yet --accent resolves below: custom variables belong
    // to the scope, whether or not their rule matches.
    StyleWith("div { color: #000001; } .in { margin-top: 3px; } x-closed { color: #000002; }"
              ".v { --accent: #0000ff; }",
              "<div id=\"out\" class=\"in\"></div>");
    ObjectLocalPtr<ShadowHost> closed(new ShadowHost(L"x-closed", L"div { color: var(--accent); --own: 1px; }"));
    ObjectLocalPtr<ShadowHost> open(new ShadowHost(L"x-open", L".in { color: #000005; }", true));
    ObjectLocalPtr<ShadowHost> bare(new ShadowHost(L"x-bare", L""));
    for (const ObjectLocalPtr<ShadowHost>& host : {closed, open, bare}) {
        document->GetBody()->AppendChild(host);
        ObjectLocalPtr<dom::Element> inner = Loader().ParseHtml(L"<div class=\"in\"></div>", L"/f.html")->GetBody();
        host->AppendChild(inner->GetFirstChild());
    }
    StylePage();

    // The host is styled by the scope around it; what it holds by its own.
    EXPECT_EQ(closed->GetRenderState().Style().textColor, Color(0, 0, 2, 1.0f));
    // The 255 comes from --accent of the outer scope, while the margin of 0 shows that the outer
    // .in rule stops at the host: variables pass into a closed scope, rules do not.
    const dom::NodeRenderState& inside = closed->GetFirstChild()->GetRenderState();
    EXPECT_EQ(inside.Style().textColor, Color(0, 0, 255, 1.0f));
    EXPECT_EQ(inside.Style().marginTop, 0);
    const ObjectLocalPtr<dom::NodeStyleContext> scope = closed->GetRenderState().styleContext;
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->generation, renderer.GetStyleGeneration());
    EXPECT_EQ(scope->GetCssCustomVariable(L"--own"), L"1px");
    EXPECT_EQ(scope->GetCssCustomVariable(L"--accent"), L"#0000ff");
    // An open shadow root shares the document's scope and keeps no style text of its own.
    EXPECT_FALSE(open->GetRenderState().styleContext);
    // Both values come from the document's sheet; the 5 in the host's own text is not applied.
    EXPECT_EQ(open->GetFirstChild()->GetRenderState().Style().marginTop, 3);
    EXPECT_EQ(open->GetFirstChild()->GetRenderState().Style().textColor, Color(0, 0, 1, 1.0f));
    // Without a style text the scope is empty: the document's rules reach nothing inside.
    ASSERT_TRUE(bare->GetRenderState().styleContext);
    EXPECT_EQ(bare->GetFirstChild()->GetRenderState().Style().marginTop, 0);
    EXPECT_THAT(log.Lines(), IsEmpty());
}

TEST_F(CascadeTest, AShadowScopeLivesUntilTheGenerationMovesOn)
{
    StyleWith("", "");
    ObjectLocalPtr<ShadowHost> host(new ShadowHost(L"x-closed", L"div { color: #000001; }"));
    document->GetBody()->AppendChild(host);
    StylePage();
    const ObjectLocalPtr<dom::NodeStyleContext> first = host->GetRenderState().styleContext;
    Renderer::PassContext unchanged;
    Renderer::ChildContext child;
    child.styleScope = document->GetRootStyleContext();

    renderer.ComputeNodeStyle(host, unchanged, child);
    EXPECT_TRUE(host->GetRenderState().styleContext == first);

    // Read again with the same outer scope in the same generation, the text gives what it gave.
    Renderer::PassContext changed;
    changed.sheetsChanged = true;
    renderer.ComputeNodeStyle(host, changed, child);
    EXPECT_TRUE(host->GetRenderState().styleContext == first);

    // The dirty flag makes the next draw start a new style generation, here 2, and the scope of
    // the old one is replaced.
    document->GetRenderState().Set(dom::NodeState::StyleSheetDirty);
    renderer.Draw(false);
    EXPECT_FALSE(host->GetRenderState().styleContext == first);
    EXPECT_EQ(host->GetRenderState().styleContext->generation, 2);
}

TEST_F(CascadeTest, AShadowStyleTextThatFailsToParseIsLoggedWithItsHostAndLeavesTheScopeEmpty)
{
    StyleWith(".in { margin-top: 3px; }", "");
    ObjectLocalPtr<ShadowHost> host(new ShadowHost(L"x-panel", L".in { color: ; }"));
    document->GetBody()->AppendChild(host);
    ObjectLocalPtr<dom::Element> inner = Loader().ParseHtml(L"<div class=\"in\"></div>", L"/f.html")->GetBody();
    host->AppendChild(inner->GetFirstChild());
    StylePage();

    const std::vector<std::string> errors = log.Find("<norvane::tessel::Renderer::ComputeNodeStyle:");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("<error>"));
    EXPECT_THAT(errors[0], testing::HasSubstr("> - ParseError: Unexpected "));
    EXPECT_THAT(errors[0], testing::HasSubstr("/client/p.html"));
    EXPECT_THAT(errors[0], testing::EndsWith(" Shadow root: x-panel"));
    ASSERT_TRUE(host->GetRenderState().styleContext);
    EXPECT_THAT(host->GetRenderState().styleContext->selectorMap, IsEmpty());
    // The document's .in rule would give 3, so 0 shows that a text that failed to parse still
    // closes the scope and does not fall back to the outer rules.
    EXPECT_EQ(host->GetFirstChild()->GetRenderState().Style().marginTop, 0);
}

}  // namespace
}  // namespace norvane::tessel::test
