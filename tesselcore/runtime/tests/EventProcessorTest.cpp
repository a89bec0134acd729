/*
 * Feeds pointer, wheel, key and text input to an EventProcessor on a small page and checks which
 * DOM events come out, at which target and in which order. The fixture places boxes at fixed
 * rectangles, and a listener on each watched node records an event as a line of text at its
 * target. Take returns the lines of the wanted types and empties the record, so a check covers
 * only what happened since the last one. Time is a field that the processor reads through its
 * clock, so click timing needs no waiting. Tests that look at event data add capturing listeners
 * on the document.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "tesselcore/dom/InputEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/runtime/EventProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace norvane::tessel::test {
namespace {

using dom::EventType;
namespace NodeState = dom::NodeState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These names are also what Take filters on by prefix: "key" selects both keydown and keyup, while
// "click" does not take in "dblclick".
std::string TypeName(EventType type)
{
    switch (type) {
    case EventType::MouseMove: return "move";
    case EventType::MouseOver: return "over";
    case EventType::MouseOut: return "out";
    case EventType::MouseEnter: return "enter";
    case EventType::MouseLeave: return "leave";
    case EventType::MouseDown: return "down";
    case EventType::MouseUp: return "up";
    case EventType::Click: return "click";
    case EventType::DblClick: return "dblclick";
    case EventType::ContextMenu: return "contextmenu";
    case EventType::Wheel: return "wheel";
    case EventType::KeyDown: return "keydown";
    case EventType::KeyUp: return "keyup";
    case EventType::Input: return "input";
    default: return "other";
    }
}

// An element goes by its id or, without one, by its node name, which gives "body" and "html". Any
// other target that is not null prints as "#document", which fits because only elements and the
// document are watched.
std::string NameOf(const ObjectLocalPtr<dom::EventTarget>& target)
{
    if (const auto* element = dynamic_cast<const dom::Element*>(target.Get())) {
        return element->GetId().empty() ? Utility::ConvertString(element->GetNodeName())
                                        : Utility::ConvertString(element->GetId());
    }
    return target ? "#document" : "null";
}

// A page whose body covers (0, 0) to (200, 200) under a root stacking context, with an event
// processor at scale 1 whose clock the test moves, and a record of the events that reach their targets.
class EventProcessorTest : public ::testing::Test {
protected:
    EventProcessorTest()
    {
        Place(*page.body, 0, 0, 200, 200);
        page.document->SetRootStackingContext(ObjectLocalPtr<dom::NodeStackingContext>(
            new dom::NodeStackingContext(0, page.body)));
        processor.SetDocument(page.document);
        // The lambda reads the member on each call, so a test moves time forward just by adding to
        // `now`.
        processor.SetClock([this] { return now; });
        // The page's own nodes are watched as well, because enter events climb to the document and
        // input on an empty area lands on the body.
        Watch(page.document);
        Watch(page.html);
        Watch(page.body);
    }

    // A placed element in normal flow, watched for events.
    ObjectLocalPtr<TestElement> Box(const ObjectLocalPtr<dom::Node>& parent, const std::wstring& id, float x, float y,
                                    float width, float height)
    {
        // The box stays in the page without the returned handle, so tests that need only its id
        // ignore the result.
        ObjectLocalPtr<TestElement> box = page.Add(parent);
        box->SetId(id);
        Place(*box, x, y, width, height);
        Watch(box);
        return box;
    }

    // Records "<type> <target>" and, for hover events, " (<related>)", at the target only.
    void Watch(const ObjectLocalPtr<dom::Node>& node)
    {
        for (const EventType type : {EventType::MouseMove, EventType::MouseOver, EventType::MouseOut,
                                     EventType::MouseEnter, EventType::MouseLeave, EventType::MouseDown,
                                     EventType::MouseUp, EventType::Click, EventType::DblClick, EventType::ContextMenu,
                                     EventType::Wheel, EventType::KeyDown, EventType::KeyUp, EventType::Input}) {
            node->AddEventListener(type, L"watch", [this](ObjectLocalPtr<dom::Event> event) {
                // An event that bubbles also reaches the listeners of the ancestors. Without this
                // check a click on a box would be recorded again for the body, the html element
                // and the document.
                if (event->GetEventPhase() != dom::EventPhase::AtTarget) {
                    return;
                }
                std::string line = TypeName(event->GetType()) + " " + NameOf(event->GetTarget());
                const EventType type = event->GetType();
                if (type == EventType::MouseOver || type == EventType::MouseOut || type == EventType::MouseEnter ||
                    type == EventType::MouseLeave) {
                    // Only the four hover types tested above get here, so the object is a
                    // MouseEvent and the static cast holds.
                    line += " (" + NameOf(static_cast<dom::MouseEvent*>(event.Get())->GetRelatedTarget()) + ")";
                }
                events.push_back(line);
            }, false);
        }
    }

    // The recorded events of the given types.
    std::vector<std::string> Take(std::initializer_list<std::string> prefixes)
    {
        // The exchange empties the whole record, so events of types that were not asked for are
        // dropped too and can't turn up in a later check.
        return Starting(std::exchange(events, {}), prefixes);
    }

    // The move has to come first: presses and releases go to the hovered element, and with nothing
    // hovered yet they send no event.
    void Click(float x, float y)
    {
        processor.OnMouseMove(x, y);
        processor.OnMouseDown(x, y);
        processor.OnMouseUp(x, y);
    }

    // Members are destroyed in reverse order of declaration, so the processor goes before the page
    // whose document it was given.
    Page page;
    EventProcessor processor;
    long long now = WindowHarness::kEventStart;
    std::vector<std::string> events;
};

TEST_F(EventProcessorTest, DevicePixelsBecomeRoundedPagePixelsAndMovementFollowsTheLastMove)
{
    std::vector<std::string> seen;
    page.document->AddEventListener(EventType::MouseMove, L"t", [&](ObjectLocalPtr<dom::Event> event) {
        const auto* mouse = static_cast<const dom::MouseEvent*>(event.Get());
        seen.push_back(std::to_string(int(mouse->GetPageX())) + "," + std::to_string(int(mouse->GetPageY())) + " moved " +
                       std::to_string(int(mouse->GetMovementX())) + "," + std::to_string(int(mouse->GetMovementY())));
    }, true);
    page.document->AddEventListener(EventType::MouseDown, L"t", [&](ObjectLocalPtr<dom::Event> event) {
        const auto* mouse = static_cast<const dom::MouseEvent*>(event.Get());
        seen.push_back("down moved " + std::to_string(int(mouse->GetMovementX())));
    }, true);
    // At scale 1.5 the point (15, 16) becomes (10, 10.67) and rounds to (10, 11), while (30.75,
    // 31) becomes (20.5, 20.67) and rounds to (21, 21). The movement is the difference of the
    // rounded points, 11 and 10.
    processor.SetSize(300, 300, 1.5f);
    processor.OnMouseMove(15, 16);
    processor.OnMouseMove(30.75f, 31);
    // Device x 30 is page x 20, one less than at the last move, yet the press reports the movement
    // of that move, 11, and not its own.
    processor.OnMouseDown(30, 31);
    EXPECT_THAT(seen, ElementsAre("10,11 moved 0,0", "21,21 moved 11,10", "down moved 11"));
}

TEST_F(EventProcessorTest, HoverChangesSendOutLeaveOverEnterInThatOrder)
{
    const ObjectLocalPtr<TestElement> a = Box(page.body, L"a", 0, 0, 100, 100);
    Box(a, L"b", 10, 10, 50, 50);

    // Nothing was hovered before, so `a` and each of its ancestors up to the document are entered,
    // the innermost first, and there is no out or leave.
    processor.OnMouseMove(80, 80);
    EXPECT_THAT(Take({"move", "over", "out", "enter", "leave"}),
                ElementsAre("move a", "over a (null)", "enter a (null)", "enter body (null)", "enter html (null)",
                            "enter #document (null)"));
    // Since `b` is a child of `a`, the pointer is still within `a`: it gets an out but no leave,
    // and only `b` is entered.
    processor.OnMouseMove(20, 20);
    EXPECT_THAT(Take({"move", "over", "out", "enter", "leave"}),
                ElementsAre("move b", "out a (b)", "over b (a)", "enter b (a)"));
    processor.OnMouseMove(21, 21);
    EXPECT_THAT(Take({"move", "over", "out", "enter", "leave"}), ElementsAre("move b"));
    // The way back mirrors this: `b` is left, and `a` gets an over but no second enter because it
    // was never left.
    processor.OnMouseMove(80, 80);
    EXPECT_THAT(Take({"move", "over", "out", "enter", "leave"}),
                ElementsAre("move a", "out b (a)", "leave b (a)", "over a (b)"));
    // The body was entered with the first move and stayed so, which is why only `a` is left here
    // and nothing is entered.
    processor.OnMouseMove(150, 150);
    EXPECT_THAT(Take({"move", "over", "out", "enter", "leave"}),
                ElementsAre("move body", "out a (body)", "leave a (body)", "over body (a)"));
    EXPECT_TRUE(page.document->GetHoveredElement() == page.body);
}

TEST_F(EventProcessorTest, APreventedMoveHoldsTheHoverUntilTheReleaseCatchesUp)
{
    const ObjectLocalPtr<TestElement> a = Box(page.body, L"a", 0, 0, 100, 100);
    Box(page.body, L"c", 100, 0, 100, 100);
    processor.OnMouseMove(50, 50);
    events.clear();

    page.document->AddEventListener(EventType::MouseMove, L"drag",
                                    [](ObjectLocalPtr<dom::Event> event) { event->PreventDefault(); }, true);
    processor.OnMouseDown(50, 50);
    // The move event itself goes to `c`, which is under the pointer, but since it is prevented the
    // hovered element stays `a`.
    processor.OnMouseMove(150, 50);
    EXPECT_TRUE(page.document->GetHoveredElement() == a);
    // The listener has to be gone before the release, because the release sends a move of its own
    // and a prevented move leaves the hover as it is.
    page.document->RemoveEventListener(EventType::MouseMove, L"drag", true);
    processor.OnMouseUp(150, 50);
    // The release and the click still go to `a`, the held hover, although the pointer is over `c`.
    // Only after them does the extra move bring the hover to `c`.
    EXPECT_THAT(Take({"down", "up", "click", "move", "over", "out"}),
                ElementsAre("down a", "move c", "up a", "click a", "move c", "out a (c)", "over c (a)"));
}

TEST_F(EventProcessorTest, AClickNeedsOnePressAndReleaseOnOneElementWithinASecond)
{
    Box(page.body, L"a", 0, 0, 100, 100);
    Box(page.body, L"c", 100, 0, 100, 100);
    processor.OnMouseMove(50, 50);
    processor.OnMouseDown(50, 50);
    // The limit is exclusive: 999 after the press still makes a click, while 1000 in the next
    // round does not.
    now += 999;
    processor.OnMouseUp(50, 50);
    EXPECT_THAT(Take({"click"}), ElementsAre("click a"));

    now += 5000;
    processor.OnMouseDown(50, 50);
    now += 1000;
    processor.OnMouseUp(50, 50);
    EXPECT_THAT(Take({"click"}), IsEmpty());

    // No time passes between this press and its release, so the missing click is due to the change
    // of element alone.
    processor.OnMouseDown(50, 50);
    processor.OnMouseMove(150, 50);
    processor.OnMouseUp(150, 50);
    EXPECT_THAT(Take({"down", "up", "click"}), ElementsAre("down a", "up c"));
}

TEST_F(EventProcessorTest, TwoQuickClicksCloseTogetherMakeADoubleClickAndAThirdOnlyAClick)
{
    Box(page.body, L"a", 0, 0, 200, 200);
    Click(50, 50);
    now += 300;
    // This is 9 pixels off on both axes, about 12.7 in a straight line, and still makes a double
    // click, so the limit of ten applies to each axis on its own.
    Click(59, 41);
    now += 300;
    // This click is near enough to the second in time and place, but that one already completed a
    // double click and can't also start the next.
    Click(50, 50);
    EXPECT_THAT(Take({"click", "dblclick"}), ElementsAre("click a", "click a", "dblclick a", "click a"));

    // Ten pixels apart, or a second apart, is too far.
    now += 5000;
    Click(50, 50);
    now += 300;
    // The time gap is short enough here, so only the 10 pixels in x rule out a double click.
    Click(60, 50);
    now += 1000;
    // This is the same spot as the click before, so only the gap of 1000 rules out a double click.
    Click(60, 50);
    EXPECT_THAT(Take({"click", "dblclick"}), ElementsAre("click a", "click a", "click a"));
}

TEST_F(EventProcessorTest, APressFocusesTheNearestFocusableAncestor)
{
    const ObjectLocalPtr<TestElement> field = Box(page.body, L"field", 0, 0, 100, 100);
    field->SetTabIndex(0);
    Box(field, L"label", 10, 10, 20, 20);
    const ObjectLocalPtr<TestElement> plain = Box(page.body, L"plain", 100, 0, 100, 100);
    const ObjectLocalPtr<TestElement> skipped = Box(page.body, L"skipped", 0, 100, 100, 100);
    skipped->SetTabIndex(-1);

    // The point lies in `label`, which has no tab index, so the focus goes up to `field`.
    Click(15, 15);
    EXPECT_TRUE(page.document->GetActiveElement() == field);
    // Neither `plain` nor its ancestors can take the focus, and such a press leaves the active
    // element alone instead of clearing it.
    Click(150, 50);
    EXPECT_TRUE(page.document->GetActiveElement() == field);
    // A tab index of -1 counts as not focusable for a press, so `field` keeps the focus here too.
    Click(50, 150);
    EXPECT_TRUE(page.document->GetActiveElement() == field);
}

TEST_F(EventProcessorTest, HitTestingFindsTheFrontMostElementThroughTheStackingContexts)
{
    const ObjectLocalPtr<TestElement> a = Box(page.body, L"a", 0, 0, 100, 100);
    const ObjectLocalPtr<TestElement> later = Box(page.body, L"later", 50, 50, 100, 100);
    // Positioned elements leave the flow and are found through their contexts.
    const ObjectLocalPtr<TestElement> front = Box(page.body, L"front", 80, 0, 40, 40);
    front->GetRenderState().Clear(NodeState::InFlow);
    const ObjectLocalPtr<TestElement> below = Box(page.body, L"below", 300, 300, 50, 50);
    below->GetRenderState().Clear(NodeState::InFlow);
    const ObjectLocalPtr<dom::NodeStackingContext> root = page.document->GetRootStackingContext();
    root->Create(1, front);
    root->Create(-1, below);

    const auto hit = [this](float x, float y) { return NameOf(processor.HitTest(x, y)); };
    // The points pick out overlaps: (60, 60) is in both `a` and `later`, and the later sibling
    // wins; (90, 10) is in both `a` and `front`, and the context created with 1 wins over the
    // flow.
    EXPECT_EQ(hit(10, 10), "a");
    EXPECT_EQ(hit(60, 60), "later");
    EXPECT_EQ(hit(90, 10), "front");
    EXPECT_EQ(hit(190, 190), "body");
    // Outside the body only the context below reaches.
    EXPECT_EQ(hit(310, 310), "below");

    // A child outside its parent's box is found only when the parent says some child reaches out.
    const ObjectLocalPtr<TestElement> outside = Box(a, L"outside", 0, 250, 20, 20);
    // The point is below the body's box too, which ends at y 200, so the body is also the answer
    // when no box contains the point.
    EXPECT_EQ(hit(10, 260), "body");
    // The body ends at y 200 and `a` at y 100, so both need the flag for the search to go on down
    // to a child at y 250.
    a->GetRenderState().Set(NodeState::OverflowsBox);
    page.body->GetRenderState().Set(NodeState::OverflowsBox);
    EXPECT_EQ(hit(10, 260), "outside");

    // A hidden element is skipped with its subtree.
    a->GetRenderState().MutableStyle().visibility = 1;
    EXPECT_EQ(hit(10, 10), "body");
    EXPECT_EQ(hit(10, 260), "body");

    // A context that clips keeps its child contexts from being found outside its client area.
    Place(*front, 250, 0, 40, 40);
    // The flag is cleared again after Place, as it was after Box, so that `front` is still looked
    // for only through its context.
    front->GetRenderState().Clear(NodeState::InFlow);
    EXPECT_EQ(hit(260, 10), "front");
    // The root context belongs to the body, which is 200 wide, so once it clips, x 260 is cut off
    // and `front` can't be hit there.
    page.body->GetRenderState().Set(NodeState::ClipsContent);
    EXPECT_EQ(hit(260, 10), "body");
}

TEST_F(EventProcessorTest, TheTooltipShowsATitleOrACutTextAndFollowsThePointer)
{
    const ObjectLocalPtr<TestElement> titled = Box(page.body, L"titled", 0, 0, 50, 50);
    titled->SetAttribute(L"title", L"Last price");
    const ObjectLocalPtr<TestElement> cut = Box(page.body, L"cut", 50, 0, 50, 50);
    const ObjectLocalPtr<dom::Text> text(new dom::Text(L"Shanghai Composite"));
    cut->AppendChild(text);
    // With this flag the text counts as cut short, which makes its box show the full text as a
    // tooltip although it has no title.
    text->GetRenderState().Set(NodeState::TextEllipsis);
    const ObjectLocalPtr<TestElement> untitled = Box(page.body, L"untitled", 100, 0, 50, 50);
    untitled->SetAttribute(L"title", L"");

    processor.OnMouseMove(10, 10);
    ASSERT_TRUE(page.document->GetTooltip());
    EXPECT_EQ(page.document->GetTooltip()->GetData(), L"Last price");
    // The painted rectangle is set by hand, and the dirty rectangles and the changed flag are
    // cleared, so the checks below see only what the next move does.
    page.document->GetTooltip()->GetRenderState().paintedRect = Rect(10, 10, 60, 30);
    page.document->TakeDirtyRects();
    page.document->GetRenderState().Clear(NodeState::TooltipChanged);
    processor.OnMouseMove(20, 15);
    EXPECT_EQ(page.document->GetTooltip()->GetRenderState().absoluteX, 20);
    EXPECT_EQ(page.document->GetTooltip()->GetRenderState().absoluteY, 15);
    // The place where the tooltip was last painted becomes dirty, so that the old picture is drawn
    // over when the tooltip moves.
    EXPECT_THAT(page.document->TakeDirtyRects(), ElementsAre(Rect(10, 10, 60, 30)));
    EXPECT_TRUE(page.document->GetRenderState().Has(NodeState::TooltipChanged));

    processor.OnMouseMove(60, 10);
    ASSERT_TRUE(page.document->GetTooltip());
    EXPECT_EQ(page.document->GetTooltip()->GetData(), L"Shanghai Composite");
    // An empty title gives no tooltip, and the one from the box before has to go.
    processor.OnMouseMove(110, 10);
    EXPECT_FALSE(page.document->GetTooltip());
    // Going back over `cut` brings a tooltip up again, so that the wheel turn has one to remove.
    processor.OnMouseMove(60, 10);
    processor.OnWheel(60, 10, 0, 120);
    EXPECT_FALSE(page.document->GetTooltip());
}

TEST_F(EventProcessorTest, KeysAndTextGoToTheActiveElementElseToTheDocument)
{
    const ObjectLocalPtr<TestElement> field = Box(page.body, L"field", 0, 0, 100, 20);
    field->SetTabIndex(0);
    std::wstring typed;
    std::wstring code;
    page.document->AddEventListener(EventType::Input, L"t", [&](ObjectLocalPtr<dom::Event> event) {
        typed += static_cast<dom::InputEvent*>(event.Get())->GetData();
    }, true);
    page.document->AddEventListener(EventType::KeyDown, L"t", [&](ObjectLocalPtr<dom::Event> event) {
        const auto* key = static_cast<dom::KeyboardEvent*>(event.Get());
        code = key->GetCode() + L"/" + key->GetKey() + (key->GetShiftKey() ? L"/shift" : L"") +
               (key->GetRepeat() ? L"/repeat" : L"");
    }, true);

    // Nothing has the focus yet, so this key and the text after it go to the document itself.
    processor.OnKeyDown(false, false, false, false, false, false, L"65", L"a");
    processor.OnInput(L"a");
    field->Focus();
    // The two flags set here come out as shift and repeat in the text that the key listener
    // builds.
    processor.OnKeyDown(true, false, false, false, true, false, L"66", L"B");
    processor.OnKeyUp(true, false, false, false, false, false, L"66", L"B");
    processor.OnInput(L"B");
    EXPECT_THAT(Take({"key", "input"}),
                ElementsAre("keydown #document", "input #document", "keydown field", "keyup field", "input field"));
    // The document's capturing listener also hears input aimed at the document itself, which is
    // how the first "a" gets in.
    EXPECT_EQ(typed, L"aB");
    // `code` is assigned and not appended to, so it holds only the last key down.
    EXPECT_EQ(code, L"66/B/shift/repeat");
}

// A press where the hovered element has since left the page, as a menu item that closed its menu, goes
// to what is under the pointer now, as after a move there.
TEST_F(EventProcessorTest, APressAfterTheHoveredElementLeftThePageGoesToWhatIsUnderThePointer)
{
    const ObjectLocalPtr<TestElement> a = Box(page.body, L"a", 0, 0, 100, 100);
    struct Case {
        const char* what;
        std::function<void(EventProcessor&)> press;
        std::string heard;
    };
    const Case cases[] = {
        {"a press", [](EventProcessor& p) { p.OnMouseDown(50, 50); }, "down body"},
        {"a release", [](EventProcessor& p) { p.OnMouseUp(50, 50); }, "up body"},
        {"a context menu", [](EventProcessor& p) { p.OnContextMenu(50, 50); }, "contextmenu body"},
        {"a wheel turn", [](EventProcessor& p) { p.OnWheel(50, 50, 0, 3); }, "wheel body"},
    };
    for (const Case& c : cases) {
        // Each round ends with `a` out of the page, so it is put back before the next one; the
        // move then makes it the hovered element again.
        page.body->AppendChild(a);
        processor.OnMouseMove(50, 50);
        events.clear();
        // The element goes without any pointer move, so the processor is left with a hovered
        // element that is no longer in the page.
        page.body->RemoveChild(a);
        c.press(processor);
        // The processor first sends a move, which finds the body under the pointer, and only then
        // the event of the case itself.
        EXPECT_THAT(Take({"move", "down", "up", "contextmenu", "wheel"}), ElementsAre("move body", c.heard))
            << c.what;
        EXPECT_TRUE(page.document->GetHoveredElement() == page.body) << c.what;
    }
}

TEST_F(EventProcessorTest, ButtonsAndWheelNeedAHoveredElement)
{
    Box(page.body, L"a", 0, 0, 100, 100);
    // The pointer has not moved yet, so there is no hovered element although `a` lies under these
    // coordinates.
    processor.OnMouseDown(10, 10);
    processor.OnMouseUp(10, 10);
    processor.OnContextMenu(10, 10);
    processor.OnWheel(10, 10, 0, 3);
    EXPECT_THAT(events, IsEmpty());

    float delta = 0;
    page.document->AddEventListener(EventType::Wheel, L"t", [&](ObjectLocalPtr<dom::Event> event) {
        delta = static_cast<dom::WheelEvent*>(event.Get())->GetDeltaY();
    }, true);
    processor.OnMouseMove(10, 10);
    processor.OnContextMenu(10, 10);
    processor.OnWheel(10, 10, 0, 3);
    EXPECT_THAT(Take({"contextmenu", "wheel"}), ElementsAre("contextmenu a", "wheel a"));
    EXPECT_EQ(delta, 3);

    // Without a document nothing happens at all.
    processor.SetDocument(nullptr);
    processor.OnMouseMove(20, 20);
    processor.OnKeyDown(false, false, false, false, false, false, L"9", L"");
    processor.OnResize();
    // Take above also dropped the move and hover events, so an empty record shows that the calls
    // without a document sent nothing.
    EXPECT_THAT(events, IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
