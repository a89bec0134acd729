/*
 * Checks what a single Draw call does to a loaded page, by matching the ordered log of calls the
 * renderer records against an exact list and then reading the state left on the document. Tests
 * load a page with Open, mark it dirty through queued rectangles or render state flags, and call
 * Frame for the log of that one draw. The first undeferred frame of a page paints it whole, so
 * tests about later repaints spend one frame first to start from a settled page.
 */
#include "RendererTestSupport.h"

#include "tesselcore/dom/HtmlHtmlElement.h"

#include <gmock/gmock.h>

namespace norvane::tessel::test {
namespace {

namespace NodeState = dom::NodeState;
using testing::ElementsAre;
using testing::IsEmpty;

class FrameTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        Write("client/p.html", "<html><head></head><body><div id=\"a\" tabindex=\"0\"></div></body></html>");
    }

    // The calls of the next frame only.
    std::vector<std::string> Frame(bool deferPaint)
    {
        // Dropping what earlier frames or the page load logged is what lets the tests match the
        // complete list. The log is returned by value, so the next clear does not touch a result
        // already handed out.
        renderer.calls.clear();
        renderer.Draw(deferPaint);
        return renderer.calls;
    }
};

TEST_F(FrameTest, TheRepaintRegionIsOneRectangleGrownByEveryNonEmptyOne)
{
    // The four numbers are left, top, right and bottom edges: here right 4 lies before left 5, and
    // in the next one bottom 4 lies above top 5, so both are empty and add nothing.
    renderer.AddRepaintRect(Rect(5, 5, 4, 10));
    renderer.AddRepaintRect(Rect(5, 5, 10, 4));
    EXPECT_THAT(renderer.GetRepaintRegion(), IsEmpty());

    renderer.AddRepaintRect(Rect(0, 0, 10, 10));
    renderer.AddRepaintRect(Rect(20, 20, 30, 30));
    renderer.AddRepaintRect(Rect(5, 5, 4, 10));
    EXPECT_THAT(renderer.GetRepaintRegion(), ElementsAre(Rect(0, 0, 30, 30)));
    // Each edge grows on its own: left becomes -5 and bottom 40, while top stays 0 and right stays
    // 30 because 2 and 3 lie inside them.
    renderer.AddRepaintRect(Rect(-5, 2, 3, 40));
    EXPECT_THAT(renderer.GetRepaintRegion(), ElementsAre(Rect(-5, 0, 30, 40)));
}

TEST_F(FrameTest, ADeferredFrameIsPaintedWholeByTheNextAndAFrameWithNothingDirtyPaintsNothing)
{
    Open(L"/client/p.html");

    // A deferred frame still sets the cursor but begins no drawing, and the next undeferred frame
    // owes the whole page.
    EXPECT_THAT(Frame(true), ElementsAre("SetCursor 0"));
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 0"));

    // A deferred paint loses its region.
    document->AddDirtyRect(Rect(1, 1, 5, 5));
    EXPECT_THAT(Frame(true), ElementsAre("SetCursor 0"));
    EXPECT_THAT(renderer.GetRepaintRegion(), IsEmpty());
    // The rectangle 1,1,5,5 is gone by now, so painting everything is what still covers it.
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
    // Five frames have run, yet the context was asked for once.
    EXPECT_EQ(renderer.contextRequests, 1);
    EXPECT_EQ(document->GetRenderState().state & (NodeState::RedrawAll | NodeState::StyleSheetDirty), 0u);
}

TEST_F(FrameTest, QueuedRectanglesArePaintedAsOneWithTheBoxesAReflowChanged)
{
    Open(L"/client/p.html");
    Frame(false);

    document->AddDirtyRect(Rect(0, 0, 10, 10));
    document->AddDirtyRect(Rect(20, 20, 30, 30));
    // One enclosing rectangle is painted, so the gap between the two queued ones is repainted as
    // well.
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw 0,0,30,30", "EndDraw", "SetCursor 0"));
    EXPECT_THAT(renderer.GetRepaintRegion(), IsEmpty());
    EXPECT_THAT(document->GetDirtyRects(), IsEmpty());

    // A reflow takes the queued rectangles too, once it has run; the restyled element, stretched to
    // the body's height, repaints its box.
    ById(L"a")->InvalidateStyle();
    document->AddDirtyRect(Rect(2, 3, 4, 5));
    // The element's box is 0,0,0,600 and still counts despite its zero width: joined with 2,3,4,5
    // it gives 0,0,4,600.
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw 0,0,4,600", "EndDraw", "SetCursor 0"));
    EXPECT_FALSE(document->GetRenderState().Has(NodeState::LayoutDirty | NodeState::ChildLayoutDirty |
                                                NodeState::StyleDirty | NodeState::ChildStyleDirty));

    // Restyling everything repaints everything: the queue is dropped.
    document->AddDirtyRect(Rect(2, 3, 4, 5));
    document->GetRenderState().Set(NodeState::RedrawAll);
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
    EXPECT_THAT(document->GetDirtyRects(), IsEmpty());

    // This flag repaints everything even with no rectangle queued.
    document->GetRenderState().Set(NodeState::TooltipChanged);
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
}

TEST_F(FrameTest, AShownTooltipIsRepaintedEveryFrameWithoutNarrowingAWholeRepaint)
{
    Open(L"/client/p.html");
    Frame(false);
    // The tooltip box starts 5 right of and 20 below the given point, at 105,120, and is 44 wide
    // and 26 high for this text.
    document->ShowTooltip(100, 100, L"abc");
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw 105,120,149,146", "EndDraw", "SetCursor 0"));
    // Nothing was marked dirty since the last frame; the tooltip being shown is enough to repaint
    // its box.
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw 105,120,149,146", "EndDraw", "SetCursor 0"));

    document->GetRenderState().Set(NodeState::RedrawAll);
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
}

TEST_F(FrameTest, AFrameThatCannotDrawClearsItsDirtyStateAllTheSame)
{
    Open(L"/client/p.html");
    renderer.canDraw = false;
    document->AddDirtyRect(Rect(0, 0, 10, 10));

    // BeginDraw without a matching EndDraw is the mark of a frame that could not draw.
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "SetCursor 0"));
    EXPECT_FALSE(document->GetRenderState().Has(NodeState::RedrawAll | NodeState::StyleSheetDirty));
    EXPECT_THAT(renderer.GetRepaintRegion(), IsEmpty());
    // The failed paint is not retried: its dirty state is gone, so this frame does not even try to
    // begin.
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 0"));
}

TEST_F(FrameTest, ARestartedCaretAsksForTheKeyboardFocusOnceWhileAnElementHasIt)
{
    Open(L"/client/p.html");
    Frame(false);
    dom::NodeRenderState& marks = document->GetRenderState();

    // With no active element both flags are used up without a focus request.
    marks.Set(NodeState::FocusDisplayChanged | NodeState::ActiveElementChanged);
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 0"));
    EXPECT_FALSE(marks.Has(NodeState::FocusDisplayChanged | NodeState::ActiveElementChanged));

    document->SetActiveElement(ById(L"a"));
    // With this flag cleared, the request below has to come from FocusDisplayChanged alone.
    marks.Clear(NodeState::ActiveElementChanged);
    marks.Set(NodeState::FocusDisplayChanged);
    // The focused element is restyled, which repaints it.
    EXPECT_THAT(Frame(false), ElementsAre("RequestFocus", "BeginDraw 0,0,0,600", "EndDraw", "SetCursor 0"));
    EXPECT_FALSE(marks.Has(NodeState::FocusDisplayChanged));
    // The element is still active, but the flag was consumed, so the focus is not asked for again.
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 0"));
}

TEST_F(FrameTest, TheCursorIsTheComputedCursorOfTheHoveredElement)
{
    Open(L"/client/p.html");
    Frame(false);
    const ObjectLocalPtr<dom::Element> element = ById(L"a");
    // Writing to the computed style directly causes no repaint, so the frame logs the new cursor
    // and nothing else.
    element->GetRenderState().MutableStyle().cursor = 4;
    document->SetHoveredElement(element);
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 4"));
    document->SetHoveredElement(nullptr);
    EXPECT_THAT(Frame(false), ElementsAre("SetCursor 0"));
}

TEST_F(FrameTest, WithoutADocumentAFrameOnlyAsksForTheContextAndKeepsItsDeferral)
{
    EXPECT_THAT(Frame(true), IsEmpty());
    EXPECT_EQ(renderer.contextRequests, 1);
    Open(L"/client/p.html");
    // With all flags of the new page cleared, the whole repaint below can only come from the
    // deferral remembered from the frame that had no document.
    document->GetRenderState().state = 0;
    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
    EXPECT_EQ(renderer.contextRequests, 1);
}

TEST_F(FrameTest, TheReflowSetsTheRootTextStyleAndPlacesTheBodyAtTheOrigin)
{
    Open(L"/client/p.html");
    dom::NodeRenderState& html = document->GetDocumentElement()->GetRenderState();
    // The colour, the alignment and the body's x position start from values other than the
    // expected ones, so the checks pass only if the reflow overwrites them.
    html.MutableStyle().textColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    html.MutableStyle().textAlign = 0;
    dom::NodeRenderState& body = document->GetBody()->GetRenderState();
    body.absoluteX = 7;

    Frame(false);

    EXPECT_EQ(html.Style().textColor, Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(html.Style().fontFamily, L"微软雅黑");
    EXPECT_EQ(html.Style().fontSize, 12);
    EXPECT_EQ(html.Style().textAlign, 3);
    EXPECT_FALSE(html.Has(NodeState::StyleDirty | NodeState::ChildStyleDirty));
    // The body measures the viewport.
    EXPECT_EQ(body.width, 800);
    EXPECT_EQ(body.height, 600);
    EXPECT_EQ(body.absoluteX, 0);
    EXPECT_EQ(body.localBox, Rect(0, 0, 800, 600));
    EXPECT_EQ(body.paintedRect, Rect(0, 0, 800, 600));
}

TEST_F(FrameTest, WithoutABodyAFrameComputesNothing)
{
    document = Loader().ParseHtml(L"<div></div>", L"/p.html");
    // The body is removed before the renderer is given the document, so no frame ever runs on this
    // page with a body.
    document->GetDocumentElement()->RemoveChild(document->GetBody());
    renderer.SetDocument(document);

    EXPECT_THAT(Frame(false), ElementsAre("BeginDraw all", "EndDraw", "SetCursor 0"));
    EXPECT_EQ(document->GetDocumentElement()->GetRenderState().Style().fontFamily, L"");
}

TEST_F(FrameTest, ScrollbarMetricsComeFromTheCustomPropertiesOfEachGathering)
{
    EXPECT_EQ(renderer.GetScrollbarMetrics().width, 0);
    // Both sheets are called bars.css but set different properties, so each value checked later
    // can be traced to one of them. The page's relative link resolves beside the page, in client.
    Write("g/bars.css", ".x { --scrollbar-width: 12px; --scrollbar-thumb-radius: 3em;"
                        " --scrollbar-track-color: #ff0000; }");
    Write("client/bars.css", ".y { --scrollbar-height: 6pt; --scrollbar-thumb-color: rgba(0, 0, 255, 0.5); }");
    Write("client/q.html", "<html><head><link rel=\"stylesheet\" href=\"bars.css\"/></head><body></body></html>");
    Open(L"/client/p.html");

    Frame(false);
    // The reference is kept across page changes and shows the result of the latest gathering
    // whenever it is read.
    const Renderer::ScrollbarMetrics& metrics = renderer.GetScrollbarMetrics();
    EXPECT_EQ(metrics.width, 8);
    EXPECT_EQ(metrics.height, 8);
    EXPECT_EQ(metrics.thumbRadius, 0);
    EXPECT_EQ(metrics.trackColor, Color(241, 241, 241, 1.0f));
    EXPECT_EQ(metrics.thumbColor, Color(129, 129, 129, 1.0f));

    renderer.SetGlobalStyleSheet(L"bars", L"/g/bars.css");
    Open(L"/client/q.html");
    Frame(false);
    // Width, thumb radius and track colour come from the global sheet, height and thumb colour
    // from the page's own. Units are dropped without conversion: 12px, 6pt and 3em read as 12, 6
    // and 3.
    EXPECT_EQ(metrics.width, 12);
    EXPECT_EQ(metrics.height, 6);
    EXPECT_EQ(metrics.thumbRadius, 3);
    EXPECT_EQ(metrics.trackColor, Color(255, 0, 0, 1.0f));
    EXPECT_EQ(metrics.thumbColor, Color(0, 0, 255, 0.5f));

    // A new page keeps the metrics until its sheets are gathered, which starts from the defaults.
    Open(L"/client/p.html");
    // The name bars now points to a path this test wrote no file for, so the next gathering finds
    // no custom properties and the width returns to 8.
    renderer.SetGlobalStyleSheet(L"bars", L"/client/none.css");
    EXPECT_EQ(metrics.width, 12);
    Frame(false);
    EXPECT_EQ(metrics.width, 8);
    EXPECT_EQ(metrics.trackColor, Color(241, 241, 241, 1.0f));
}

}  // namespace
}  // namespace norvane::tessel::test
