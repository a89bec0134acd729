/*
 * Tests the elements a docking dialog builds around its content, and the drag indicators it adds
 * to the main frame. The expected markup is described as nested Tree values, which Render and Dump
 * turn into text to be compared, character for character, with the dump of the real frame.
 * Attribute order, indentation and line breaks therefore all count. The indicator tests instead
 * count elements by class in the page, check that they are hidden and look at their order.
 */
#include "DockPage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// One element of an expected dump: what its tag shows after the name, its text and its children.
struct Tree {
    // Written out unchanged after the element name, so it holds complete attributes in the order
    // in which the dump shows them.
    std::string tag;
    std::string text;
    std::vector<Tree> children;
};

// Works recursively: the opening line, the text one tab deeper, the children at depth + 1, then
// the closing line at the element's own depth. An empty text gives no line at all, so a leaf
// without text is just two lines.
std::string Render(const Tree& tree, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    std::string out = indent + "<div " + tree.tag + ">\n";
    if (!tree.text.empty()) {
        out += indent + "\t" + tree.text + "\n";
    }
    for (const Tree& child : tree.children) {
        out += Render(child, depth + 1);
    }
    return out + indent + "</div>\n";
}

// The dump of a set holding the tree's root.
std::string Dump(const Tree& root)
{
    return "#1\n" + Render(root, 0) + "\n";
}

std::string Class(const std::string& names)
{
    return "class=\"" + names + "\"";
}

// The data argument is appended directly after the class attribute, so a non-empty one has to
// begin with a space, as " data-is-min=\"0\"" does. The outer element has no text; the glyph
// belongs to the inner one.
Tree TitleButton(const std::string& kind, const std::string& glyph, const std::string& data)
{
    return {Class("tessel-ui-dialog-extend-title-button"),
            "",
            {{Class(kind + " tessel-ui-dialog-extend-title-button-img") + data, glyph, {}}}};
}

// The content a dialog of DockPage::Make frames.
Tree Content(const std::string& id)
{
    // The id comes before the class and is also the text, matching the element that DockPage::Make
    // creates.
    return {"id=\"" + id + "\" " + Class("dock-content"), id, {}};
}

// The frame as built: the buttons carry their states, the content sits in the content element.
Tree BuiltFrame(const std::string& id)
{
    return {Class("tessel-ui-dialog-extend-frame"),
            "",
            {{Class("tessel-ui-dialog-extend") + " tabindex=-1",
              "",
              {{Class("tessel-ui-dialog-extend-border") + " tabindex=-1",
                "",
                {{Class("tessel-ui-dialog-extend-title"),
                  "",
                  {{Class("tessel-ui-dialog-extend-title-label"), "", {}},
                   {Class("tessel-ui-dialog-extend-title-right-buttons"),
                    "",
                    {TitleButton("min-btn", "\uE6AB", " data-is-min=\"0\""),
                     TitleButton("max-btn", "\uE72D", " data-is-max=\"0\""),
                     TitleButton("close-btn", "\uE6A6", "")}}}},
                 {Class("tessel-ui-dialog-extend-content"), "", {Content(id)}},
                 {Class("tessel-ui-dialog-extend-subtitle"), "", {}}}}}}}};
}

Tree OldFrame(const std::string& id)
{
    // The uuid differs for each frame, so a fixed word stands here, and the test puts the same
    // word into the real dump before comparing. Unlike the newer frame, this one has no border
    // element between the box and its title, and a single title button.
    return {Class("wispui-DialogExtend-frame") + " data-uuid=\"UUID\"",
            "",
            {{Class("wispui-DialogExtend") + " tabindex=-1",
              "",
              {{Class("wispui-DialogExtend-title"),
                "",
                {{Class("wispui-DialogExtend-title-label"), "", {}},
                 {Class("wispui-DialogExtend-title-button"), "\uE036", {}}}},
               {Class("wispui-DialogExtend-content"), "", {Content(id)}},
               {Class("wispui-DialogExtend-subtitle"), "", {}}}}}};
}

std::string Indicator(const std::string& part)
{
    return Class("tessel-ui-multiwnd-extend-drag-indicator-" + part);
}

Tree IndicatorFrame()
{
    const std::string interior = "window-content-interior";
    // These response areas are separate from the nine indicators in kIndicators, which sit beside
    // this frame in the main frame and not inside it.
    return {Indicator("frame"),
            "",
            {{Indicator("window-response-tabs"), "", {}},
             {Indicator(interior),
              "",
              {{Indicator(interior + "-response-left"), "", {}},
               {Indicator(interior + "-middle"),
                "",
                {{Indicator(interior + "-response-top"), "", {}},
                 {Indicator(interior + "-response-centre"), "", {}},
                 {Indicator(interior + "-response-bottom"), "", {}}}},
               {Indicator(interior + "-response-right"), "", {}}}}}};
}

// The order matters: it is the order in which the elements are expected in the main frame, and
// "right" has to stay last for the test that leaves the last one out.
const std::vector<std::wstring> kIndicators = {L"external-top", L"external-bottom", L"external-left",
                                               L"external-right", L"middle", L"top",
                                               L"bottom", L"left", L"right"};

std::wstring IndicatorSelector(const std::wstring& part)
{
    // A class selector matches whole class names, so the part "top" finds neither "external-top"
    // nor the response area whose name ends in "-top".
    return L".tessel-ui-multiwnd-extend-drag-indicator-" + part;
}

class DialogTemplateTest : public ::testing::Test {
protected:
    // How many of each indicator the page holds, in the order of kIndicators, and how many of them are
    // not hidden.
    std::vector<int> IndicatorCounts(int& shown)
    {
        std::vector<int> counts;
        // Reset here, so the caller's earlier value does not count. The total runs over all nine
        // parts, while the returned vector has one entry per part.
        shown = 0;
        for (const std::wstring& part : kIndicators) {
            page.OnShown(IndicatorSelector(part), [&](Query found) {
                counts.push_back(found.GetLength());
                for (int i = 0; i < found.GetLength(); ++i) {
                    shown += found.Eq(i).IsDisplayNone() ? 0 : 1;
                }
            });
        }
        return counts;
    }

    DockPage page;
};

TEST_F(DialogTemplateTest, BuildMakesTheFrameOfTheTemplateAroundTheContentOutsideTheDocument)
{
    ASSERT_TRUE(page.LoadMainFrame());
    page.Make(L"a");
    EXPECT_EQ(page.FrameDump(L"a"), Dump(BuiltFrame("a")));
    // Build alone does not attach the frame. FrameDump still finds it, because it starts from the
    // dialog's content element and not from the page.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0);
}

TEST_F(DialogTemplateTest, Build2MakesTheOlderFrameNamedByANewUuid)
{
    ASSERT_TRUE(page.LoadMainFrame());
    // Two dialogs are needed to show that the uuid is made anew for each frame.
    for (const std::wstring id : {L"a", L"b"}) {
        page.Make(id, [](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build2(document, Query(document, L".main-frame"), nullptr);
        });
    }
    const std::regex uuid("data-uuid=\"([^\"]+)\"");
    std::smatch a;
    std::smatch b;
    // The match results point into the searched strings, so both dumps are kept in named variables
    // until the comparison is done.
    const std::string dumpA = page.FrameDump(L"a");
    const std::string dumpB = page.FrameDump(L"b");
    ASSERT_TRUE(std::regex_search(dumpA, a, uuid));
    ASSERT_TRUE(std::regex_search(dumpB, b, uuid));
    EXPECT_NE(a[1], b[1]);
    EXPECT_EQ(std::regex_replace(dumpA, uuid, "data-uuid=\"UUID\""), Dump(OldFrame("a")));
    // The older frame has no drag indicators.
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-extend-drag-indicator-frame"), 0);
}

TEST_F(DialogTemplateTest, TwoDialogsPutTheIndicatorFrameAndTheNineIndicatorsIntoTheMainFrameOnceHidden)
{
    ASSERT_TRUE(page.LoadMainFrame());
    page.Make(L"a");
    page.Make(L"b");
    int shown = 0;
    // Nine entries of 1: the second dialog found the indicators of the first and added none.
    EXPECT_EQ(IndicatorCounts(shown), std::vector<int>(9, 1));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(page.Dump(L".tessel-ui-multiwnd-extend-drag-indicator-frame"), Dump(IndicatorFrame()));
    // Starts as false, so the check passes only if the callback ran and found the frame hidden.
    bool frameHidden = false;
    page.OnShown(L".tessel-ui-multiwnd-extend-drag-indicator-frame",
                 [&](Query found) { frameHidden = found.IsDisplayNone(); });
    EXPECT_TRUE(frameHidden);
    // The nine come first, in their order, then the frame.
    std::vector<std::string> order;
    page.OnShown(L".main-frame", [&](Query mainFrame) {
        const Query children = mainFrame.Children();
        for (int i = 0; i < children.GetLength(); ++i) {
            order.push_back(Utility::ConvertString(static_cast<dom::Element&>(*children.Get(i)).GetClassName()));
        }
    });
    // The main frame was loaded empty, so its children are exactly the nine indicators and the one
    // frame. The size is asserted first because the lines below index up to 9.
    ASSERT_EQ(order.size(), 10U);
    for (std::size_t i = 0; i < kIndicators.size(); ++i) {
        EXPECT_EQ(order[i], "tessel-ui-multiwnd-extend-drag-indicator-" + Utility::ConvertString(kIndicators[i]));
    }
    EXPECT_EQ(order[9], "tessel-ui-multiwnd-extend-drag-indicator-frame");
}

// The main frame holds the indicator frame and eight of the nine indicators, the right one missing.
TEST_F(DialogTemplateTest, AMainFrameLackingOneIndicatorGetsAllNineAgainAndKeepsItsIndicatorFrame)
{
    std::string inside = "<div class=\"tessel-ui-multiwnd-extend-drag-indicator-frame\"></div>";
    // Stops one short of the end, which leaves out "right".
    for (std::size_t i = 0; i + 1 < kIndicators.size(); ++i) {
        inside += "<div class=\"tessel-ui-multiwnd-extend-drag-indicator-" + Utility::ConvertString(kIndicators[i]) +
                  "\"></div>";
    }
    ASSERT_TRUE(page.LoadMainFrame(inside));
    page.Make(L"a");
    int shown = 0;
    // Eight parts exist twice, once from the markup and once from the dialog, and "right" only
    // once. Had just the missing one been added, all nine counts would be 1.
    std::vector<int> twice(9, 2);
    twice.back() = 1;
    EXPECT_EQ(IndicatorCounts(shown), twice);
    // Covers all 17 elements, including the eight whose markup has no style attribute.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(page.Count(L".tessel-ui-multiwnd-extend-drag-indicator-frame"), 1);
}

TEST_F(DialogTemplateTest, ABodyWithoutMainFrameGetsNoIndicatorsAndOpenLeavesTheFrameOut)
{
    ASSERT_TRUE(page.LoadBody("<div id=\"other\"></div>"));
    // Taken before the dialog exists, so the comparison covers both building and opening it.
    const std::string before = page.Dump(L"body");
    page.Make(L"a", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
        dialog.Build(document).SetTitle(L"A").Open();
    });
    EXPECT_EQ(page.Dump(L"body"), before);
    // The title is set even though the frame is not in the document; PartText reaches it through
    // the dialog's content element.
    EXPECT_EQ(page.PartText(L"a", L".tessel-ui-dialog-extend-title-label"), "A");
}

}  // namespace
}  // namespace norvane::tessel::test
