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
    const NodeRenderState& State(const std::wstring& id) const { return ById(id)->GetRenderState(); }
};

TEST_F(ComputedStyleTest, AbsentValuesGiveTheDefaultsAndTheTextStyleOfTheRoot)
{
    StyleWith("", "<div id=\"d\">text</div>");
    const NodeRenderState& s = State(L"d");

    EXPECT_EQ(s.display, 4);
    EXPECT_EQ(s.visibility, 0);
    EXPECT_EQ(s.position, 3);
    EXPECT_EQ(s.zIndex, 0);
    EXPECT_EQ(s.marginTop + s.marginRight + s.marginBottom + s.marginLeft, 0);
    EXPECT_EQ(s.borderTopWidth + s.borderTopLeftRadius, 0);
    EXPECT_EQ(s.borderLeftColor, Color());
    EXPECT_EQ(s.borderTopStyle, 4);
    EXPECT_EQ(s.borderLeftStyle, 4);
    EXPECT_FALSE(s.Has(NodeState::HasBackground | NodeState::HasBackgroundImage | NodeState::HasBoxShadow));
    EXPECT_EQ(s.backgroundColor, Color());
    EXPECT_EQ(s.flexDirection, 0);
    EXPECT_EQ(s.flexWrap, 0);
    EXPECT_EQ(s.justifyContent, 0);
    EXPECT_EQ(s.alignItems, 4);
    EXPECT_EQ(s.alignContent, 5);
    EXPECT_EQ(s.flexGrow, 0);
    EXPECT_EQ(s.flexShrink, 1);
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.whiteSpace, 0);
    EXPECT_EQ(s.textOverflow, 0);
    // Inherited from the html element through <body>.
    EXPECT_EQ(s.textColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.fontFamily, L"微软雅黑");
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.lineHeight, 0);
    EXPECT_EQ(s.fontStyle, 0);
    EXPECT_EQ(s.fontWeight, 0);
    EXPECT_EQ(s.textAlign, 3);
    EXPECT_EQ(document->GetBody()->GetRenderState().fontFamily, L"微软雅黑");
}

TEST_F(ComputedStyleTest, ValuesConvertToTheirFieldsAndOnlyTheTextPropertiesInherit)
{
    StyleWith(".p { display: block; visibility: hidden; position: relative; z-index: 3; margin: 10%;"
              " padding: 1px 2px 3px 4px; border: 2px dashed #ff0000; border-radius: 5pt;"
              " background-color: #00ff00; color: #0000ff; font-family: \"Song\"; font-size: 14px;"
              " line-height: 20px; font-style: italic; font-weight: bold; text-align: center;"
              " flex-direction: column; flex-wrap: wrap; justify-content: space-between; align-items: center;"
              " align-content: flex-end; flex-grow: 2; flex-shrink: 0; white-space: nowrap;"
              " text-overflow: ellipsis; }",
              "<div id=\"p\" class=\"p\"><div id=\"c\">text</div></div>");
    const NodeRenderState& p = State(L"p");
    EXPECT_EQ(p.display, 1);
    EXPECT_EQ(p.visibility, 1);
    EXPECT_EQ(p.position, 2);
    EXPECT_EQ(p.zIndex, 3);
    // A length keeps only its number.
    EXPECT_EQ(p.marginTop, 10);
    EXPECT_EQ(p.marginLeft, 10);
    EXPECT_EQ(p.paddingTop, 1);
    EXPECT_EQ(p.paddingRight, 2);
    EXPECT_EQ(p.paddingBottom, 3);
    EXPECT_EQ(p.paddingLeft, 4);
    EXPECT_EQ(p.borderRightWidth, 2);
    EXPECT_EQ(p.borderBottomStyle, 3);
    EXPECT_EQ(p.borderTopColor, Color(255, 0, 0, 1.0f));
    EXPECT_EQ(p.borderBottomLeftRadius, 5);
    EXPECT_TRUE(p.Has(NodeState::HasBackground));
    EXPECT_EQ(p.backgroundColor, Color(0, 255, 0, 1.0f));
    EXPECT_EQ(p.fontFamily, L"Song");
    EXPECT_EQ(p.fontSize, 14);
    EXPECT_EQ(p.lineHeight, 20);
    EXPECT_EQ(p.fontStyle, 1);
    EXPECT_EQ(p.fontWeight, 1);
    EXPECT_EQ(p.textAlign, 2);
    EXPECT_EQ(p.flexDirection, 2);
    EXPECT_EQ(p.flexWrap, 1);
    EXPECT_EQ(p.justifyContent, 3);
    EXPECT_EQ(p.alignItems, 2);
    EXPECT_EQ(p.alignContent, 1);
    EXPECT_EQ(p.flexGrow, 2);
    EXPECT_EQ(p.flexShrink, 0);
    EXPECT_EQ(p.whiteSpace, 1);
    EXPECT_EQ(p.textOverflow, 1);

    const NodeRenderState& c = State(L"c");
    EXPECT_EQ(c.textColor, Color(0, 0, 255, 1.0f));
    EXPECT_EQ(c.fontFamily, L"Song");
    EXPECT_EQ(c.fontSize, 14);
    EXPECT_EQ(c.lineHeight, 20);
    EXPECT_EQ(c.fontStyle, 1);
    EXPECT_EQ(c.fontWeight, 1);
    EXPECT_EQ(c.textAlign, 2);
    EXPECT_EQ(c.display, 4);
    EXPECT_EQ(c.marginTop, 0);
    EXPECT_FALSE(c.Has(NodeState::HasBackground));
    EXPECT_EQ(c.whiteSpace, 0);
    EXPECT_EQ(c.textOverflow, 0);

    // A text node copies the text style of its parent, white space and overflow included.
    const NodeRenderState& t = ById(L"p")->GetFirstChild()->GetFirstChild()->GetRenderState();
    EXPECT_EQ(t.fontFamily, L"Song");
    EXPECT_EQ(t.textColor, Color(0, 0, 255, 1.0f));
    EXPECT_EQ(t.whiteSpace, 0);
    const ObjectLocalPtr<dom::Node> direct(new dom::Text(L"direct"));
    ById(L"p")->AppendChild(direct);
    direct->GetRenderState().flexGrow = 5;
    StylePage();
    EXPECT_EQ(direct->GetRenderState().whiteSpace, 1);
    EXPECT_EQ(direct->GetRenderState().textOverflow, 1);
    EXPECT_EQ(direct->GetRenderState().fontSize, 14);
    EXPECT_EQ(direct->GetRenderState().flexGrow, 0);
}

TEST_F(ComputedStyleTest, TheCursorOfAnInputIsTextUnlessItsStyleSaysOtherwise)
{
    StyleWith(".hand { cursor: pointer; } .auto { cursor: auto; } .inherit { cursor: inherit; }"
              ".move { cursor: move; }",
              "<div id=\"hand\" class=\"hand\">"
              "<input id=\"i1\"/><input id=\"i2\" class=\"auto\"/><input id=\"i3\" class=\"inherit\"/>"
              "<input id=\"i4\" class=\"move\"/><div id=\"d1\"></div><div id=\"d2\" class=\"auto\"></div>"
              "<div id=\"d3\" class=\"inherit\"></div></div>");

    const std::vector<std::pair<const wchar_t*, int>> cases = {
        {L"hand", 4}, {L"i1", 9}, {L"i2", 9}, {L"i3", 4}, {L"i4", 13}, {L"d1", 4}, {L"d2", 0}, {L"d3", 4},
    };
    for (const auto& [id, cursor] : cases) {
        EXPECT_EQ(State(id).cursor, cursor) << Utility::ConvertString(id);
    }
    // Without a parent there is nothing to inherit.
    ObjectLocalPtr<dom::Element> alone = Loader().ParseHtml(L"<div></div>", L"/f.html")->GetBody();
    const ObjectLocalPtr<dom::Node> orphan = alone->GetFirstChild();
    alone->RemoveChild(orphan);
    orphan->GetRenderState().cursor = 7;
    Renderer::ChildContext child;
    renderer.ComputeNodeStyle(orphan, Renderer::PassContext(), child);
    EXPECT_EQ(orphan->GetRenderState().cursor, 0);
}

TEST_F(ComputedStyleTest, BackgroundImagesComeFromPicturesAndGradients)
{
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
    const dom::NodeBackgroundImage& image = *pic.backgroundImage;
    EXPECT_EQ(image.kind, dom::NodeBackgroundImage::Picture);
    ASSERT_TRUE(image.picture);
    EXPECT_EQ(image.picture->GetWidth(), 40);
    EXPECT_EQ(image.positionXKeyword, 2);
    EXPECT_EQ(image.positionYKeyword, 3);
    EXPECT_EQ(image.positionY, cssom::Length(5, cssom::Unit::Pixels));
    EXPECT_EQ(image.sizeKeyword, 2);
    EXPECT_EQ(image.sizeWidth, cssom::Length(40, cssom::Unit::Pixels));
    EXPECT_EQ(image.sizeHeight, cssom::Length(30, cssom::Unit::Pixels));
    EXPECT_EQ(image.repeat, 3);
    EXPECT_EQ(image.attachment, 1);
    const dom::NodeBackgroundImage& sized = *State(L"sized").backgroundImage;
    EXPECT_EQ(sized.sizeKeyword, 1);
    EXPECT_TRUE(sized.picture == image.picture);

    for (const wchar_t* id : {L"missing", L"bad", L"none"}) {
        EXPECT_FALSE(State(id).Has(NodeState::HasBackgroundImage)) << Utility::ConvertString(id);
        EXPECT_FALSE(State(id).backgroundImage) << Utility::ConvertString(id);
    }
    ASSERT_TRUE(State(L"lin").backgroundImage);
    EXPECT_EQ(State(L"lin").backgroundImage->kind, dom::NodeBackgroundImage::Linear);
    EXPECT_EQ(State(L"lin").backgroundImage->linearGradient->angle, 90);
    ASSERT_TRUE(State(L"rad").backgroundImage);
    EXPECT_EQ(State(L"rad").backgroundImage->kind, dom::NodeBackgroundImage::Radial);
    EXPECT_EQ(State(L"rad").backgroundImage->radialGradient->stops.size(), 3u);
    EXPECT_TRUE(log.Find("<error>").empty());

    // A new computation replaces the image and clears it when the value went away.
    const ObjectLocalPtr<dom::NodeBackgroundImage> before = State(L"lin").backgroundImage;
    StylePage();
    EXPECT_FALSE(State(L"lin").backgroundImage == before);
    ById(L"pic")->GetStyle()->SetProperty(cssom::CssPropertyName::BackgroundImage, Variant(L""));
    StylePage();
    EXPECT_FALSE(State(L"pic").Has(NodeState::HasBackgroundImage));
}

TEST_F(ComputedStyleTest, ABoxShadowNeedsItsHorizontalOffset)
{
    StyleWith("#s { box-shadow: 1px 2px 3px 4px #ff0000; } #t { box-shadow: 1px 2px 3px #00ff00; }",
              "<div id=\"s\"></div><div id=\"t\"></div><div id=\"none\"></div>");

    ASSERT_TRUE(State(L"s").Has(NodeState::HasBoxShadow));
    const dom::NodeBoxShadow& shadow = *State(L"s").boxShadow;
    EXPECT_EQ(shadow.offsetX.value, 1);
    EXPECT_EQ(shadow.offsetY.value, 2);
    EXPECT_EQ(shadow.blur.value, 3);
    EXPECT_EQ(shadow.spread.value, 4);
    EXPECT_EQ(shadow.color, Color(255, 0, 0, 1.0f));
    ASSERT_TRUE(State(L"t").boxShadow);
    EXPECT_EQ(State(L"t").boxShadow->spread.value, 0);
    EXPECT_EQ(State(L"t").boxShadow->color, Color(0, 255, 0, 1.0f));
    EXPECT_FALSE(State(L"none").Has(NodeState::HasBoxShadow));
    EXPECT_FALSE(State(L"none").boxShadow);

    ById(L"s")->GetStyle()->SetProperty(cssom::CssPropertyName::BoxShadowOffsetX, Variant(L"1px"));
    StylePage();
    EXPECT_FALSE(State(L"s").Has(NodeState::HasBoxShadow));
    EXPECT_FALSE(State(L"s").boxShadow);
}

}  // namespace
}  // namespace norvane::tessel::test
