/*
 * Checks how an element stores attributes, classes, data and styles, how it is cloned, and how it
 * takes focus, hover and scrolling. Effects are read back from the bits in its render state, so
 * several tests first set that state to 0 to see what one call adds. Events arrive either through
 * a direct DispatchEvent, for which the test sets the AtTarget phase itself, or through
 * dom::PropagateEvent, which works from the event's target. The scroll tests share a fixture that
 * writes sizes and ranges straight into the render state and records the deltas of the box's
 * scroll events.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/ScrollEvent.h"
#include "tesselcore/dom/ScrollbarGeometry.h"
#include "tesselcore/dom/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using cssom::CssPropertyName;
using dom::Element;
using dom::EventType;
using dom::NodeRenderState;
using testing::ElementsAre;
namespace NodeState = dom::NodeState;

TEST(ElementAttributeTest, SettingTheStoredValueAgainChangesNothing)
{
    std::vector<std::string> journal;
    const ObjectLocalPtr<TestCustomElement> custom = Make<TestCustomElement>(L"my-element", journal);
    custom->SetAttribute(L"a", L"1");
    custom->SetAttribute(L"b", L"2");
    // Attribute changes of an unconnected element are not reported.
    EXPECT_TRUE(journal.empty());

    custom->SetConnected(true);
    // Connecting may write entries of its own, so the journal is emptied to leave just the reports
    // of the calls below.
    journal.clear();
    custom->SetAttribute(L"a", L"1");
    custom->SetAttribute(L"a", L"3");
    // A batch is compared name by name and reported once: a already holds 3, so the entry lists b
    // and c. Setting c again in the next call reports nothing.
    custom->SetAttribute(std::vector<dom::Attr>{dom::Attr(L"a", L"3"), dom::Attr(L"b", L"4"), dom::Attr(L"c")});
    custom->SetAttribute(std::vector<dom::Attr>{dom::Attr(L"c")});
    // Removal does not check what is stored: zz was never set, yet it is reported together with a,
    // and so is the lone missing name below.
    custom->RemoveAttribute(std::set<std::wstring>{L"a", L"zz"});
    custom->RemoveAttribute(L"missing");

    EXPECT_THAT(journal, ElementsAre("my-element changed a", "my-element changed b,c", "my-element changed a,zz",
                                     "my-element changed missing"));
    EXPECT_EQ(custom->GetAttribute(L"b"), L"4");
    EXPECT_TRUE(custom->HasAttribute(L"c"));
    EXPECT_FALSE(custom->HasAttribute(L"a"));
    // An absent attribute reads as the empty string, so it takes HasAttribute to tell it from one
    // stored with an empty value.
    EXPECT_EQ(custom->GetAttribute(L"a"), L"");
    EXPECT_EQ(custom->GetAttributes().size(), 2u);
}

TEST(ElementAttributeTest, SomeNamesReachTheirElementsState)
{
    Page page;
    const ObjectLocalPtr<TestElement> link = page.Add(page.head, L"link");
    const ObjectLocalPtr<TestElement> div = page.Add(page.body);
    const ObjectLocalPtr<TestElement> input = page.Add(page.body, L"input");
    // Building the page may already have marked the document, so its bits are cleared before the
    // checks for StyleSheetDirty.
    page.document->GetRenderState().state = 0;

    // On a div these names have no further effect: the reaction depends on the kind of element as
    // well as on the attribute's name.
    div->SetAttribute(L"href", L"/a.css");
    div->SetAttribute(L"disabled", L"true");
    EXPECT_FALSE(page.document->GetRenderState().Has(NodeState::StyleSheetDirty));
    EXPECT_TRUE(div->disabledCalls.empty());

    link->SetAttribute(L"href", L"/a.css");
    EXPECT_TRUE(link->GetRenderState().Has(NodeState::StyleSheetDirty));
    EXPECT_TRUE(page.document->GetRenderState().Has(NodeState::StyleSheetDirty));

    // Each value differs from the one before, so each set makes a call. Of the three, just the
    // lower-case text true counts as true; TRUE and yes arrive as false.
    input->SetAttribute(L"disabled", L"true");
    input->SetAttribute(L"disabled", L"TRUE");
    input->SetAttribute(L"disabled", L"yes");
    EXPECT_THAT(input->disabledCalls, ElementsAre(true, false, false));

    // The id, classes and tab index have operations of their own.
    div->SetAttribute(L"id", L"main");
    div->SetAttribute(L"class", L"a b");
    // Setting the attributes does not feed GetId or GetClass, which take their values from SetId,
    // SetClass and AddClass.
    EXPECT_EQ(div->GetId(), L"");
    EXPECT_TRUE(div->GetClass().empty());
}

TEST(ElementAttributeTest, ANewTitleUpdatesTheTooltipShownForTheElement)
{
    Page page;
    const ObjectLocalPtr<TestElement> div = page.Add(page.body);
    // The tooltip follows the title of the element that the document holds as hovered, so div has
    // to be registered before its title changes.
    page.document->SetHoveredElement(div);
    page.document->ShowTooltip(10, 20, L"old");

    div->SetAttribute(L"title", L"new");
    ASSERT_TRUE(page.document->GetTooltip());
    EXPECT_EQ(page.document->GetTooltip()->GetData(), L"new");
    EXPECT_EQ(page.document->GetTooltip()->GetRenderState().absoluteX, 10);

    // An empty title takes the tooltip away instead of showing an empty one.
    div->SetAttribute(L"title", L"");
    EXPECT_FALSE(page.document->GetTooltip());

    // Another element's title leaves the tooltip alone.
    page.document->ShowTooltip(1, 2, L"kept");
    page.Add(page.body)->SetAttribute(L"title", L"other");
    EXPECT_EQ(page.document->GetTooltip()->GetData(), L"kept");
}

TEST(ElementClassTest, ClassesAreASortedSetAndEveryChangeRestyles)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    EXPECT_EQ(element->GetClassName(), L"");
    element->GetRenderState().state = 0;

    element->AddClass(L"b");
    element->AddClass(L"a");
    EXPECT_EQ(element->GetClassName(), L"a b");
    element->GetRenderState().state = 0;
    // Adding a class that is present and removing one that is absent must leave the state at 0, so
    // such calls cause no restyle.
    element->AddClass(L"a");
    element->RemoveClass(L"missing");
    EXPECT_EQ(element->GetRenderState().state, 0u);

    // Replacing the whole set marks the style dirty without comparing: the classes are still a and
    // b, yet StyleDirty is set.
    element->SetClass(std::set<std::wstring>{L"a", L"b"});
    EXPECT_TRUE(element->GetRenderState().Has(NodeState::StyleDirty));

    // The string form takes its argument as one class name and does not split it at spaces, so x
    // alone is not found.
    element->SetClass(L"x y");
    EXPECT_EQ(element->GetClass().size(), 1u);
    EXPECT_TRUE(element->HasClass(L"x y"));
    EXPECT_FALSE(element->HasClass(L"x"));
    element->RemoveClass(L"x y");
    EXPECT_EQ(element->GetClassName(), L"");
}

TEST(ElementDataTest, DataIsAStoreOfItsOwn)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    element->SetData(L"n", Variant(3));
    element->SetData(L"n", Variant(L"text"));
    EXPECT_EQ(element->GetData(L"n").GetString(), L"text");
    EXPECT_TRUE(element->GetData(L"missing").IsNull());
    EXPECT_TRUE(element->HasData(L"n"));
    EXPECT_THAT(element->GetDataNames(), ElementsAre(L"n"));
    EXPECT_FALSE(element->HasAttribute(L"n"));
    element->RemoveData(L"n");
    element->RemoveData(L"n");
    EXPECT_FALSE(element->HasData(L"n"));

    EXPECT_FALSE(element->HasTabIndex());
    // A tab index of -1 is a real value that HasTabIndex reports, so kNoTabIndex, the mark for
    // having none, must be a different number.
    element->SetTabIndex(-1);
    EXPECT_TRUE(element->HasTabIndex());
    element->RemoveTabIndex();
    EXPECT_EQ(element->GetTabIndex(), Element::kNoTabIndex);
}

TEST(ElementStyleTest, TheInlineValueComesBeforeTheComputedOne)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    EXPECT_TRUE(element->GetStyle(CssPropertyName::Width).IsNull());

    ObjectLocalPtr<cssom::CssStyleDeclaration> computed(new cssom::CssStyleDeclaration);
    computed->SetProperty(CssPropertyName::Width, Variant(100.0f));
    computed->SetProperty(CssPropertyName::Height, Variant(50.0f));
    element->SetComputedStyle(computed);
    EXPECT_EQ(element->GetStyle(CssPropertyName::Width).GetFloat(), 100);

    // GetStyle without an argument gives the inline declaration, the same object on both calls
    // below, so a property set through it stays. Width now reads 7 from there, while Height, which
    // is not set inline, still reads 50 from the computed style.
    element->GetStyle()->SetProperty(CssPropertyName::Width, Variant(7.0f));
    EXPECT_EQ(element->GetStyle(CssPropertyName::Width).GetFloat(), 7);
    EXPECT_EQ(element->GetStyle(CssPropertyName::Height).GetFloat(), 50);
    EXPECT_TRUE(element->GetStyle() == element->GetStyle());
}

TEST(ElementCloneTest, CloneNodeCopiesWhatItsFlagsAskFor)
{
    Page page;
    const ObjectLocalPtr<TestElement> div = page.Add(page.body);
    div->SetAttribute(L"title", L"t");
    div->SetId(L"main");
    div->SetClass(std::set<std::wstring>{L"a", L"b"});
    div->SetTabIndex(3);
    div->SetData(L"d", Variant(1));
    div->GetStyle()->SetProperty(CssPropertyName::Width, Variant(5.0f));
    ObjectLocalPtr<cssom::CssStyleDeclaration> computed(new cssom::CssStyleDeclaration);
    div->SetComputedStyle(computed);
    int clicks = 0;
    div->AddEventListener(EventType::Click, L"l", [&clicks](ObjectLocalPtr<dom::Event>) { ++clicks; }, false);
    page.Add(div, L"span")->AppendChild(Make<dom::Text>(L"x"));

    // With all flags false the clone still gets the attributes, id, classes, tab index and inline
    // style. Data, children and the computed style stay behind.
    const ObjectLocalPtr<Element> shallow = div->CloneNode(false, false, false).Cast<Element>();
    EXPECT_EQ(shallow->GetNodeName(), L"div");
    EXPECT_EQ(shallow->GetAttribute(L"title"), L"t");
    EXPECT_EQ(shallow->GetId(), L"main");
    EXPECT_EQ(shallow->GetClassName(), L"a b");
    EXPECT_EQ(shallow->GetTabIndex(), 3);
    EXPECT_FALSE(shallow->HasData(L"d"));
    EXPECT_FALSE(shallow->HasChildNodes());
    EXPECT_FALSE(shallow->GetComputedStyle());
    // The inline style is copied into a declaration of the clone's own: the width is equal, but
    // the objects differ.
    EXPECT_FALSE(shallow->GetStyle() == div->GetStyle());
    EXPECT_EQ(shallow->GetStyle(CssPropertyName::Width).GetFloat(), 5);

    const ObjectLocalPtr<Element> deep = div->CloneNode(true, true, true).Cast<Element>();
    EXPECT_TRUE(deep->HasData(L"d"));
    ASSERT_TRUE(deep->GetFirstChild());
    EXPECT_EQ(deep->GetFirstChild()->GetNodeName(), L"span");
    EXPECT_EQ(deep->GetFirstChild()->GetFirstChild()->GetNodeName(), L"#text");
    // The click goes straight to the clone, so its phase is set by hand. The counter can reach 1
    // only if the listener added to div was copied along with its reference to clicks.
    ObjectLocalPtr<dom::Event> click(new dom::UiEvent(EventType::Click, false, true));
    click->SetEventPhase(dom::EventPhase::AtTarget);
    deep->DispatchEvent(click);
    EXPECT_EQ(clicks, 1);
}

TEST(ElementCloneTest, AClosedShadowHostIsClonedWithoutItsContent)
{
    std::vector<std::string> journal;
    const ObjectLocalPtr<TestCustomElement> closed = Make<TestCustomElement>(L"closed-element", journal);
    const ObjectLocalPtr<TestCustomElement> open = Make<TestCustomElement>(L"open-element", journal, true);
    closed->AppendChild(Make<TestElement>());
    open->AppendChild(Make<TestElement>());

    // The third flag asks for children. The closed host gives none even then, while the open one,
    // built with true as its last argument, hands over a copy of its child.
    EXPECT_FALSE(closed->CloneNode(false, false, true)->HasChildNodes());
    EXPECT_TRUE(open->CloneNode(false, false, true)->HasChildNodes());
}

TEST(ElementFocusTest, FocusNeedsATabIndexAndADocument)
{
    Page page;
    const ObjectLocalPtr<TestElement> field = page.Add(page.body, L"input");
    // Without a tab index Focus has no effect, even on an input element inside the body.
    field->Focus();
    EXPECT_FALSE(page.document->GetActiveElement());

    // This element has a tab index but belongs to no document, so nothing can hold it as the
    // active element and its Focused bit stays unset.
    const ObjectLocalPtr<TestElement> loose = Make<TestElement>();
    loose->SetTabIndex(0);
    loose->Focus();
    EXPECT_FALSE(loose->GetRenderState().Has(NodeState::Focused));

    field->SetTabIndex(0);
    field->Focus();
    EXPECT_TRUE(page.document->GetActiveElement() == field);
    EXPECT_TRUE(HasAll(field->GetRenderState(), NodeState::Focused | NodeState::CaretShown));

    // Blur on an element that is not the active one must not take the focus away from field.
    loose->Blur();
    EXPECT_TRUE(page.document->GetActiveElement() == field);
    field->Blur();
    EXPECT_FALSE(page.document->GetActiveElement());
    EXPECT_FALSE(field->GetRenderState().Has(NodeState::Focused));
    EXPECT_FALSE(field->GetRenderState().Has(NodeState::CaretShown));
}

TEST(ElementHoverTest, EnterAndLeaveSetTheHoverBitAndRestyleWhenTheStyleDependsOnIt)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    const auto fire = [&](EventType type) {
        ObjectLocalPtr<dom::Event> event(new dom::MouseEvent(type, false, false));
        event->SetEventPhase(dom::EventPhase::AtTarget);
        element->DispatchEvent(event);
    };
    NodeRenderState& state = element->GetRenderState();
    state.state = 0;
    fire(EventType::MouseEnter);
    // Comparing the whole state instead of one bit also shows that no restyle was asked for, since
    // StyleUsesHover is not set.
    EXPECT_EQ(state.state, NodeState::Hovered);

    state.state = NodeState::StyleUsesHover | NodeState::VerticalThumbHovered;
    fire(EventType::MouseEnter);
    EXPECT_TRUE(HasAll(state, NodeState::Hovered | NodeState::StyleDirty));
    // StyleDirty is cleared here so that finding it again below proves that leaving sets it too,
    // not just entering.
    state.Clear(NodeState::StyleDirty);
    fire(EventType::MouseLeave);
    EXPECT_FALSE(state.Has(NodeState::Hovered));
    EXPECT_FALSE(state.Has(NodeState::VerticalThumbHovered));
    EXPECT_TRUE(HasAll(state, NodeState::StyleDirty | NodeState::PositionDirty));
}

TEST(ScrollbarGeometryTest, ThumbsFollowTheScrollRangeAndHaveAMinimumLength)
{
    struct Case {
        float track;
        float scroll;
        float maximum;
        float thickness;
        float offset;
        float length;
        float adjustedOffset;
        float adjustedLength;
    };
    // With a track of 300 and a maximum of 2700 the content is 3000 long, so the thumb is 300 *
    // 300 / 3000 = 30 long and, at scroll 2700, starts at 2700 * 300 / 3000 = 270. The minimum
    // length is twice the thickness: 20 asks for 40, and the missing 10 is split evenly, which
    // moves the start to 265 and lets the thumb end at 305, past the track. In the last row track
    // and maximum are both 0, and the length must come out as 0.
    const Case cases[] = {
        {300, 0, 2700, 20, 0, 30, -5, 40},
        {300, 2700, 2700, 20, 270, 30, 265, 40},
        {200, 50, 200, 8, 25, 100, 25, 100},
        {100, 0, 0, 8, 0, 100, 0, 100},
        {0, 0, 0, 8, 0, 0, -8, 16},
    };
    for (const Case& c : cases) {
        NodeRenderState state;
        // The geometry takes both borders and the vertical scrollbar off the width, so they are
        // added here: a track of 300 needs a width of 312.
        state.width = c.track + 2 + 10;
        state.MutableStyle().borderLeftWidth = 1;
        state.MutableStyle().borderRightWidth = 1;
        state.verticalScrollbarWidth = 10;
        state.MutableRare().scrollLeft = c.scroll;
        state.MutableRare().scrollLeftMax = c.maximum;
        const dom::ScrollbarGeometry bar = dom::ScrollbarGeometry::Horizontal(state);
        EXPECT_EQ(bar.trackLength, c.track);
        EXPECT_EQ(bar.thumbOffset, c.offset) << c.track << " " << c.scroll;
        EXPECT_EQ(bar.thumbLength, c.length) << c.track << " " << c.scroll;
        const dom::ScrollbarGeometry adjusted = bar.WithMinimumThumb(c.thickness);
        EXPECT_EQ(adjusted.thumbOffset, c.adjustedOffset) << c.track << " " << c.scroll;
        EXPECT_EQ(adjusted.thumbLength, c.adjustedLength) << c.track << " " << c.scroll;
    }

    NodeRenderState vertical;
    // Less the 10 of the horizontal scrollbar this leaves a track of 100. The content is 100 + 100
    // = 200 long, so the thumb is 100 * 100 / 200 = 50 long and starts at 50 when fully scrolled.
    vertical.height = 110;
    vertical.horizontalScrollbarHeight = 10;
    vertical.MutableRare().scrollTop = 100;
    vertical.MutableRare().scrollTopMax = 100;
    const dom::ScrollbarGeometry bar = dom::ScrollbarGeometry::Vertical(vertical);
    EXPECT_EQ(bar.trackLength, 100);
    EXPECT_EQ(bar.thumbOffset, 50);
    EXPECT_EQ(bar.thumbLength, 50);
}

// A 100 by 100 element at (0, 0) in a page, scrollable by 300 on both axes, with 10-pixel scrollbars.
class ScrollTest : public ::testing::Test {
protected:
    ScrollTest()
    {
        // The scrollbars take 10 on each axis, which leaves a client area of 90 by 90 and content
        // of 90 + 300 = 390. The thumb sizes and drag distances in the tests follow from these
        // numbers.
        NodeRenderState& state = box->GetRenderState();
        state.width = 100;
        state.height = 100;
        state.verticalScrollbarWidth = 10;
        state.horizontalScrollbarHeight = 10;
        state.MutableRare().scrollTopMax = 300;
        state.MutableRare().scrollLeftMax = 300;
        state.Set(NodeState::HasVerticalScrollbar | NodeState::HasHorizontalScrollbar);
        box->AddEventListener(EventType::Scroll, L"log", [this](ObjectLocalPtr<dom::Event> event) {
            const ObjectLocalPtr<dom::ScrollEvent> scroll = event.Cast<dom::ScrollEvent>();
            EXPECT_TRUE(event->GetTarget() == box);
            EXPECT_TRUE(event->GetCurrentTarget() == box);
            scrolls.emplace_back(scroll->GetDeltaX(), scroll->GetDeltaY());
        }, false);
    }

    // The box lies at the page's origin, so page coordinates are also positions in the box: x from
    // 90 on is the vertical scrollbar and y from 90 on the horizontal one.
    ObjectLocalPtr<dom::MouseEvent> Mouse(EventType type, float x, float y) const
    {
        ObjectLocalPtr<dom::MouseEvent> event(new dom::MouseEvent(type, true, true));
        event->SetTarget(box);
        event->SetPage(x, y);
        return event;
    }

    Page page;
    // Initialised through page, which therefore has to be declared first.
    ObjectLocalPtr<TestElement> box = page.Add(page.body);
    std::vector<std::pair<float, float>> scrolls;
};

TEST_F(ScrollTest, SetScrollTopClampsAndRaisesOneScrollEventPerChange)
{
    // This also clears the fixture's two scrollbar bits; clamping works from the scroll maximum
    // and does not need them.
    box->GetRenderState().state = 0;
    box->SetScrollTop(1000);
    EXPECT_EQ(box->GetScrollTop(), 300);
    EXPECT_TRUE(box->GetRenderState().Has(NodeState::PositionDirty));
    // 1000 is clamped to 300 again and -5 to 0, which are the current positions, so neither call
    // raises an event.
    box->SetScrollTop(1000);
    box->SetScrollLeft(-5);
    box->SetScrollLeft(20);
    EXPECT_EQ(box->GetScrollLeft(), 20);
    EXPECT_THAT(scrolls, ElementsAre(std::pair<float, float>(0, 300), std::pair<float, float>(20, 0)));
}

TEST_F(ScrollTest, TheWheelScrollsTheInnermostElementThatCanStillScroll)
{
    const ObjectLocalPtr<TestElement> inner = page.Add(box);
    NodeRenderState& state = inner->GetRenderState();
    state.MutableRare().scrollTopMax = 50;
    state.Set(NodeState::HasVerticalScrollbar);
    const auto wheel = [&](float deltaY) {
        ObjectLocalPtr<dom::WheelEvent> event(new dom::WheelEvent(EventType::Wheel, true, true));
        event->SetTarget(inner);
        event->SetDelta(0, deltaY);
        dom::PropagateEvent(event);
    };

    wheel(30);
    EXPECT_EQ(inner->GetScrollTop(), 30);
    EXPECT_EQ(box->GetScrollTop(), 0);
    // Just 20 of the range are left. The inner element stops at 50, and the other 10 are dropped
    // instead of being handed to box.
    wheel(30);
    EXPECT_EQ(inner->GetScrollTop(), 50);
    EXPECT_EQ(box->GetScrollTop(), 0);
    // At the end of its range the inner element lets the wheel bubble on.
    wheel(30);
    EXPECT_EQ(inner->GetScrollTop(), 50);
    EXPECT_EQ(box->GetScrollTop(), 30);
    // The inner element's own scroll events do not reach the listener on box, its parent.
    EXPECT_THAT(scrolls, ElementsAre(std::pair<float, float>(0, 30)));
}

TEST_F(ScrollTest, PressingTheTrackPagesByTheClientSize)
{
    box->GetRenderState().MutableRare().scrollTop = 100;
    // The vertical thumb lies at 23 and is 21 long; below it the track pages down by 90.
    dom::PropagateEvent(Mouse(EventType::MouseDown, 95, 80));
    EXPECT_EQ(box->GetScrollTop(), 190);
    // At 190 the thumb starts near 190 * 90 / 390 = 44, so y 5 lies above it and the press pages
    // back by 90.
    dom::PropagateEvent(Mouse(EventType::MouseDown, 95, 5));
    EXPECT_EQ(box->GetScrollTop(), 100);
    // The horizontal thumb covers 0 to about 21, so x 80 is past it and the box pages right by 90.
    dom::PropagateEvent(Mouse(EventType::MouseDown, 80, 95));
    EXPECT_EQ(box->GetScrollLeft(), 90);
    // The client area is no scrollbar.
    dom::PropagateEvent(Mouse(EventType::MouseDown, 50, 50));
    EXPECT_EQ(box->GetScrollLeft(), 90);
    EXPECT_EQ(box->GetScrollTop(), 100);
}

TEST_F(ScrollTest, HoveringAThumbSetsItsBit)
{
    NodeRenderState& state = box->GetRenderState();
    // With scrollTop at 0 the vertical thumb covers y 0 to about 21, so y 10 hits it.
    dom::PropagateEvent(Mouse(EventType::MouseMove, 95, 10));
    EXPECT_TRUE(state.Has(NodeState::VerticalThumbHovered));
    dom::PropagateEvent(Mouse(EventType::MouseMove, 10, 95));
    EXPECT_FALSE(state.Has(NodeState::VerticalThumbHovered));
    EXPECT_TRUE(state.Has(NodeState::HorizontalThumbHovered));
    dom::PropagateEvent(Mouse(EventType::MouseMove, 50, 50));
    EXPECT_FALSE(state.Has(NodeState::HorizontalThumbHovered));
}

TEST_F(ScrollTest, DraggingAThumbScrollsAndKeepsTheMouseFromOtherElements)
{
    const ObjectLocalPtr<TestElement> other = page.Add(page.body);
    int seen = 0;
    for (const EventType type : {EventType::MouseMove, EventType::MouseUp}) {
        other->AddEventListener(type, L"l", [&seen](ObjectLocalPtr<dom::Event>) { ++seen; }, false);
    }
    const auto send = [&](EventType type, float x, float y) {
        ObjectLocalPtr<dom::MouseEvent> event = Mouse(type, x, y);
        // During the drag the pointer is over another element, so the target set by Mouse is
        // replaced.
        event->SetTarget(other);
        dom::PropagateEvent(event);
        return event;
    };

    // The vertical thumb lies at 0 and is 21 long.
    dom::PropagateEvent(Mouse(EventType::MouseDown, 95, 5));
    ASSERT_TRUE(box->GetRenderState().Has(NodeState::VerticalThumbDragged));
    // The press position is kept in the element's data store, where script-like callers of GetData
    // can see it too.
    EXPECT_FLOAT_EQ(box->GetData(L"mouse-y").GetFloat(), 5);

    // Ten pixels of mouse travel stand for 10 * 390 / 90 = 43.3 of content, which reads back as
    // 43. The move to 500 goes far past the track and is clamped to 300.
    const ObjectLocalPtr<dom::MouseEvent> move = send(EventType::MouseMove, 95, 15);
    EXPECT_EQ(box->GetScrollTop(), 43);
    EXPECT_TRUE(move->IsDefaultPrevented());
    send(EventType::MouseMove, 95, 500);
    EXPECT_EQ(box->GetScrollTop(), 300);
    send(EventType::MouseUp, 95, 500);
    EXPECT_EQ(seen, 0);
    EXPECT_FALSE(box->GetRenderState().Has(NodeState::VerticalThumbDragged));

    // With the drag over, both events reach the listeners of other again and the box keeps its
    // position.
    send(EventType::MouseMove, 95, 15);
    send(EventType::MouseUp, 95, 15);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(box->GetScrollTop(), 300);
}

}  // namespace
}  // namespace norvane::tessel::test
