/*
 * Moves an element's scroll offsets, runs its scrollbars and keeps its hover and focus flags in
 * step with events. ProcessEvent sorts events by type: wheel turns go to OnWheel, pointer moves
 * and presses to the two scrollbar handlers, which ask HitTestScrollbars what lies under the
 * pointer. Whatever the source, a new offset passes through ScrollTo, which does not limit it, so
 * callers clamp first. A press on a thumb sets a drag flag and lets OnThumbDrag follow the pointer
 * through document listeners until the button is released.
 */
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/ElementImpl.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/ScrollEvent.h"
#include "tesselcore/dom/ScrollbarGeometry.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::dom {

namespace {

// The regions of the pointer hit test.
enum ScrollbarRegion : int {
    // The order matters: ThumbPart computes its result from the "before" value, so on each axis
    // "after" must be one higher and the thumb two higher.
    Outside = 0,
    BeforeHorizontalThumb = 1,
    AfterHorizontalThumb = 2,
    HorizontalThumb = 3,
    BeforeVerticalThumb = 4,
    AfterVerticalThumb = 5,
    VerticalThumb = 6,
};

constexpr std::uint64_t kThumbDragged = NodeState::HorizontalThumbDragged | NodeState::VerticalThumbDragged;
constexpr std::uint64_t kThumbHovered = NodeState::HorizontalThumbHovered | NodeState::VerticalThumbHovered;
constexpr std::uint64_t kScrollbars = NodeState::HasHorizontalScrollbar | NodeState::HasVerticalScrollbar;

// The maximum is applied last and wins if the limits cross: Clamp(5, 10, 0) gives 0.
float Clamp(float value, float minimum, float maximum)
{
    return std::min(std::max(value, minimum), maximum);
}

// Which part of a thumb's track the distance d along the track falls in: before, on or after the thumb.
int ThumbPart(float d, const ScrollbarGeometry& bar, int before)
{
    if (d < bar.thumbOffset) {
        return before;
    }
    // Both ends count as the thumb. With offset 20, length 30 and before = 4, a distance of 10
    // gives 4, 50 gives 6 and 51 gives 5.
    return d > bar.thumbOffset + bar.thumbLength ? before + 1 : before + 2;
}

}  // namespace

void Element::SetScrollTop(int value)
{
    const NodeRenderState& state = GetRenderState();
    ScrollTo(true, Clamp(static_cast<float>(value), state.Rare().scrollTopMin, state.Rare().scrollTopMax));
}

void Element::SetScrollLeft(int value)
{
    const NodeRenderState& state = GetRenderState();
    ScrollTo(false, Clamp(static_cast<float>(value), state.Rare().scrollLeftMin, state.Rare().scrollLeftMax));
}

int Element::GetScrollTop() const
{
    // Offsets are kept as floats, and the cast drops the fraction, so 12.7 reads as 12.
    return static_cast<int>(GetRenderState().Rare().scrollTop);
}

int Element::GetScrollLeft() const
{
    return static_cast<int>(GetRenderState().Rare().scrollLeft);
}

bool Element::IsPointInClientArea(float x, float y) const
{
    const NodeRenderState& state = GetRenderState();
    // The vertical scrollbar narrows the x range and the horizontal one the y range. At absoluteX
    // 100 with width 200, borders of 1 and a 16 wide scrollbar, x may run from 101 to 283.
    return x >= state.absoluteX + state.Style().borderLeftWidth &&
           y >= state.absoluteY + state.Style().borderTopWidth &&
           x <= state.absoluteX + state.width - state.Style().borderRightWidth - state.verticalScrollbarWidth &&
           y <= state.absoluteY + state.height - state.Style().borderBottomWidth - state.horizontalScrollbarHeight;
}

bool Element::ScrollTo(bool vertical, float value)
{
    NodeRenderState& state = GetRenderState();
    // The signed difference serves twice: zero means nothing to do, so no event is raised, and
    // otherwise it becomes the delta of the scroll event. The offset is stored before the event
    // goes out, so listeners already read the new position.
    const float change = value - (vertical ? state.Rare().scrollTop : state.Rare().scrollLeft);
    if (change == 0) {
        return false;
    }
    (vertical ? state.MutableRare().scrollTop : state.MutableRare().scrollLeft) = value;
    if (vertical) {
        RaiseScrollEvent(0, change);
    } else {
        RaiseScrollEvent(change, 0);
    }
    InvalidatePosition();
    return true;
}

void Element::RaiseScrollEvent(float deltaX, float deltaY)
{
    const ObjectLocalPtr<Element> self = GetElementLocalPtr();
    // The event neither bubbles nor can be cancelled, so StopPropagation has no effect on it.
    // Phase and targets are filled in by hand before the dispatch.
    ObjectLocalPtr<ScrollEvent> event(new ScrollEvent(EventType::Scroll, false, false));
    event->SetDelta(deltaX, deltaY);
    event->SetEventPhase(EventPhase::AtTarget);
    event->SetTarget(self);
    event->SetCurrentTarget(self);
    DispatchEvent(event);
}

int Element::HitTestScrollbars(float x, float y) const
{
    const NodeRenderState& state = GetRenderState();
    const float dx = x - state.absoluteX;
    const float dy = y - state.absoluteY;
    // Distances run from the outer edge of the box. Each bar's range ends where the other bar
    // begins, so the corner between two scrollbars belongs to neither and yields Outside.
    if (state.Has(NodeState::HasHorizontalScrollbar) && dy >= state.height - state.horizontalScrollbarHeight &&
        dy <= state.height && dx >= 0 && dx <= state.width - state.verticalScrollbarWidth) {
        // The bar's thickness serves as the minimum thumb length here, whereas OnThumbDrag takes
        // the geometry without a minimum.
        const ScrollbarGeometry bar =
            ScrollbarGeometry::Horizontal(state).WithMinimumThumb(state.horizontalScrollbarHeight);
        return ThumbPart(dx, bar, BeforeHorizontalThumb);
    }
    if (state.Has(NodeState::HasVerticalScrollbar) && dx >= state.width - state.verticalScrollbarWidth &&
        dx <= state.width && dy >= 0 && dy <= state.height - state.horizontalScrollbarHeight) {
        const ScrollbarGeometry bar = ScrollbarGeometry::Vertical(state).WithMinimumThumb(state.verticalScrollbarWidth);
        return ThumbPart(dy, bar, BeforeVerticalThumb);
    }
    return Outside;
}

void Element::ProcessEvent(ObjectLocalPtr<Event>& event)
{
    NodeRenderState& state = GetRenderState();
    switch (event->GetType()) {
    case EventType::Wheel:
        // Skipping the capture phase keeps an ancestor from scrolling before the element under the
        // pointer has had its turn.
        if (auto* wheel = dynamic_cast<WheelEvent*>(event.Get()); wheel && event->GetEventPhase() != EventPhase::Capture) {
            OnWheel(*wheel);
        }
        break;
    case EventType::MouseMove:
        if (auto* mouse = dynamic_cast<MouseEvent*>(event.Get()); mouse && state.Has(kScrollbars)) {
            OnScrollbarMouseMove(*mouse);
        }
        break;
    case EventType::MouseDown:
        if (auto* mouse = dynamic_cast<MouseEvent*>(event.Get()); mouse && state.Has(kScrollbars)) {
            OnScrollbarMouseDown(*mouse);
        }
        break;
    case EventType::MouseEnter:
        state.Set(NodeState::Hovered);
        if (state.Has(NodeState::StyleUsesHover)) {
            InvalidateStyle();
        }
        break;
    case EventType::MouseLeave:
        state.Clear(NodeState::Hovered);
        if (state.Has(NodeState::StyleUsesHover)) {
            InvalidateStyle();
        }
        // Once the pointer has left, no move over this element would clear the thumb highlight, so
        // it is dropped here.
        if (state.Has(kThumbHovered)) {
            state.Clear(kThumbHovered);
            InvalidatePosition();
        }
        break;
    case EventType::Focus:
        state.Set(NodeState::Focused | NodeState::CaretShown);
        InvalidateStyle();
        break;
    case EventType::Blur:
        state.Clear(NodeState::Focused | NodeState::CaretShown);
        InvalidateStyle();
        break;
    default:
        break;
    }
}

void Element::OnWheel(WheelEvent& event)
{
    const NodeRenderState& state = GetRenderState();
    if (state.Has(NodeState::HasVerticalScrollbar)) {
        // At a limit the clamped offset equals the current one, so the event is left to travel on
        // and an outer element can scroll instead. With scrollTop 90, a maximum of 100 and a delta
        // of 40, the first turn scrolls to 100 and is stopped; the next passes through.
        const float top = std::max(std::min(state.Rare().scrollTop + event.GetDeltaY(), state.Rare().scrollTopMax),
                                   state.Rare().scrollTopMin);
        if (top != state.Rare().scrollTop) {
            event.StopPropagation();
            ScrollTo(true, top);
        }
    }
    if (state.Has(NodeState::HasHorizontalScrollbar)) {
        const float left = std::max(std::min(state.Rare().scrollLeft + event.GetDeltaX(), state.Rare().scrollLeftMax),
                                    state.Rare().scrollLeftMin);
        if (left != state.Rare().scrollLeft) {
            event.StopPropagation();
            ScrollTo(false, left);
        }
    }
}

void Element::OnScrollbarMouseMove(const MouseEvent& event)
{
    NodeRenderState& state = GetRenderState();
    const int region = HitTestScrollbars(event.GetPageX(), event.GetPageY());
    // The old flags are kept for comparison, so moves within one thumb cause no invalidation,
    // while crossing onto or off a thumb does.
    const std::uint64_t before = state.state & kThumbHovered;
    state.Clear(kThumbHovered);
    if (region == HorizontalThumb) {
        state.Set(NodeState::HorizontalThumbHovered);
    } else if (region == VerticalThumb) {
        state.Set(NodeState::VerticalThumbHovered);
    }
    if ((state.state & kThumbHovered) != before) {
        InvalidatePosition();
    }
}

void Element::OnScrollbarMouseDown(MouseEvent& event)
{
    NodeRenderState& state = GetRenderState();
    // A page is the rounded extent inside borders and scrollbar: width 300 with borders of 1 and a
    // 16 wide scrollbar gives 282. Paging checks only the limit it moves toward.
    const float pageWidth = std::round(state.width - state.Style().borderLeftWidth - state.Style().borderRightWidth -
                                       state.verticalScrollbarWidth);
    const float pageHeight = std::round(state.height - state.Style().borderTopWidth - state.Style().borderBottomWidth -
                                        state.horizontalScrollbarHeight);
    switch (HitTestScrollbars(event.GetPageX(), event.GetPageY())) {
    case BeforeHorizontalThumb:
        ScrollTo(false, std::max(state.Rare().scrollLeft - pageWidth, state.Rare().scrollLeftMin));
        break;
    case AfterHorizontalThumb:
        ScrollTo(false, std::min(state.Rare().scrollLeft + pageWidth, state.Rare().scrollLeftMax));
        break;
    case BeforeVerticalThumb:
        ScrollTo(true, std::max(state.Rare().scrollTop - pageHeight, state.Rare().scrollTopMin));
        break;
    case AfterVerticalThumb:
        ScrollTo(true, std::min(state.Rare().scrollTop + pageHeight, state.Rare().scrollTopMax));
        break;
    case HorizontalThumb:
        state.Set(NodeState::HorizontalThumbDragged);
        InvalidatePosition();
        break;
    case VerticalThumb:
        state.Set(NodeState::VerticalThumbDragged);
        InvalidatePosition();
        break;
    default:
        break;
    }

    Document* document = state.Has(kThumbDragged) ? FindDocument() : nullptr;
    if (document == nullptr) {
        return;
    }
    // The drag works from this snapshot of pointer and offsets rather than adding up single moves,
    // so rounding does not accumulate. The values share the store of the element's other data, so
    // overwriting these names during a drag would shift it.
    SetData(L"mouse-x", Variant(event.GetPageX()));
    SetData(L"mouse-y", Variant(event.GetPageY()));
    SetData(L"scroll-x", Variant(state.Rare().scrollLeft));
    SetData(L"scroll-y", Variant(state.Rare().scrollTop));
    // The listeners sit on the document: they hold it weakly, as it holds them.
    const ObjectLocalPtr<Element> self = GetElementLocalPtr();
    const ObjectLocalWeakPtr<Node> weakDocument(document->GetRootNode());
    // A fresh name for each drag lets the release remove exactly the listeners added for it.
    const std::wstring name = Utility::GetUuid();
    // Capturing self keeps the element alive for as long as the document holds the listeners.
    const EventListener drag = [self, weakDocument, name](ObjectLocalPtr<Event> dragEvent) {
        self->OnThumbDrag(*dragEvent, weakDocument, name);
    };
    // The pointer may leave the narrow scrollbar, or the element, while the button is down;
    // listening on the document keeps the drag going. The final argument must match the one used
    // for removal in OnThumbDrag.
    document->AddEventListener(EventType::MouseMove, name, drag, true);
    document->AddEventListener(EventType::MouseUp, name, drag, true);
    event.StopPropagation();
}

void Element::OnThumbDrag(Event& event, const ObjectLocalWeakPtr<Node>& document, const std::wstring& name)
{
    NodeRenderState& state = GetRenderState();
    if (event.GetType() == EventType::MouseUp) {
        state.Clear(kThumbDragged);
        // The document may be gone by now, and its listeners with it, so a failed lock needs no
        // further work.
        if (const ObjectLocalPtr<Node> held = document.Lock()) {
            held->RemoveEventListener(EventType::MouseMove, name, true);
            held->RemoveEventListener(EventType::MouseUp, name, true);
        }
        event.StopPropagation();
        InvalidatePosition();
        return;
    }
    const auto* mouse = dynamic_cast<const MouseEvent*>(&event);
    if (mouse == nullptr) {
        return;
    }
    const bool horizontal = state.Has(NodeState::HorizontalThumbDragged);
    if (horizontal || state.Has(NodeState::VerticalThumbDragged)) {
        const ScrollbarGeometry bar = horizontal ? ScrollbarGeometry::Horizontal(state) : ScrollbarGeometry::Vertical(state);
        const float pointer = horizontal ? mouse->GetPageX() : mouse->GetPageY();
        const float start = GetData(horizontal ? L"mouse-x" : L"mouse-y").GetFloat();
        const float scroll = GetData(horizontal ? L"scroll-x" : L"scroll-y").GetFloat();
        // A track without length moves nothing.
        if (bar.trackLength > 0) {
            // Pointer travel is scaled from track length to content extent. With a track of 200,
            // content of 1000, a start at 50 and a scroll of 100, a pointer at 70 gives 20 * 1000
            // / 200 + 100 = 200, which is then clamped.
            const float value = std::round((pointer - start) * bar.contentExtent / bar.trackLength + scroll);
            ScrollTo(!horizontal, horizontal ? Clamp(value, state.Rare().scrollLeftMin, state.Rare().scrollLeftMax)
                                             : Clamp(value, state.Rare().scrollTopMin, state.Rare().scrollTopMax));
        }
    }
    // A move is consumed even when the offset stays the same, for example at a limit.
    event.StopPropagation();
    event.PreventDefault();
    InvalidatePosition();
}

}  // namespace norvane::tessel::dom
