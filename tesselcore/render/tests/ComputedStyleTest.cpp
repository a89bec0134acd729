/*
 * Checks how the declarations of an element turn into the fields, flags and separate objects of
 * its render state. StyleWith loads a sheet and a body and computes the styles; a test then reads
 * the state by id, or changes a value and calls StylePage to compute again. Keywords come out as
 * small numbers, so the expected values pair with the keywords in the sheet of the same test.
 * Background images and box shadows sit in objects behind Rare(), with a flag in the state that
 * has to agree with them.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeBoxShadow.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

using dom::NodeRenderState;
namespace NodeState = dom::NodeState;
using testing::IsEmpty;

class ComputedStyleTest : public RendererTest {
protected:
    // The reference points into the element's own state, so it must not outlive the page that
    // StyleWith loaded.
    const NodeRenderState& State(const std::wstring& id) const { return ById(id)->GetRenderState(); }
};

TEST_F(ComputedStyleTest, AbsentValuesGiveTheDefaultsAndTheTextStyleOfTheRoot)
{
    StyleWith("", "<div id=\"d\">text</div>");
    const NodeRenderState& s = State(L"d");

    // An absent value is not zero in every field: position is 3 here and 2 for relative in the
    // next test, and a border style is 4 here and 3 for dashed there.
    EXPECT_EQ(s.Style().display, 4);
    EXPECT_EQ(s.Style().visibility, 0);
    EXPECT_EQ(s.Style().position, 3);
    EXPECT_EQ(s.Style().zIndex, 0);
    EXPECT_EQ(s.Style().marginTop + s.Style().marginRight + s.Style().marginBottom + s.Style().marginLeft, 0);
    EXPECT_EQ(s.Style().borderTopWidth + s.Style().borderTopLeftRadius, 0);
    EXPECT_EQ(s.Style().borderLeftColor, Color());
    EXPECT_EQ(s.Style().borderTopStyle, 4);
    EXPECT_EQ(s.Style().borderLeftStyle, 4);
    EXPECT_FALSE(s.Has(NodeState::HasBackground | NodeState::HasBackgroundImage | NodeState::HasBoxShadow));
    EXPECT_EQ(s.Style().backgroundColor, Color());
    EXPECT_EQ(s.Style().flexDirection, 0);
    EXPECT_EQ(s.Style().flexWrap, 0);
    EXPECT_EQ(s.Style().justifyContent, 0);
    EXPECT_EQ(s.Style().alignItems, 4);
    EXPECT_EQ(s.Style().alignContent, 5);
    EXPECT_EQ(s.Style().flexGrow, 0);
    EXPECT_EQ(s.Style().flexShrink, 1);
    EXPECT_EQ(s.Style().cursor, 0);
    EXPECT_EQ(s.Style().whiteSpace, 0);
    EXPECT_EQ(s.Style().textOverflow, 0);
    // Inherited from the html element through <body>.
    EXPECT_EQ(s.Style().textColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.Style().fontFamily, L"微软雅黑");
    EXPECT_EQ(s.Style().fontSize, 12);
    EXPECT_EQ(s.Style().lineHeight, 0);
    EXPECT_EQ(s.Style().fontStyle, 0);
    EXPECT_EQ(s.Style().fontWeight, 0);
    EXPECT_EQ(s.Style().textAlign, 3);
    EXPECT_EQ(document->GetBody()->GetRenderState().Style().fontFamily, L"微软雅黑");
}

TEST_F(ComputedStyleTest, ValuesConvertToTheirFieldsAndOnlyTheTextPropertiesInherit)
{
    // The shorthands spread to the sides: margin sets all four to 10, and padding goes top, right,
    // bottom, left as 1, 2, 3, 4. The checks on border and radius read different sides to cover
    // that spreading.
    StyleWith(".p { display: block; visibility: hidden; position: relative; z-index: 3; margin: 10%;"
              " padding: 1px 2px 3px 4px; border: 2px dashed #ff0000; border-radius: 5pt;"
              " background-color: #00ff00; color: #0000ff; font-family: \"Song\"; font-size: 14px;"
              " line-height: 20px; font-style: italic; font-weight: bold; text-align: center;"
              " flex-direction: column; flex-wrap: wrap; justify-content: space-between; align-items: center;"
              " align-content: flex-end; flex-grow: 2; flex-shrink: 0; white-space: nowrap;"
              " text-overflow: ellipsis; }",
              "<div id=\"p\" class=\"p\"><div id=\"c\">text</div></div>");
    const NodeRenderState& p = State(L"p");
    EXPECT_EQ(p.Style().display, 1);
    EXPECT_EQ(p.Style().visibility, 1);
    EXPECT_EQ(p.Style().position, 2);
    EXPECT_EQ(p.Style().zIndex, 3);
    // A length keeps only its number.
    EXPECT_EQ(p.Style().marginTop, 10);
    EXPECT_EQ(p.Style().marginLeft, 10);
    EXPECT_EQ(p.Style().paddingTop, 1);
    EXPECT_EQ(p.Style().paddingRight, 2);
    EXPECT_EQ(p.Style().paddingBottom, 3);
    EXPECT_EQ(p.Style().paddingLeft, 4);
    EXPECT_EQ(p.Style().borderRightWidth, 2);
    EXPECT_EQ(p.Style().borderBottomStyle, 3);
    EXPECT_EQ(p.Style().borderTopColor, Color(255, 0, 0, 1.0f));
    EXPECT_EQ(p.Style().borderBottomLeftRadius, 5);
    EXPECT_TRUE(p.Has(NodeState::HasBackground));
    EXPECT_EQ(p.Style().backgroundColor, Color(0, 255, 0, 1.0f));
    EXPECT_EQ(p.Style().fontFamily, L"Song");
    EXPECT_EQ(p.Style().fontSize, 14);
    EXPECT_EQ(p.Style().lineHeight, 20);
    EXPECT_EQ(p.Style().fontStyle, 1);
    EXPECT_EQ(p.Style().fontWeight, 1);
    EXPECT_EQ(p.Style().textAlign, 2);
    EXPECT_EQ(p.Style().flexDirection, 2);
    EXPECT_EQ(p.Style().flexWrap, 1);
    EXPECT_EQ(p.Style().justifyContent, 3);
    EXPECT_EQ(p.Style().alignItems, 2);
    EXPECT_EQ(p.Style().alignContent, 1);
    EXPECT_EQ(p.Style().flexGrow, 2);
    EXPECT_EQ(p.Style().flexShrink, 0);
    EXPECT_EQ(p.Style().whiteSpace, 1);
    EXPECT_EQ(p.Style().textOverflow, 1);

    // The child has no rule of its own. It takes colour, family, size, line height, font style,
    // weight and alignment from p, while display, margin, background, white space and text
    // overflow fall back to their defaults.
    const NodeRenderState& c = State(L"c");
    EXPECT_EQ(c.Style().textColor, Color(0, 0, 255, 1.0f));
    EXPECT_EQ(c.Style().fontFamily, L"Song");
    EXPECT_EQ(c.Style().fontSize, 14);
    EXPECT_EQ(c.Style().lineHeight, 20);
    EXPECT_EQ(c.Style().fontStyle, 1);
    EXPECT_EQ(c.Style().fontWeight, 1);
    EXPECT_EQ(c.Style().textAlign, 2);
    EXPECT_EQ(c.Style().display, 4);
    EXPECT_EQ(c.Style().marginTop, 0);
    EXPECT_FALSE(c.Has(NodeState::HasBackground));
    EXPECT_EQ(c.Style().whiteSpace, 0);
    EXPECT_EQ(c.Style().textOverflow, 0);

    // A text node copies the text style of its parent, white space and overflow included.
    const NodeRenderState& t = ById(L"p")->GetFirstChild()->GetFirstChild()->GetRenderState();
    EXPECT_EQ(t.Style().fontFamily, L"Song");
    EXPECT_EQ(t.Style().textColor, Color(0, 0, 255, 1.0f));
    // The parent of this text has 0 itself, so this check cannot tell a copy from a default. The
    // text put directly under p can: it gets the 1 of nowrap and the 1 of ellipsis.
    EXPECT_EQ(t.Style().whiteSpace, 0);
    const ObjectLocalPtr<dom::Node> direct(new dom::Text(L"direct"));
    ById(L"p")->AppendChild(direct);
    // The planted 5 has to be gone after the pass: the style of a text is built anew, and the
    // flex-grow of 2 that p has is not copied either.
    direct->GetRenderState().MutableStyle().flexGrow = 5;
    StylePage();
    EXPECT_EQ(direct->GetRenderState().Style().whiteSpace, 1);
    EXPECT_EQ(direct->GetRenderState().Style().textOverflow, 1);
    EXPECT_EQ(direct->GetRenderState().Style().fontSize, 14);
    EXPECT_EQ(direct->GetRenderState().Style().flexGrow, 0);
}

TEST_F(ComputedStyleTest, TheCursorOfAnInputIsTextUnlessItsStyleSaysOtherwise)
{
    StyleWith(".hand { cursor: pointer; } .auto { cursor: auto; } .inherit { cursor: inherit; }"
              ".move { cursor: move; }",
              "<div id=\"hand\" class=\"hand\">"
              "<input id=\"i1\"/><input id=\"i2\" class=\"auto\"/><input id=\"i3\" class=\"inherit\"/>"
              "<input id=\"i4\" class=\"move\"/><div id=\"d1\"></div><div id=\"d2\" class=\"auto\"></div>"
              "<div id=\"d3\" class=\"inherit\"></div></div>");

    // The parent's pointer is 4. An input without a cursor, or with auto, gets 9 instead; an
    // explicit inherit brings the 4 back, and move gives 13. A div without a cursor takes the
    // parent's 4, but auto stops that and gives 0.
    const std::vector<std::pair<const wchar_t*, int>> cases = {
        {L"hand", 4}, {L"i1", 9}, {L"i2", 9}, {L"i3", 4}, {L"i4", 13}, {L"d1", 4}, {L"d2", 0}, {L"d3", 4},
    };
    for (const auto& [id, cursor] : cases) {
        EXPECT_EQ(State(id).Style().cursor, cursor) << Utility::ConvertString(id);
    }
    // Without a parent there is nothing to inherit.
    ObjectLocalPtr<dom::Element> alone = Loader().ParseHtml(L"<div></div>", L"/f.html")->GetBody();
    const ObjectLocalPtr<dom::Node> orphan = alone->GetFirstChild();
    alone->RemoveChild(orphan);
    // The 7 plays a value left from earlier: reading 0 afterwards shows that the computation wrote
    // the field and did not skip it.
    orphan->GetRenderState().MutableStyle().cursor = 7;
    Renderer::ChildContext child;
    renderer.ComputeNodeStyle(orphan, Renderer::PassContext(), child);
    EXPECT_EQ(orphan->GetRenderState().Style().cursor, 0);
}

TEST_F(ComputedStyleTest, BackgroundImagesComeFromPicturesAndGradients)
{
    // The size has to be set before StyleWith, whose style pass already looks the picture up. The
    // sheet's img/a.png resolves to /client/img/a.png; none.png is given no size here and yields
    // no image.
    renderer.context->SetImageSize(L"/client/img/a.png", 40, 30);
    StyleWith("#pic { background-image: url(img/a.png); background-position: right 5px;"
              " background-repeat: no-repeat; background-attachment: fixed; }"
              "#sized { background-image: url(img/a.png); background-size: contain; }"
              "#missing { background-image: url(img/none.png); }"
              "#lin { background-image: linear-gradient(90deg, #ff0000, #0000ff); }"
              "#rad { background-image: radial-gradient(#ff0000, #00ff00, #0000ff); }"
              "#bad { background-image: linear-gradient(#ff0000); }"
              "#none { background-image: none; }",
              "<div id=\"pic\"></div><div id=\"sized\"></div><div id=\"missing\"></div><div id=\"lin\"></div>"
              "<div id=\"rad\"></div><div id=\"bad\"></div><div id=\"none\"></div>");

    const NodeRenderState& pic = State(L"pic");
    ASSERT_TRUE(pic.Has(NodeState::HasBackgroundImage));
    // This reference and the one to the sized image point to objects that a later style pass
    // replaces, so they are read only before the StylePage call below.
    const dom::NodeBackgroundImage& image = *pic.Rare().backgroundImage;
    EXPECT_EQ(image.kind, dom::NodeBackgroundImage::Picture);
    ASSERT_TRUE(image.picture);
    EXPECT_EQ(image.picture->GetWidth(), 40);
    // The keyword right is stored as 2, while 5px is stored as 3 with the length itself in
    // positionY.
    EXPECT_EQ(image.positionXKeyword, 2);
    EXPECT_EQ(image.positionYKeyword, 3);
    EXPECT_EQ(image.positionY, cssom::Length(5, cssom::Unit::Pixels));
    // The sheet names no size for this element, so the picture's own 40 by 30 is taken, under
    // keyword 2; contain is 1.
    EXPECT_EQ(image.sizeKeyword, 2);
    EXPECT_EQ(image.sizeWidth, cssom::Length(40, cssom::Unit::Pixels));
    EXPECT_EQ(image.sizeHeight, cssom::Length(30, cssom::Unit::Pixels));
    EXPECT_EQ(image.repeat, 3);
    EXPECT_EQ(image.attachment, 1);
    const dom::NodeBackgroundImage& sized = *State(L"sized").Rare().backgroundImage;
    EXPECT_EQ(sized.sizeKeyword, 1);
    // Two elements that name the same file share one picture.
    EXPECT_TRUE(sized.picture == image.picture);

    // Three ways to end without an image: a picture that is not found, a gradient with a single
    // colour stop, and none. Flag and object must both be absent, and the log check further down
    // shows that none of them is reported as an error.
    for (const wchar_t* id : {L"missing", L"bad", L"none"}) {
        EXPECT_FALSE(State(id).Has(NodeState::HasBackgroundImage)) << Utility::ConvertString(id);
        EXPECT_FALSE(State(id).Rare().backgroundImage) << Utility::ConvertString(id);
    }
    ASSERT_TRUE(State(L"lin").Rare().backgroundImage);
    EXPECT_EQ(State(L"lin").Rare().backgroundImage->kind, dom::NodeBackgroundImage::Linear);
    EXPECT_EQ(State(L"lin").Rare().backgroundImage->linearGradient->angle, 90);
    ASSERT_TRUE(State(L"rad").Rare().backgroundImage);
    EXPECT_EQ(State(L"rad").Rare().backgroundImage->kind, dom::NodeBackgroundImage::Radial);
    EXPECT_EQ(State(L"rad").Rare().backgroundImage->radialGradient->stops.size(), 3u);
    EXPECT_TRUE(log.Find("<error>").empty());

    // A new computation replaces the image and clears it when the value went away.
    const ObjectLocalPtr<dom::NodeBackgroundImage> before = State(L"lin").Rare().backgroundImage;
    StylePage();
    // The style value has not changed, so the difference shows that the comparison is between
    // objects and that the pass built a new one.
    EXPECT_FALSE(State(L"lin").Rare().backgroundImage == before);
    // The inline value displaces the picture of the sheet, and the flag set by the earlier pass
    // must be cleared with it.
    ById(L"pic")->GetStyle()->SetProperty(cssom::CssPropertyName::BackgroundImage, Variant(L""));
    StylePage();
    EXPECT_FALSE(State(L"pic").Has(NodeState::HasBackgroundImage));
}

TEST_F(ComputedStyleTest, ABoxShadowNeedsItsHorizontalOffset)
{
    // The rule for t gives three lengths instead of four; the missing one is the spread, which
    // becomes 0.
    StyleWith("#s { box-shadow: 1px 2px 3px 4px #ff0000; } #t { box-shadow: 1px 2px 3px #00ff00; }",
              "<div id=\"s\"></div><div id=\"t\"></div><div id=\"none\"></div>");

    ASSERT_TRUE(State(L"s").Has(NodeState::HasBoxShadow));
    const dom::NodeBoxShadow& shadow = *State(L"s").Rare().boxShadow;
    EXPECT_EQ(shadow.offsetX.value, 1);
    EXPECT_EQ(shadow.offsetY.value, 2);
    EXPECT_EQ(shadow.blur.value, 3);
    EXPECT_EQ(shadow.spread.value, 4);
    EXPECT_EQ(shadow.color, Color(255, 0, 0, 1.0f));
    ASSERT_TRUE(State(L"t").Rare().boxShadow);
    EXPECT_EQ(State(L"t").Rare().boxShadow->spread.value, 0);
    EXPECT_EQ(State(L"t").Rare().boxShadow->color, Color(0, 255, 0, 1.0f));
    EXPECT_FALSE(State(L"none").Has(NodeState::HasBoxShadow));
    EXPECT_FALSE(State(L"none").Rare().boxShadow);

    // This inline value is a string, not a cssom::Length, and it replaces the 1px parsed from the
    // sheet. It does not count as an offset, so the whole shadow goes, although the sheet still
    // gives the vertical offset, blur, spread and colour.
    ById(L"s")->GetStyle()->SetProperty(cssom::CssPropertyName::BoxShadowOffsetX, Variant(L"1px"));
    StylePage();
    EXPECT_FALSE(State(L"s").Has(NodeState::HasBoxShadow));
    EXPECT_FALSE(State(L"s").Rare().boxShadow);
}

}  // namespace
}  // namespace norvane::tessel::test
