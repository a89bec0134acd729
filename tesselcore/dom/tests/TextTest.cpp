/*
 * Checks how Text breaks, measures, caches and draws its lines, using a rendering context that
 * records calls and gives fixed character widths. The helper runs one layout and collects the
 * size, the cut flag and the line texts. Comparing the number of MeasureText calls before and
 * after shows whether a layout was computed or came from the cache. Draw works from the lines of
 * the last layout, so a test lays out first and then clears the recording to see the drawing calls
 * alone.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/Text.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using dom::Text;
using testing::ElementsAre;

// Every character is 10 wide unless the test says otherwise; lines are the font size (10) high.
class TextLayoutTest : public ::testing::Test {
protected:
    struct Result {
        float width;
        float height;
        bool cut;
        std::vector<std::string> lines;
    };

    Result Layout(Text& text, float maxWidth, bool singleLine, bool ellipsis, float size = 10)
    {
        // Layout takes ellipsis by reference: on entry it allows cutting, on return it tells
        // whether the text was cut. The result must therefore be built after the call.
        const tessel::Size laid = text.Layout(context, L"Sans", size, maxWidth, singleLine, ellipsis);
        Result result{laid.width, laid.height, ellipsis, {}};
        for (const Text::Line& line : text.GetLines()) {
            result.lines.push_back(Utility::ConvertString(text.GetLineText(line)));
        }
        return result;
    }

    int Measurements() const { return static_cast<int>(recording->CallsNamed({"MeasureText"}).size()); }

    // Both handles name the same object: this one reads the recording, the other is passed to
    // Layout and Draw. context is initialized from recording and so has to come second.
    ObjectLocalPtr<RecordingRenderingContext> recording = Make<RecordingRenderingContext>();
    ObjectLocalPtr<RenderingContext> context = recording;
};

TEST_F(TextLayoutTest, WrapsCharacterByCharacterIntoLinesThatFit)
{
    Text text(L"abcdefgh");
    const Result result = Layout(text, 35, false, false);

    // Three characters of 10 fit into 35, a fourth would need 40. The width is that of the widest
    // line, not the limit, and the height is three lines of 10.
    EXPECT_THAT(result.lines, ElementsAre("abc", "def", "gh"));
    EXPECT_EQ(result.width, 30);
    EXPECT_EQ(result.height, 30);
    const std::vector<Text::Line>& lines = text.GetLines();
    EXPECT_EQ(lines[0].box, Rect(0, 0, 30, 10));
    EXPECT_EQ(lines[1].box, Rect(0, 10, 30, 20));
    EXPECT_EQ(lines[2].box, Rect(0, 20, 20, 30));
    // The layout measures in the normal face, with the top of each line at y and left alignment.
    EXPECT_EQ(recording->Calls()[0], "SetTextBaseline(1)");
    EXPECT_EQ(recording->Calls()[1], "SetTextAlign(3)");
    EXPECT_EQ(recording->Calls()[2], "SetFont(\"Sans\", 10, 0, 0)");
}

TEST_F(TextLayoutTest, ACharacterWiderThanTheLineStandsAlone)
{
    recording->SetCharacterWidth(L'W', 50);
    Text text(L"aWb");
    const Result result = Layout(text, 35, false, false);

    // W needs 50 and fits nowhere, but a line takes at least one character, so the width goes past
    // the limit.
    EXPECT_THAT(result.lines, ElementsAre("a", "W", "b"));
    EXPECT_EQ(result.width, 50);
}

TEST_F(TextLayoutTest, AFontSizeOfZeroOrLessStillBreaksLines)
{
    for (const float size : {0.0f, -4.0f}) {
        Text text(L"abcd");
        const Result result = Layout(text, 35, false, false, size);
        EXPECT_THAT(result.lines, ElementsAre("abc", "d")) << size;
    }
}

TEST_F(TextLayoutTest, OneLineWithoutEllipsisOrWithoutWidthHoldsTheWholeText)
{
    struct Case {
        float maxWidth;
        bool singleLine;
        bool ellipsis;
    };
    // A single line without ellipsis runs past its limit of 20, and a maximum width of 0 means no
    // limit, even where an ellipsis is allowed.
    for (const Case& c : {Case{20, true, false}, Case{0, false, false}, Case{0, true, true}}) {
        Text text(L"abcdefgh");
        const Result result = Layout(text, c.maxWidth, c.singleLine, c.ellipsis);
        EXPECT_THAT(result.lines, ElementsAre("abcdefgh"));
        EXPECT_EQ(result.width, 80);
        EXPECT_FALSE(result.cut);
    }
}

TEST_F(TextLayoutTest, EllipsisCutsTheTextToFitWithTheDots)
{
    struct Case {
        const wchar_t* text;
        float maxWidth;
        std::string line;
        float width;
        bool cut;
    };
    // At a width of 55 the dots take 30 and leave 25, room for two characters, so the line
    // measures 50. Where not even the dots fit, they are kept whole and their 30 exceeds the
    // limit.
    const Case cases[] = {
        {L"abcde", 60, "abcde", 50, false},
        {L"abcdefghij", 55, "ab...", 50, true},
        {L"abcdefghij", 25, "...", 30, true},
        {L"abcdefghij", 5, "...", 30, true},
    };
    for (const Case& c : cases) {
        Text text(c.text);
        const Result result = Layout(text, c.maxWidth, true, true);
        EXPECT_THAT(result.lines, ElementsAre(c.line)) << c.maxWidth;
        EXPECT_EQ(result.width, c.width) << c.maxWidth;
        EXPECT_EQ(result.height, 10);
        EXPECT_EQ(result.cut, c.cut) << c.maxWidth;
    }
}

TEST_F(TextLayoutTest, AnUnchangedLayoutIsServedFromTheCache)
{
    Text text(L"abcdefghij");
    EXPECT_TRUE(Layout(text, 55, true, true).cut);
    const int measured = Measurements();

    const Result again = Layout(text, 55, true, true);
    EXPECT_EQ(Measurements(), measured);
    EXPECT_TRUE(again.cut);
    EXPECT_EQ(again.width, 50);

    // Setting an equal text must keep the cache; the different text below is what forces new
    // measurements.
    text.SetData(L"abcdefghij");
    Layout(text, 55, true, true);
    EXPECT_EQ(Measurements(), measured);

    text.SetData(L"abc");
    const Result changed = Layout(text, 55, true, true);
    EXPECT_GT(Measurements(), measured);
    EXPECT_FALSE(changed.cut);

    // Another argument lays out again too.
    const int before = Measurements();
    Layout(text, 56, true, true);
    EXPECT_GT(Measurements(), before);
}

TEST_F(TextLayoutTest, AnEmptyTextHasNoLinesAndDrawsNothing)
{
    Text text;
    const Result result = Layout(text, 100, false, false);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.width, 0);
    EXPECT_EQ(result.height, 0);
    EXPECT_EQ(Measurements(), 0);

    recording->ClearCalls();
    text.Draw(context);
    EXPECT_TRUE(recording->CallsNamed({"FillText"}).empty());
}

TEST_F(TextLayoutTest, DrawWritesTheLinesAtTheBoxPositionWithTheComputedStyle)
{
    ObjectLocalPtr<Text> text = Make<Text>(L"abcdef");
    Layout(*text, 35, false, false);
    dom::NodeRenderState& state = text->GetRenderState();
    state.absoluteX = 5;
    state.absoluteY = 7;
    state.MutableStyle().textColor = Color(1.0f, 0.0f, 0.0f, 0.5f);
    state.MutableStyle().fontFamily = L"Serif";
    state.MutableStyle().fontSize = 12;
    state.MutableStyle().fontWeight = 1;
    recording->ClearCalls();

    text->Draw(context);

    // The y values are absoluteY plus the top of each line, 7+0 and 7+10. The spacing stays 10
    // although the style now says 12, because Draw uses the lines laid out at size 10.
    EXPECT_THAT(recording->Calls(), ElementsAre("SetFillStyle(rgba(1, 0, 0, 0.5))", "SetTextBaseline(1)",
                                                "SetTextAlign(3)", "SetFont(\"Serif\", 12, 1, 0)",
                                                "FillText(\"abc\", 5, 7, 0)", "FillText(\"def\", 5, 17, 0)"));
}

TEST_F(TextLayoutTest, SetDataRestylesOnlyForADifferentText)
{
    ObjectLocalPtr<Text> text = Make<Text>(L"same");
    // Clearing the flags first makes a StyleDirty seen later the work of SetData, not of an
    // earlier step.
    text->GetRenderState().state = 0;
    text->SetData(L"same");
    EXPECT_EQ(text->GetRenderState().state, 0u);
    text->SetData(L"other");
    EXPECT_EQ(text->GetData(), L"other");
    EXPECT_TRUE(text->GetRenderState().Has(dom::NodeState::StyleDirty));
}

TEST_F(TextLayoutTest, ACloneCarriesTheTextAndTheLastLayoutButNoParent)
{
    ObjectLocalPtr<TestElement> parent = Make<TestElement>();
    ObjectLocalPtr<Text> text = Make<Text>(L"abcdefgh");
    parent->AppendChild(text);
    Layout(*text, 35, false, false);

    const ObjectLocalPtr<dom::Node> clone = text->CloneNode(true, true, true);

    ASSERT_EQ(clone->GetNodeType(), dom::NodeType::Text);
    const ObjectLocalPtr<Text> copy = clone.Cast<Text>();
    EXPECT_EQ(copy->GetData(), L"abcdefgh");
    EXPECT_EQ(copy->GetNodeName(), L"#text");
    EXPECT_FALSE(copy->GetParentNode());
    ASSERT_EQ(copy->GetLines().size(), 3u);
    EXPECT_EQ(copy->GetLineText(copy->GetLines()[2]), L"gh");
    EXPECT_EQ(copy->GetSize().height, 30);
    // The copied cache answers the same layout without measuring.
    const int measured = Measurements();
    Layout(*copy, 35, false, false);
    EXPECT_EQ(Measurements(), measured);
}

// The line of a layout that holds the whole text is made only when asked for: it still holds the text
// it was laid out from after a new text, in the node and in a clone made before.
TEST_F(TextLayoutTest, TheLineOfAWholeTextLayoutOutlivesANewText)
{
    const struct {
        float maxWidth;
        bool singleLine;
        bool ellipsis;
    } cases[] = {{100, false, false}, {0, true, false}, {100, true, true}};
    for (const auto& layout : cases) {
        ObjectLocalPtr<Text> text = Make<Text>(L"abc");
        bool ellipsis = layout.ellipsis;
        // Layout is called directly because the helper reads GetLines, which would make the
        // deferred line before the text changes and leave nothing to check.
        text->Layout(context, L"Sans", 10, layout.maxWidth, layout.singleLine, ellipsis);
        EXPECT_FALSE(ellipsis);
        // The clone is taken before either node was asked for its line, so both have to make it
        // later from the old text.
        const ObjectLocalPtr<Text> copy = text->CloneNode(false, false, false).Cast<Text>();
        text->SetData(L"wxyz");
        for (const ObjectLocalPtr<Text>& node : {text, copy}) {
            ASSERT_EQ(node->GetLines().size(), 1u) << layout.maxWidth;
            EXPECT_EQ(node->GetLineText(node->GetLines()[0]), L"abc");
            EXPECT_EQ(node->GetLines()[0].box, Rect(0, 0, 30, 10));
        }
        EXPECT_EQ(Layout(*text, layout.maxWidth, layout.singleLine, layout.ellipsis).lines,
                  std::vector<std::string>{"wxyz"});
    }
}

// A family name stays in the process's table while some text holds it, and leaves with the last one.
TEST_F(TextLayoutTest, AFamilyNameIsSharedOnlyWhileATextNamesIt)
{
    // The table belongs to the process and may already hold names, so counts are compared with
    // this starting value.
    const std::size_t before = Text::GetSharedFamilyCount();
    const auto layOut = [this](Text& text, const std::wstring& family) {
        bool ellipsis = false;
        text.Layout(context, family, 10, 0, true, ellipsis);
    };
    std::vector<ObjectLocalPtr<Text>> texts;
    // The index runs twice over 1000 names, so two texts hold each name and the table grows by
    // 1000, not 2000.
    for (int index = 0; index < 2000; ++index) {
        texts.push_back(Make<Text>(L"a"));
        layOut(*texts.back(), L"Shared family " + std::to_wstring(index % 1000));
    }
    EXPECT_EQ(Text::GetSharedFamilyCount(), before + 1000);
    // The clone holds the name Shared family 0 as well, which keeps that one entry once the texts
    // are gone. Each later layout of the clone lets go of the name it held before.
    const ObjectLocalPtr<Text> copy = texts[0]->CloneNode(false, false, false).Cast<Text>();
    texts.clear();
    EXPECT_EQ(Text::GetSharedFamilyCount(), before + 1);
    layOut(*copy, L"Shared family 1");
    layOut(*copy, L"");
    EXPECT_EQ(Text::GetSharedFamilyCount(), before);
}

// A text of a million characters is measured character by character, each once, kept in pieces of at
// most 256 characters that give the text back in order, and drawn only where the surface shows it.
TEST_F(TextLayoutTest, ALongTextIsMeasuredByItsCharactersAndOnlyItsShownPiecesAreDrawn)
{
    std::wstring data;
    while (data.size() < 1'000'000) {
        data += L"quote price ";
    }
    data.resize(1'000'000);
    // Wrapped: 39 characters fit into 395, which gives 390, and 1,000,000 / 39 needs 25,642 lines
    // of 10. Cut: the dots take 30 of 50,000 and leave 49,970 for 4,997 characters. The field
    // drawn is the upper bound for FillText calls, and half of it the lower one.
    const struct {
        const char* name;
        float maxWidth;
        bool singleLine;
        bool ellipsis;
        float width;
        float height;
        int drawn;
    } cases[] = {{"one line", 0, false, false, 1e7f, 10, 2},
                 {"wrapped", 395, false, false, 390, 256'420, 33},
                 {"cut", 50'000, true, true, 50'000, 10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectLocalPtr<Text> text = Make<Text>(data);
        recording->SetVisibleBounds(Rect(-1e30f, -1e30f, 1e30f, 1e30f));
        recording->ClearCalls();
        const Result result = Layout(*text, c.maxWidth, c.singleLine, c.ellipsis);
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.cut, c.ellipsis);
        const std::vector<std::string> measured = recording->CallsNamed({"MeasureText"});
        // The text has ten different characters counting the space, and the dots make eleven, so a
        // width once measured has to be reused.
        EXPECT_LE(measured.size(), 11u);
        for (const std::string& call : measured) {
            EXPECT_LE(call.size(), std::string("MeasureText(\"...\")").size()) << call;
        }
        std::wstring joined;
        // A Line is a piece here and not always a whole visual line: even the text on one line is
        // split, since no piece may pass 256 characters.
        for (const Text::Line& line : text->GetLines()) {
            EXPECT_LE(line.length, 256u);
            joined += text->GetLineText(line);
        }
        EXPECT_EQ(joined, c.ellipsis ? data.substr(0, 4'997) + L"..." : data);

        // With this shift the surface shows x from 100 to 500 of the text, 40 characters that
        // touch at most two pieces; in the wrapped case a height of 300 shows about 30 lines.
        text->GetRenderState().absoluteX = -100;
        recording->SetVisibleBounds(Rect(0, 0, 400, 300));
        recording->ClearCalls();
        text->Draw(context);
        const std::vector<std::string> drawn = recording->CallsNamed({"FillText"});
        EXPECT_GE(static_cast<int>(drawn.size()), c.drawn / 2);
        EXPECT_LE(static_cast<int>(drawn.size()), c.drawn);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
