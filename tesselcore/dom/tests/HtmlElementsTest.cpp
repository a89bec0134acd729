/*
 * Builds element trees and a canvas by hand, without a page or a parser, and checks what they
 * report. The first tests cover element names, cloning, the document's root parts and the reload
 * flag that a link shares with its document. The canvas tests share a fixture whose recorder turns
 * drawing calls into strings: a test adds a redraw listener, draws once, then compares the strings
 * and the recorder's depths. The last test follows a redraw request from the canvas to its
 * document's dirty rectangles and window.
 */
#include "StubWindow.h"

#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlCanvasElement.h"
#include "tesselcore/dom/HtmlDivElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlHtmlElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/dom/HtmlScriptElement.h"
#include "tesselcore/dom/RedrawEvent.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace norvane::tessel::test {
namespace {

using namespace dom;
using Calls = std::vector<std::string>;

// A window that only counts the SetVisible calls a canvas makes.
class VisibilityWindow : public StubWindow {
public:
    // Keeps each argument in call order, so a test can check the value passed as well as the
    // number of calls.
    std::vector<bool> visibleCalls;

    void SetVisible(bool visible) override { visibleCalls.push_back(visible); }
};

template <typename T>
ObjectLocalPtr<T> Make()
{
    return ObjectLocalPtr<T>(new T);
}

TEST(HtmlElementsTest, EachTagClassNamesItselfAndClonesAnEmptyElementOfItsClass)
{
    // Each factory returns the base pointer, so one loop can hold every class to the same rules.
    struct Case {
        std::function<ObjectLocalPtr<Element>()> make;
        const wchar_t* name;
    };
    const Case cases[] = {
        {[] { return ObjectLocalPtr<Element>(Make<HtmlHtmlElement>()); }, L"html"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlHeadElement>()); }, L"head"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlBodyElement>()); }, L"body"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlDivElement>()); }, L"div"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlLinkElement>()); }, L"link"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlScriptElement>()); }, L"script"},
        {[] { return ObjectLocalPtr<Element>(Make<HtmlCanvasElement>()); }, L"canvas"},
    };
    for (const Case& c : cases) {
        const ObjectLocalPtr<Element> element = c.make();
        EXPECT_EQ(element->GetNodeName(), c.name);
        EXPECT_EQ(element->GetTagName(), c.name);
        // The element gets an attribute, a class, a data value and a child first; otherwise the
        // empty clone below would prove nothing.
        element->SetAttribute(L"id", L"a");
        element->AddClass(L"wide");
        element->SetData(L"key", Variant(1));
        element->AppendChild(ObjectLocalPtr<Node>(new Text(L"x")));

        const ObjectLocalPtr<Element> clone = element->CloneElement();
        // Through a dereferenced pointer typeid gives the dynamic type, so a clone made as a plain
        // base element fails here.
        EXPECT_EQ(typeid(*clone), typeid(*element));
        EXPECT_TRUE(clone->GetAttributes().empty());
        EXPECT_TRUE(clone->GetClass().empty());
        EXPECT_FALSE(clone->HasData(L"key"));
        EXPECT_FALSE(clone->HasChildNodes());

        // CloneNode keeps the class too, and copies what its flags ask for.
        const ObjectLocalPtr<Node> copy = element->CloneNode(false, false, true);
        EXPECT_EQ(typeid(*copy), typeid(*element));
        EXPECT_EQ(copy.Cast<Element>()->GetAttribute(L"id"), L"a");
        EXPECT_TRUE(copy->HasChildNodes());
    }
}

TEST(HtmlElementsTest, AnHtmlDocumentIsADocument)
{
    const ObjectLocalPtr<HtmlDocument> document = Make<HtmlDocument>();
    const ObjectLocalPtr<HtmlHtmlElement> html = Make<HtmlHtmlElement>();
    const ObjectLocalPtr<HtmlBodyElement> body = Make<HtmlBodyElement>();
    document->AppendChild(html);
    // Appending the element and naming it the document element are separate steps; the head and
    // body then go below it.
    document->SetDocumentElement(html);
    html->AppendChild(Make<HtmlHeadElement>());
    html->AppendChild(body);
    EXPECT_EQ(document->GetNodeName(), L"#document");
    EXPECT_EQ(document->GetBody(), body);
    EXPECT_TRUE(document->GetHead());
}

TEST(HtmlElementsTest, DisablingALinkMarksItsSheetsForReloadOncePerChange)
{
    const ObjectLocalPtr<HtmlDocument> document = Make<HtmlDocument>();
    const ObjectLocalPtr<HtmlLinkElement> link = Make<HtmlLinkElement>();
    document->AppendChild(link);
    EXPECT_FALSE(link->GetDisabled());
    EXPECT_FALSE(link->GetStyleSheet());

    const std::uint64_t reload = NodeState::StyleSheetDirty;
    // Building the tree may already have set the flag, so it is cleared on both nodes; a flag
    // found afterwards comes from SetDisabled.
    link->GetRenderState().Clear(reload);
    document->GetRenderState().Clear(reload);
    link->SetDisabled(true);
    EXPECT_TRUE(link->GetDisabled());
    EXPECT_TRUE(link->GetRenderState().Has(reload));
    EXPECT_TRUE(document->GetRenderState().Has(reload));

    // Cleared again so that the second SetDisabled(true), which changes nothing, can be seen to
    // leave both nodes unmarked.
    link->GetRenderState().Clear(reload);
    document->GetRenderState().Clear(reload);
    link->SetDisabled(true);
    EXPECT_FALSE(link->GetRenderState().Has(reload));
    EXPECT_FALSE(document->GetRenderState().Has(reload));

    // Going from true back to false is a change too, so enabling the link marks it again.
    link->SetDisabled(false);
    EXPECT_FALSE(link->GetDisabled());
    EXPECT_TRUE(link->GetRenderState().Has(reload));

    const ObjectLocalPtr<cssom::CssStyleSheet> sheet = Make<cssom::CssStyleSheet>();
    link->SetStyleSheet(sheet);
    EXPECT_EQ(link->GetStyleSheet(), sheet);
}

// A canvas with a 1-pixel border all round and a 200 by 100 box at (10, 20).
class CanvasTest : public ::testing::Test {
protected:
    CanvasTest()
    {
        NodeRenderState& state = canvas->GetRenderState();
        state.absoluteX = 10;
        state.absoluteY = 20;
        state.width = 200;
        state.height = 100;
        state.MutableStyle().borderTopWidth = state.MutableStyle().borderRightWidth =
            state.MutableStyle().borderBottomWidth = state.MutableStyle().borderLeftWidth = 1;
        // Holds edges, not a size: right is 10 + 200 and bottom is 20 + 100.
        state.paintedRect = Rect(10, 20, 210, 120);
    }

    // Returns the calls of this one drawing, since earlier ones are cleared first. An exception
    // from the canvas passes through, and the list is then not returned.
    Calls Draw()
    {
        recorder->ClearCalls();
        ObjectLocalPtr<RenderingContext> context = recorder;
        canvas->Draw(context);
        return recorder->Calls();
    }

    // The calls from the protected base state on.
    Calls CanvasCalls()
    {
        // Skips the painting of the box itself. If no protected state was saved, the result is
        // empty.
        const Calls calls = Draw();
        return Calls(std::find(calls.begin(), calls.end(), "SaveBase()"), calls.end());
    }

    // The function is copied into the registered handler, but locals it captures by reference must
    // still exist at each later Draw().
    void Listen(std::function<void(RedrawEvent&)> listener)
    {
        canvas->AddEventListener(
            EventType::Redraw, L"test",
            [listener](ObjectLocalPtr<Event> event) { listener(*event.Cast<RedrawEvent>()); }, false);
    }

    ObjectLocalPtr<RecordingRenderingContext> recorder{new RecordingRenderingContext};
    ObjectLocalPtr<HtmlCanvasElement> canvas{new HtmlCanvasElement};
};

TEST_F(CanvasTest, ListenersDrawInTheContentBoxOnAProtectedState)
{
    // Expectations inside a listener that never runs cannot fail, so the runs are counted and
    // checked after drawing.
    int heard = 0;
    Listen([&](RedrawEvent& event) {
        ++heard;
        EXPECT_EQ(event.GetType(), EventType::Redraw);
        EXPECT_FALSE(event.GetBubbles());
        EXPECT_FALSE(event.GetCancelable());
        EXPECT_EQ(event.GetEventPhase(), EventPhase::AtTarget);
        EXPECT_FALSE(event.GetTarget());
        EXPECT_FALSE(event.GetCurrentTarget());
        // The borders come off both sides: 200 - 1 - 1 = 198 and 100 - 1 - 1 = 98.
        EXPECT_FLOAT_EQ(event.GetWidth(), 198);
        EXPECT_FLOAT_EQ(event.GetHeight(), 98);
        // A failed ASSERT leaves only this lambda, before the context is used for drawing.
        ASSERT_EQ(event.GetRenderingContext(), recorder);
        event.GetRenderingContext()->FillRect(0, 0, 5, 5);
        // Page code cannot restore below the canvas's own state.
        event.GetRenderingContext()->Restore();
        // The canvas's own state accounts for the 2. The Restore() above is recorded but does not
        // lower the depth.
        EXPECT_EQ(recorder->GetDepth(), 2);
    });
    // The border is stroked along its middle, half a pixel inside the box: from 10 + 0.5 and 20 +
    // 0.5, with sides of 200 - 1 and 100 - 1.
    const Calls calls = Draw();
    EXPECT_EQ(heard, 1);
    // The box is painted first, as every element's: here its border.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StrokeRect(10.5, 20.5, 199, 99)"), 1);
    // The origin moves to 10 + 1, 20 + 1 before the clip is set, so both the clip and the
    // listener's coordinates count from the content box's corner.
    EXPECT_EQ(Calls(std::find(calls.begin(), calls.end(), "SaveBase()"), calls.end()),
              (Calls{"SaveBase()", "Translate(11, 21)", "Rect(0, 0, 198, 98)", "Clip()", "FillRect(0, 0, 5, 5)",
                     "Restore()", "RestoreBase()"}));
    EXPECT_EQ(recorder->GetDepth(), 1);
    EXPECT_EQ(recorder->GetBaseDepth(), 1);
}

TEST_F(CanvasTest, ScrollbarsAreLeftOutOfTheContentBox)
{
    // The vertical bar takes width, 198 - 8 = 190, and the horizontal one height, 98 - 6 = 92.
    canvas->GetRenderState().verticalScrollbarWidth = 8;
    canvas->GetRenderState().horizontalScrollbarHeight = 6;
    float width = 0;
    float height = 0;
    Listen([&](RedrawEvent& event) {
        width = event.GetWidth();
        height = event.GetHeight();
    });
    // This call does the drawing that fills width and height, so it must precede their checks.
    // Index 2 is the clip rectangle, after SaveBase() and Translate().
    EXPECT_EQ(CanvasCalls()[2], "Rect(0, 0, 190, 92)");
    EXPECT_FLOAT_EQ(width, 190);
    EXPECT_FLOAT_EQ(height, 92);
}

TEST_F(CanvasTest, AThrowingListenerStillGivesTheStateBack)
{
    // The listener leaves a Save() open as well as throwing, so the canvas must unwind more than
    // its own state.
    Listen([](RedrawEvent& event) {
        event.GetRenderingContext()->Save();
        throw std::runtime_error("listener failed");
    });
    // Draws without the fixture's Draw(), whose call list would be lost with the exception.
    recorder->ClearCalls();
    ObjectLocalPtr<RenderingContext> context = recorder;
    EXPECT_THROW(canvas->Draw(context), std::runtime_error);
    EXPECT_EQ(recorder->Calls().back(), "RestoreBase()");
    EXPECT_EQ(recorder->GetBaseDepth(), 1);
}

TEST_F(CanvasTest, RedrawQueuesThePaintedRectangleAndWakesTheWindow)
{
    // Outside a document nothing happens.
    canvas->Redraw();

    const ObjectLocalPtr<HtmlDocument> document = Make<HtmlDocument>();
    const ObjectLocalPtr<HtmlDivElement> parent = Make<HtmlDivElement>();
    // A parent alone is not enough: this request is dropped, and joining the document later does
    // not bring it back.
    parent->AppendChild(canvas);
    canvas->Redraw();
    document->AppendChild(parent);
    EXPECT_TRUE(document->GetDirtyRects().empty());

    const auto window = std::make_shared<VisibilityWindow>();
    document->SetWindow(window);
    canvas->Redraw();
    // Taking the rectangles also empties the list, which the next emptiness check relies on.
    EXPECT_EQ(document->TakeDirtyRects(), (std::vector<Rect>{Rect(10, 20, 210, 120)}));
    EXPECT_EQ(window->visibleCalls, (std::vector<bool>{false}));

    // A canvas never painted has nothing to queue; the window still runs a frame.
    canvas->GetRenderState().paintedRect = Rect(0, 0, -1, -1);
    canvas->Redraw();
    EXPECT_TRUE(document->GetDirtyRects().empty());
    // One call from the earlier redraw and one from this.
    EXPECT_EQ(window->visibleCalls.size(), 2u);

    // Once the window is gone only the rectangle is queued.
    canvas->GetRenderState().paintedRect = Rect(10, 20, 210, 120);
    // The temporary is the test's only hold on this window, whereas the local variable keeps the
    // first one alive.
    document->SetWindow(std::make_shared<VisibilityWindow>());
    canvas->Redraw();
    EXPECT_EQ(document->GetDirtyRects().size(), 1u);
}

}  // namespace
}  // namespace norvane::tessel::test
