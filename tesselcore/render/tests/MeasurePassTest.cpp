/*
 * Checks the sizes and flags that two passes leave on a node's render state: the measure pass
 * writes measuredWidth and measuredHeight, and the layout pass then settles width and height. A
 * test gives StyleWith a style sheet and body markup, then reads the resulting boxes by element
 * id. Changes made afterwards through an element's own style take effect at the next Draw, so a
 * test draws before it reads again. The later tests follow what the same frames do beyond sizes:
 * connecting custom elements and keeping the tree of stacking contexts. Expected numbers rest on
 * an 800 by 600 viewport and text 10 pixels wide per character and 12 high.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

namespace NodeState = dom::NodeState;
using cssom::CssPropertyName;
using testing::ElementsAre;

// A keyword value of a style property.
template <typename Keyword>
Variant KeywordValue(Keyword keyword)
{
    // The enumerator is wrapped in CssPropertyEnum so that the variant holds a keyword and not a
    // bare number, as Variant(3) does for a z-index.
    return Variant(cssom::CssPropertyEnum(static_cast<std::int32_t>(keyword)));
}

class MeasurePassTest : public RendererTest {};

TEST_F(MeasurePassTest, PercentagesAreFlooredSharesOfTheInnerSizeMeasuredThenLaidOut)
{
    struct Case {
        std::string container;
        std::string child;
        float measured;
        float final;
    };
    const Case cases[] = {
        {"width: 200px; padding: 0 10px;", "width: 50%;", 90, 90},
        {"width: 100px;", "width: 33%;", 33, 33},
        {"width: 181px;", "width: 25%;", 45, 45},
        {"width: 200px; border: 3px solid #000000; padding-right: 2px;", "width: 50%;", 96, 96},
        // The measure pass knows no reserve for a vertical scrollbar; the layout pass does.
        {"width: 200px; overflow-y: scroll;", "width: 50%;", 100, 96},
        // Without a fixed width the measure gives 0; the container grows to the body's 800.
        {"flex-grow: 1;", "width: 50%;", 0, 400},
        {"width: 200px;", "flex-basis: 25%; width: 10px;", 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container + " " + c.child);
        StyleWith("#c { " + c.container + " } #k { " + c.child + " }", "<div id=\"c\"><div id=\"k\"></div></div>");
        EXPECT_EQ(Box(L"k").measuredWidth, c.measured);
        EXPECT_EQ(Box(L"k").width, c.final);
        // A percentage counts as a fixed width even where the measure could only give 0.
        EXPECT_TRUE(Box(L"k").Has(NodeState::WidthFixed));
    }

    // The same rule on the other axis: half of the column's height of 90.
    StyleWith("#c { height: 90px; flex-direction: column; } #k { height: 50%; }",
              "<div id=\"c\"><div id=\"k\"></div></div>");
    EXPECT_EQ(Box(L"k").measuredHeight, 45);
    EXPECT_EQ(Box(L"k").height, 45);
}

// The container's width is known only when it lays its children out; a changed percentage is laid out
// again although the child measures 0 before and after.
TEST_F(MeasurePassTest, AChangedPercentageInAContainerOpenInSizeIsLaidOutAgain)
{
    StyleWith("#c { flex-grow: 1; height: 8px; } #k { width: 1%; height: 50%; }", "<div id=\"c\"><div id=\"k\"></div></div>");
    // The container has grown to 800, so 1% is 8. The steps below mean nothing unless this first
    // layout holds.
    ASSERT_EQ(Box(L"k").width, 8);
    // The steps build on one another on the same page: the last one changes only the height, to
    // all of the container's 8, and the width must stay at the 200 of the step before.
    const struct {
        CssPropertyName property;
        const wchar_t* value;
        float width;
        float height;
    } steps[] = {
        {CssPropertyName::Width, L"50%", 400, 4},
        {CssPropertyName::Width, L"25%", 200, 4},
        {CssPropertyName::Height, L"100%", 200, 8},
    };
    for (const auto& step : steps) {
        ById(L"k")->GetStyle()->SetProperty(step.property, Variant(cssom::Length(step.value)));
        renderer.Draw(false);
        EXPECT_EQ(Box(L"k").width, step.width) << Utility::ConvertString(step.value);
        EXPECT_EQ(Box(L"k").height, step.height) << Utility::ConvertString(step.value);
    }
}

// A row adds up widths and takes the tallest child: 30 + 40 + 50 by 20. A column does the reverse:
// 50 by 10 + 20 + 15. Borders and padding add 2 * (1 + 2) to each side, and each scrollbar adds 8.
// In the wrapping column 10 + 20 fill the height of 30 and the third child starts a second column,
// so the width is 40 + 50.
TEST_F(MeasurePassTest, AContainerOpenInSizeMeasuresItsChildrenInFlowAsRowsOrColumns)
{
    struct Case {
        std::string container;
        float width;
        float height;
    };
    const Case cases[] = {
        {"", 120, 20},
        {"border: 1px solid #000000; padding: 2px;", 126, 26},
        {"flex-direction: column;", 50, 45},
        // Wrapping needs a fixed main size: 30 and 40 fill the first line of 80, 50 the second.
        {"width: 80px; flex-wrap: wrap;", 80, 35},
        {"flex-wrap: wrap;", 120, 20},
        {"height: 30px; flex-direction: column; flex-wrap: wrap;", 90, 30},
        {"overflow-y: scroll; overflow-x: scroll;", 128, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        // The absolute #x and the undisplayed #n are far larger than the rest, so counting either
        // one would show at once in the container's size.
        StyleWith("#c { " + c.container +
                      " } #a { width: 30px; height: 10px; } #b { width: 40px; height: 20px; }"
                      " #d { width: 50px; height: 15px; } #x { position: absolute; width: 500px; height: 500px; }"
                      " #n { display: none; width: 500px; }",
                  "<div id=\"c\"><div id=\"a\"></div><div id=\"x\"></div><div id=\"b\"></div><div id=\"n\"></div>"
                  "<div id=\"d\"></div></div>");
        EXPECT_EQ(Box(L"c").measuredWidth, c.width);
        EXPECT_EQ(Box(L"c").measuredHeight, c.height);
    }
}

// The absolute child takes 50% of 800 and 10% of 600. The sibling after it still gets half of its
// parent's 100, so the viewport's size must not carry over to the children that follow.
TEST_F(MeasurePassTest, AnAbsoluteChildMeasuresAgainstTheViewportAndLeavesItsSiblingsTheirParentsRoom)
{
    StyleWith("#c { width: 100px; height: 100px; } #x { position: absolute; width: 50%; height: 10%; }"
              " #after { width: 50%; }",
              "<div id=\"c\"><div id=\"x\"></div>aaaaaaaaaaaaaaa<div id=\"after\"></div></div>");
    EXPECT_EQ(Box(L"x").measuredWidth, 400);
    EXPECT_EQ(Box(L"x").measuredHeight, 60);
    EXPECT_FALSE(Box(L"x").Has(NodeState::InFlow));
    EXPECT_EQ(Box(L"after").measuredWidth, 50);

    // Fifteen characters of 10 pixels wrap at the parent's 100, not at the viewport's 800.
    const ObjectLocalPtr<dom::Node> text = ById(L"x")->GetNextSibling();
    EXPECT_EQ(text->GetRenderState().measuredWidth, 100);
    EXPECT_EQ(text->GetRenderState().measuredHeight, 24);
    // Ten characters fill the first line and five go to the second, which makes two lines of 12
    // pixels.
    EXPECT_EQ(static_cast<dom::Text&>(*text).GetLines().size(), 2u);
}

TEST_F(MeasurePassTest, TextMeasuresItsLayoutRoundedUpAndMarksAnEllipsis)
{
    // The width has to be set before StyleWith, whose layout measures the text: three characters
    // of 2.5 make 7.5, rounded up to 8.
    renderer.context->SetCharacterWidth(L'i', 2.5f);
    StyleWith("#w { width: 45px; } #e { width: 45px; white-space: nowrap; text-overflow: ellipsis; }",
              "<div id=\"w\">iii</div><div id=\"e\">abcdefgh</div>");
    const dom::NodeRenderState& narrow = ById(L"w")->GetFirstChild()->GetRenderState();
    EXPECT_EQ(narrow.measuredWidth, 8);
    EXPECT_EQ(narrow.measuredHeight, 12);
    EXPECT_FALSE(narrow.Has(NodeState::TextEllipsis));
    const dom::NodeRenderState& cut = ById(L"e")->GetFirstChild()->GetRenderState();
    EXPECT_TRUE(cut.Has(NodeState::TextEllipsis));
    // The eight characters would need 80 pixels. Only the upper bound is checked, not where the
    // text is cut.
    EXPECT_LE(cut.measuredWidth, 45);
}

// Each host's connections list grows by one entry per change, true for connected and false for
// disconnected. Comparing the whole list therefore also catches a notification sent twice. The
// inner host is never styled itself and has to follow its parent.
TEST_F(MeasurePassTest, HidingACustomElementDisconnectsItAndShowingItAgainReconnectsIt)
{
    StyleWith("#c { width: 100px; }", "<div id=\"c\"></div>");
    ObjectLocalPtr<ShadowHost> host(new ShadowHost(L"x-panel", L""));
    ObjectLocalPtr<ShadowHost> inner(new ShadowHost(L"x-inner", L""));
    ById(L"c")->AppendChild(host);
    host->AppendChild(inner);
    renderer.Draw(false);
    EXPECT_THAT(host->connections, ElementsAre(true));
    EXPECT_THAT(inner->connections, ElementsAre(true));

    host->GetStyle()->SetProperty(CssPropertyName::Display, KeywordValue(cssom::Display::None));
    renderer.Draw(false);
    EXPECT_THAT(host->connections, ElementsAre(true, false));
    EXPECT_THAT(inner->connections, ElementsAre(true, false));
    EXPECT_FALSE(host->GetRenderState().Has(NodeState::InFlow | NodeState::StyleDirty));
    // A frame without change leaves it disconnected.
    renderer.Draw(false);
    EXPECT_THAT(host->connections, ElementsAre(true, false));

    host->GetStyle()->SetProperty(CssPropertyName::Display, KeywordValue(cssom::Display::Flex));
    renderer.Draw(false);
    EXPECT_THAT(host->connections, ElementsAre(true, false, true));
    EXPECT_THAT(inner->connections, ElementsAre(true, false, true));
    EXPECT_TRUE(host->GetRenderState().Has(NodeState::InFlow));
}

TEST_F(MeasurePassTest, PositionedElementsGetStackingContextsThatFollowTheirZIndex)
{
    StyleWith("#r { position: relative; z-index: 2; } #a { position: absolute; z-index: -1; }"
              " #f { position: fixed; } #s { z-index: 5; }",
              "<div id=\"r\"><div id=\"a\"></div></div><div id=\"f\"></div><div id=\"s\"></div>");
    const ObjectLocalPtr<dom::NodeStackingContext> root = document->GetRootStackingContext();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->GetNode() == document->GetBody());
    EXPECT_EQ(root->GetChanged(), 0);
    std::vector<float> zs;
    for (const ObjectLocalPtr<dom::NodeStackingContext>& child : root->GetChildren()) {
        zs.push_back(child->GetZ());
    }
    // The children are sorted by z and not by document order: #f, without a z-index, counts as 0
    // and comes before #r. The context of #a is missing here because it belongs to that of #r.
    EXPECT_THAT(zs, ElementsAre(0, 2));
    const ObjectLocalPtr<dom::NodeStackingContext> relative = Box(L"r").stackingContext.Lock();
    ASSERT_TRUE(relative);
    ASSERT_EQ(relative->GetChildren().size(), 1u);
    EXPECT_TRUE(relative->GetChildren().front()->GetNode() == ById(L"a"));
    // A z-index alone makes no context; the element must be positioned as well.
    EXPECT_FALSE(Box(L"s").stackingContext.Lock());

    // A new z-index moves the element in the painting order; static again, it leaves it.
    ById(L"f")->GetStyle()->SetProperty(CssPropertyName::ZIndex, Variant(3));
    renderer.Draw(false);
    zs.clear();
    for (const ObjectLocalPtr<dom::NodeStackingContext>& child : root->GetChildren()) {
        zs.push_back(child->GetZ());
    }
    EXPECT_THAT(zs, ElementsAre(2, 3));
    // The z-index of 3 stays set, but a static element has no use for it, just like #s.
    ById(L"f")->GetStyle()->SetProperty(CssPropertyName::Position, KeywordValue(cssom::Position::Static));
    renderer.Draw(false);
    EXPECT_EQ(root->GetChildren().size(), 1u);
    EXPECT_FALSE(Box(L"f").stackingContext.Lock());
    EXPECT_TRUE(Box(L"f").Has(NodeState::InFlow));
}

}  // namespace
}  // namespace norvane::tessel::test
