/*
 * Turns pointer, wheel, key, text and resize input into DOM events and sends them to nodes of the
 * current document. Pointer positions are divided by the scale, and a move looks through the
 * stacking contexts for the element under the point and makes it the document's hovered element.
 * Presses, releases, the wheel and the context menu then go to that hovered element, so they
 * depend on the moves before them. The last move, press and release are kept to work out movement,
 * clicks and double clicks. Listeners run during a dispatch and may change or unload the page.
 */
#include "tesselcore/runtime/EventProcessor.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/InputEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"

#include <cmath>
#include <set>
#include <vector>

namespace norvane::tessel {

using dom::Element;
using dom::EventType;
using dom::MouseEvent;
using dom::Node;
namespace NodeState = dom::NodeState;

namespace {

constexpr std::int32_t kOutOfTabOrder = -1;
constexpr std::int32_t kVisibilityHidden = 1;
// Presses and releases this close in time make a click, clicks this close a double click.
constexpr long long kClickMilliseconds = 1000;
// Releases closer than this on both axes, in page pixels, may make a double click.
constexpr float kDoubleClickDistance = 10.0f;

bool IsElement(const Node& node)
{
    return node.GetNodeType() == dom::NodeType::Element;
}

// The node and its ancestors, innermost first.
std::vector<ObjectLocalPtr<Node>> Chain(const ObjectLocalPtr<Node>& node)
{
    // A null node gives an empty chain, which ChangeHover needs when the pointer comes from
    // nothing or leaves to nothing. The chain is fixed before any event is sent, so a listener
    // that moves nodes does not change who is told.
    std::vector<ObjectLocalPtr<Node>> chain;
    for (ObjectLocalPtr<Node> at = node; at; at = at->GetParentNode()) {
        chain.push_back(at);
    }
    return chain;
}

bool InClientArea(const Node& node, float x, float y)
{
    if (IsElement(node)) {
        return static_cast<const Element&>(node).IsPointInClientArea(x, y);
    }
    const dom::NodeRenderState& state = node.GetRenderState();
    return x >= state.absoluteX && x <= state.absoluteX + state.width && y >= state.absoluteY &&
           y <= state.absoluteY + state.height;
}

// The last element in document order under the point in the tree of node, elements outside the normal
// flow left to their own stacking contexts.
ObjectLocalPtr<Element> SearchTree(const ObjectLocalPtr<Node>& node, float x, float y)
{
    const dom::NodeRenderState& state = node->GetRenderState();
    // A hidden element ends the search for its in-flow descendants as well.
    if (IsElement(*node) && state.Style().visibility == kVisibilityHidden) {
        return nullptr;
    }
    ObjectLocalPtr<Element> result;
    // Children may lie outside a box they overflow, so such a node is searched even when the point
    // misses its own box.
    bool searchChildren = state.Has(NodeState::OverflowsBox);
    if (x >= state.absoluteX && x <= state.absoluteX + state.width && y >= state.absoluteY &&
        y <= state.absoluteY + state.height) {
        if (IsElement(*node)) {
            result = node.Cast<Element>();
        }
        // A point inside the box but outside the client area hits the element itself, and its
        // children are searched only if they overflow.
        searchChildren = searchChildren || InClientArea(*node, x, y);
    }
    if (!searchChildren) {
        return result;
    }
    for (ObjectLocalPtr<Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsElement(*child) && child->GetRenderState().Has(NodeState::InFlow)) {
            if (ObjectLocalPtr<Element> found = SearchTree(child, x, y)) {
                // The loop goes on after a hit, so a later sibling that also contains the point
                // replaces an earlier one.
                result = std::move(found);
            }
        }
    }
    return result;
}

// The front-most element under the point in a stacking context: its children of positive and zero z
// first, then its own tree, then its children of negative z.
ObjectLocalPtr<Element> SearchContext(const dom::NodeStackingContext& context, float x, float y)
{
    const ObjectLocalPtr<Node>& node = context.GetNode();
    if (!node) {
        return nullptr;
    }
    // With no child contexts, or with the point outside the client area of a node that clips its
    // content, only the node's own tree can be hit.
    const auto& children = context.GetChildren();
    if (children.empty() ||
        (node->GetRenderState().Has(NodeState::ClipsContent) && !InClientArea(*node, x, y))) {
        return SearchTree(node, x, y);
    }
    bool ownSearched = false;
    // Walking backwards relies on the children being sorted by ascending z. With z values -1, 0
    // and 2 the search visits 2, 0, the node's own tree and then -1.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!ownSearched && (*child)->GetZ() < 0) {
            ownSearched = true;
            if (ObjectLocalPtr<Element> found = SearchTree(node, x, y)) {
                return found;
            }
        }
        if (ObjectLocalPtr<Element> found = SearchContext(**child, x, y)) {
            return found;
        }
    }
    // Without a child of negative z the loop never reached the node's own tree, so it is searched
    // here. Otherwise it has already been searched without success.
    return ownSearched ? nullptr : SearchTree(node, x, y);
}

}  // namespace

// What is carried from one input call to the next. The window is held weakly, so the processor
// does not keep it alive. A lastClickTime of 0 means that no click is waiting for a second one.
struct EventProcessor::Impl {
    std::weak_ptr<Window> window;
    ObjectLocalPtr<dom::Document> document;
    ObjectLocalPtr<MouseEvent> lastMove;
    ObjectLocalPtr<MouseEvent> lastDown;
    ObjectLocalPtr<MouseEvent> lastUp;
    float width = 0;
    float height = 0;
    float scale = 1;
    long long lastClickTime = 0;
    std::function<long long()> clock;

    long long Now() const { return clock ? clock() : Utility::GetCurrentTimestamp(); }
    // Rounds to whole page pixels: 151 at a scale of 1.5 is 100.67 and becomes 101. The scale must
    // not be zero.
    float Page(float device) const { return std::round(device / scale); }
};

EventProcessor::EventProcessor()
    : impl_(new Impl)
{
}

EventProcessor::~EventProcessor() = default;

void EventProcessor::SetWindow(const std::shared_ptr<Window>& window)
{
    impl_->window = window;
}

void EventProcessor::SetDocument(ObjectLocalPtr<dom::Document> document)
{
    impl_->document = std::move(document);
}

ObjectLocalPtr<dom::Document> EventProcessor::GetDocument() const
{
    return impl_->document;
}

void EventProcessor::SetSize(float width, float height, float scale)
{
    impl_->width = width;
    impl_->height = height;
    impl_->scale = scale;
}

float EventProcessor::GetScale() const
{
    return impl_->scale;
}

void EventProcessor::SetClock(std::function<long long()> clock)
{
    impl_->clock = std::move(clock);
}

// Serves plain mouse events and wheel events. The movement is copied from the last stored move, so
// a press or a wheel turn reports that one; OnMouseMove and ChangeHover overwrite it with their
// own.
template <typename Kind>
ObjectLocalPtr<Kind> EventProcessor::MakeMouseEvent(EventType type, bool bubbles, bool cancelable, float x,
                                                    float y) const
{
    ObjectLocalPtr<Kind> event(new Kind(type, bubbles, cancelable));
    event->SetTimestamp(impl_->Now());
    event->SetPage(x, y);
    if (impl_->lastMove) {
        event->SetMovement(impl_->lastMove->GetMovementX(), impl_->lastMove->GetMovementY());
    }
    return event;
}

void EventProcessor::DispatchAt(const ObjectLocalPtr<dom::Event>& event, const ObjectLocalPtr<Node>& target)
{
    event->SetTarget(target);
    Dispatch(event);
}

void EventProcessor::OnMouseMove(float x, float y)
{
    const ObjectLocalPtr<dom::Document> document = impl_->document;
    if (!document) {
        return;
    }
    const float pageX = impl_->Page(x);
    const float pageY = impl_->Page(y);
    const ObjectLocalPtr<MouseEvent> move = MakeMouseEvent<MouseEvent>(EventType::MouseMove, true, true, pageX, pageY);
    // Movement is the distance from the last move that hit an element, in page pixels: from 100 to
    // 130 gives 30. The first move has none to compare with and reports 0.
    move->SetMovement(impl_->lastMove ? pageX - impl_->lastMove->GetPageX() : 0,
                      impl_->lastMove ? pageY - impl_->lastMove->GetPageY() : 0);
    const ObjectLocalPtr<Node> found = HitTest(pageX, pageY);
    const ObjectLocalPtr<Element> hit = found && IsElement(*found) ? found.Cast<Element>() : nullptr;
    if (hit) {
        DispatchAt(move, hit);
        // Stored before the check for a prevented default, because OnMouseUp reads that flag from
        // it. A listener that prevents the move, as during a drag, thereby freezes hover and
        // tooltip until the release.
        impl_->lastMove = move;
        if (move->IsDefaultPrevented()) {
            return;
        }
    }

    const ObjectLocalPtr<Element> before = document->GetHoveredElement();
    if (hit != before) {
        // The events go out before the document learns of the new element, so their listeners
        // still see the former one as hovered.
        ChangeHover(before, hit, move);
        document->SetHoveredElement(hit);
        UpdateTooltip(hit, pageX, pageY);
    }
    if (const ObjectLocalPtr<dom::Text> tooltip = document->GetTooltip()) {
        dom::NodeRenderState& state = tooltip->GetRenderState();
        // The area painted last is invalidated before the position changes, so the tooltip does
        // not stay visible at its old place.
        document->InvalidateRect(state.paintedRect);
        state.absoluteX = pageX;
        state.absoluteY = pageY;
        document->GetRenderState().Set(NodeState::TooltipChanged);
    }
}

// Tells the old and the new element, and those ancestors the two do not share, about the change.
// Going from b to its sibling c inside a sends MouseOut and MouseLeave to b, then MouseOver and
// MouseEnter to c; a is in both chains and gets neither a leave nor an enter of its own. Either
// element may be null, which drops its half.
void EventProcessor::ChangeHover(const ObjectLocalPtr<Element>& before, const ObjectLocalPtr<Element>& hit,
                                 const ObjectLocalPtr<MouseEvent>& cause)
{
    const std::vector<ObjectLocalPtr<Node>> left = Chain(before);
    const std::vector<ObjectLocalPtr<Node>> entered = Chain(hit);
    const auto send = [&](EventType type, bool bubbles, const ObjectLocalPtr<Node>& target,
                          const ObjectLocalPtr<Element>& related) {
        // One flag serves as both bubbles and cancelable: out and over are both, leave and enter
        // are neither.
        const ObjectLocalPtr<MouseEvent> event =
            MakeMouseEvent<MouseEvent>(type, bubbles, bubbles, cause->GetPageX(), cause->GetPageY());
        event->SetMovement(cause->GetMovementX(), cause->GetMovementY());
        event->SetRelatedTarget(related);
        DispatchAt(event, target);
    };
    const auto outside = [](const std::vector<ObjectLocalPtr<Node>>& chain) {
        std::set<const Node*> members;
        for (const ObjectLocalPtr<Node>& node : chain) {
            members.insert(node.Get());
        }
        return members;
    };
    if (before) {
        send(EventType::MouseOut, true, before, hit);
        const std::set<const Node*> stays = outside(entered);
        for (const ObjectLocalPtr<Node>& node : left) {
            if (!stays.contains(node.Get())) {
                send(EventType::MouseLeave, false, node, hit);
            }
        }
    }
    if (hit) {
        send(EventType::MouseOver, true, hit, before);
        const std::set<const Node*> stays = outside(left);
        for (const ObjectLocalPtr<Node>& node : entered) {
            if (!stays.contains(node.Get())) {
                send(EventType::MouseEnter, false, node, before);
            }
        }
    }
}

void EventProcessor::UpdateTooltip(const ObjectLocalPtr<Element>& hit, float pageX, float pageY)
{
    dom::Document& document = *impl_->document;
    if (!hit) {
        document.HideTooltip();
        return;
    }
    // A title attribute settles the matter even when it is empty: an empty one hides the tooltip,
    // and shortened text is not considered.
    if (hit->HasAttribute(L"title")) {
        const std::wstring title = hit->GetAttribute(L"title");
        if (title.empty()) {
            document.HideTooltip();
        } else {
            document.ShowTooltip(pageX, pageY, title);
        }
        return;
    }
    const ObjectLocalPtr<Node> first = hit->GetFirstChild();
    // Text cut off with an ellipsis is shown in full, provided it is the first child of the
    // element.
    if (first && first->GetNodeType() == dom::NodeType::Text && first->GetRenderState().Has(NodeState::TextEllipsis)) {
        document.ShowTooltip(pageX, pageY, first.Cast<dom::Text>()->GetData());
    } else {
        document.HideTooltip();
    }
}

// Finds the element that a press, release, wheel turn or context menu acts on. It takes the
// coordinates before scaling, since OnMouseMove applies the scale itself.
ObjectLocalPtr<Element> EventProcessor::PressTarget(float x, float y)
{
    const ObjectLocalPtr<Element> hovered = impl_->document->GetHoveredElement();
    if (!hovered || hovered->GetRootNode() == impl_->document) {
        return hovered;
    }
    // Page code took it out, such as a menu that closed under the pointer: a press there must not act
    // on it again.
    OnMouseMove(x, y);
    // The move runs listeners, which may have unloaded the page, so the document is read again.
    return impl_->document ? impl_->document->GetHoveredElement() : nullptr;
}

void EventProcessor::OnMouseDown(float x, float y)
{
    if (!impl_->document) {
        return;
    }
    const ObjectLocalPtr<Element> hovered = PressTarget(x, y);
    if (!hovered) {
        return;
    }
    const ObjectLocalPtr<MouseEvent> down =
        MakeMouseEvent<MouseEvent>(EventType::MouseDown, true, true, impl_->Page(x), impl_->Page(y));
    DispatchAt(down, hovered);
    // A listener may have unloaded the page.
    if (const ObjectLocalPtr<dom::Document> document = impl_->document) {
        // Focus goes to the nearest element, from the pressed one upwards, that has a tab index
        // other than -1. If there is none, the active element stays as it was.
        for (ObjectLocalPtr<Node> node = hovered; node; node = node->GetParentNode()) {
            if (!IsElement(*node)) {
                continue;
            }
            const ObjectLocalPtr<Element> element = node.Cast<Element>();
            if (element->HasTabIndex() && element->GetTabIndex() != kOutOfTabOrder) {
                document->SetActiveElement(element);
                break;
            }
        }
    }
    impl_->lastDown = down;
}

void EventProcessor::OnMouseUp(float x, float y)
{
    if (!impl_->document) {
        return;
    }
    const ObjectLocalPtr<Element> hovered = PressTarget(x, y);
    if (!hovered) {
        return;
    }
    const float pageX = impl_->Page(x);
    const float pageY = impl_->Page(y);
    const ObjectLocalPtr<MouseEvent> up = MakeMouseEvent<MouseEvent>(EventType::MouseUp, true, true, pageX, pageY);
    DispatchAt(up, hovered);

    const ObjectLocalPtr<MouseEvent>& down = impl_->lastDown;
    // A click needs press and release on the same element less than 1000 ms apart: 999 ms counts,
    // 1000 ms does not.
    if (down && down->GetTarget() == hovered && up->GetTimestamp() - down->GetTimestamp() < kClickMilliseconds) {
        const ObjectLocalPtr<MouseEvent> click = MakeMouseEvent<MouseEvent>(EventType::Click, true, true, pageX, pageY);
        DispatchAt(click, hovered);
        // This is still the release before the current one, because lastUp is replaced only after
        // this check.
        const ObjectLocalPtr<MouseEvent>& previous = impl_->lastUp;
        if (previous && std::fabs(pageX - previous->GetPageX()) < kDoubleClickDistance &&
            std::fabs(pageY - previous->GetPageY()) < kDoubleClickDistance &&
            click->GetTimestamp() - impl_->lastClickTime < kClickMilliseconds) {
            // Clearing the time keeps a third quick click from making a second double click. With
            // clicks at 5000, 5300 and 5600 ms, the one at 5300 completes the pair; the one at
            // 5600 is then measured against 0, is too far away and starts a new pair.
            impl_->lastClickTime = 0;
            DispatchAt(MakeMouseEvent<MouseEvent>(EventType::DblClick, true, true, pageX, pageY), hovered);
        } else {
            impl_->lastClickTime = click->GetTimestamp();
        }
    }
    impl_->lastUp = up;

    // A drag that held the hover still catches up with where the button was released.
    if (impl_->lastMove && impl_->lastMove->IsDefaultPrevented()) {
        OnMouseMove(x, y);
    }
}

void EventProcessor::OnContextMenu(float x, float y)
{
    if (!impl_->document) {
        return;
    }
    if (const ObjectLocalPtr<Element> hovered = PressTarget(x, y)) {
        DispatchAt(MakeMouseEvent<MouseEvent>(EventType::ContextMenu, true, true, impl_->Page(x), impl_->Page(y)),
                   hovered);
    }
}

void EventProcessor::OnWheel(float x, float y, float deltaX, float deltaY)
{
    const ObjectLocalPtr<dom::Document> document = impl_->document;
    if (!document) {
        return;
    }
    if (const ObjectLocalPtr<Element> hovered = PressTarget(x, y)) {
        const ObjectLocalPtr<dom::WheelEvent> wheel =
            MakeMouseEvent<dom::WheelEvent>(EventType::Wheel, true, true, impl_->Page(x), impl_->Page(y));
        wheel->SetDelta(deltaX, deltaY);
        DispatchAt(wheel, hovered);
    }
    // Runs whether or not an element took the wheel. The local reference still holds the document
    // if a listener has unloaded the page.
    document->HideTooltip();
}

void EventProcessor::OnKeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                               const std::wstring& code, const std::wstring& key, bool leftCtrl)
{
    DispatchKey(EventType::KeyDown, shift, ctrl, alt, meta, repeat, isComposing, code, key, leftCtrl);
}

void EventProcessor::OnKeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                             const std::wstring& code, const std::wstring& key, bool leftCtrl)
{
    DispatchKey(EventType::KeyUp, shift, ctrl, alt, meta, repeat, isComposing, code, key, leftCtrl);
}

void EventProcessor::DispatchKey(EventType type, bool shift, bool ctrl, bool alt, bool meta, bool repeat,
                                 bool isComposing, const std::wstring& code, const std::wstring& key, bool leftCtrl)
{
    if (!impl_->document) {
        return;
    }
    ObjectLocalPtr<dom::KeyboardEvent> event(new dom::KeyboardEvent(type, true, true));
    event->SetTimestamp(impl_->Now());
    event->SetShiftKey(shift);
    event->SetCtrlKey(ctrl);
    event->SetLeftCtrlKey(leftCtrl);
    event->SetAltKey(alt);
    event->SetMetaKey(meta);
    event->SetRepeat(repeat);
    event->SetIsComposing(isComposing);
    event->SetCode(code);
    event->SetKey(key);
    DispatchAt(event, KeyTarget());
}

void EventProcessor::OnInput(const std::wstring& text)
{
    if (!impl_->document) {
        return;
    }
    // Unlike the key events, input is not cancelable.
    ObjectLocalPtr<dom::InputEvent> event(new dom::InputEvent(EventType::Input, true, false));
    event->SetTimestamp(impl_->Now());
    event->SetData(text);
    DispatchAt(event, KeyTarget());
}

// The active element, or else the document, so keys and text have a target when nothing is
// focused. Callers must have checked that there is a document.
ObjectLocalPtr<Node> EventProcessor::KeyTarget() const
{
    if (ObjectLocalPtr<Element> active = impl_->document->GetActiveElement()) {
        return active;
    }
    return impl_->document;
}

void EventProcessor::OnResize()
{
    if (!impl_->document) {
        return;
    }
    // Layout is invalidated at once, even without a window. The resize event needs the window,
    // because it is posted there and its listeners run later, not inside this call.
    impl_->document->InvalidateLayout();
    const std::shared_ptr<Window> window = impl_->window.lock();
    if (window == nullptr) {
        return;
    }
    // The posted task holds the document weakly, so waiting in the queue does not keep a closed
    // page alive. The timestamp is that of the resize, not of the later dispatch.
    const ObjectLocalWeakPtr<dom::Document> weakDocument = impl_->document;
    const long long timestamp = impl_->Now();
    window->Post(L"#resize", [this, weakDocument, timestamp] {
        const ObjectLocalPtr<dom::Document> document = weakDocument.Lock();
        // A page that was replaced before the task ran gets no event, and neither does its
        // successor.
        if (document && document == impl_->document) {
            ObjectLocalPtr<dom::UiEvent> resize(new dom::UiEvent(EventType::Resize, false, false));
            resize->SetTimestamp(timestamp);
            DispatchAt(resize, document);
        }
    }, false);
}

// Expects page coordinates, already divided by the scale. A point that hits no element falls to
// the body, so the result is null only without a document or a body.
ObjectLocalPtr<Node> EventProcessor::HitTest(float x, float y) const
{
    const ObjectLocalPtr<dom::Document> document = impl_->document;
    if (!document) {
        return nullptr;
    }
    if (const ObjectLocalPtr<dom::NodeStackingContext> root = document->GetRootStackingContext()) {
        if (ObjectLocalPtr<Element> found = SearchContext(*root, x, y)) {
            return found;
        }
    }
    return document->GetBody();
}

void EventProcessor::Dispatch(ObjectLocalPtr<dom::Event> event)
{
    // Once a listener has unloaded the page, the remaining events of a sequence are dropped here,
    // such as the click that would follow a release.
    if (impl_->document) {
        dom::PropagateEvent(std::move(event));
    }
}

}  // namespace norvane::tessel
