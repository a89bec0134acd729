/*
 * Moves the keyboard focus of a page and raises the events that go with it. FocusNeighbour() picks
 * the subtree that Tab may travel in, lets a TabSearch walk it once, and passes the result to
 * SetActiveElement(). The tab order is by tab index, lowest first, with document order deciding
 * between equal indexes. The search never sorts: it keeps the best element seen so far for each
 * end of the order and for the neighbour.
 */
#include "tesselcore/dom/DocumentImpl.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/FocusEvent.h"
#include "tesselcore/dom/HtmlBodyElement.h"

namespace norvane::tessel::dom {

namespace {

// Has two roles: the element and its subtree are left out of an outer scope's tab order, and the
// same value marks the element as a scope of its own.
constexpr std::int32_t kOutOfTabOrder = -1;
constexpr std::int32_t kDisplayNone = 0;
constexpr std::int32_t kVisibilityHidden = 1;

bool IsElementWithTabIndex(const ObjectLocalPtr<Node>& node, std::int32_t index)
{
    // The node type is tested first because the cast is valid only for elements.
    return node->GetNodeType() == NodeType::Element && static_cast<const Element*>(node.Get())->GetTabIndex() == index;
}

// One pass over the tab order of a scope: its first and last element, and the active element's
// neighbour in the direction of travel.
class TabSearch {
public:
    TabSearch(const ObjectLocalPtr<Element>& active, bool forward)
        : active_(active), forward_(forward)
    {
    }

    void Visit(const ObjectLocalPtr<Node>& node)
    {
        // An undisplayed element takes its whole subtree out of the tab order.
        if (node->GetNodeType() != NodeType::Element || node->GetRenderState().Style().display == kDisplayNone) {
            return;
        }
        const ObjectLocalPtr<Element> element = node.Cast<Element>();
        if (element->HasTabIndex() && element->GetTabIndex() != kOutOfTabOrder) {
            Consider(element);
        }
        for (ObjectLocalPtr<Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
            // The -1 test is made on children and not on the visited node itself, so a scope that
            // carries -1 can still be walked while scopes nested in it are skipped.
            if (child->GetNodeType() == NodeType::Element && !IsElementWithTabIndex(child, kOutOfTabOrder)) {
                Visit(child);
            }
        }
    }

    ObjectLocalPtr<Element> Target() const
    {
        // The end in the direction of travel is where the order wraps. With no active element or
        // no candidate, travel also starts from the opposite end. The result is empty when the
        // scope has no tab stop.
        const ObjectLocalPtr<Element>& end = forward_ ? last_ : first_;
        if (active_ && active_ != end && candidate_) {
            return candidate_;
        }
        return forward_ ? first_ : last_;
    }

private:
    void Consider(const ObjectLocalPtr<Element>& element)
    {
        const std::int32_t t = element->GetTabIndex();
        // Strict here and "or equal" below: among equal indexes the first end keeps the earliest
        // element and the last end the latest. Both are updated before the active element is
        // sorted out, since it may be an end itself.
        if (!first_ || t < first_->GetTabIndex()) {
            first_ = element;
        }
        if (!last_ || t >= last_->GetTabIndex()) {
            last_ = element;
        }
        if (!active_) {
            return;
        }
        if (element == active_) {
            passed_ = true;
            return;
        }
        const std::int32_t a = active_->GetTabIndex();
        // Equal indexes count only on the proper side of the active element: after it going
        // forward, before it going back. Take A(0), B(2), C(1), D(0) in document order. Forward
        // from D, B is taken and then replaced by C, whose index is lower. Backward from C, A is
        // taken and then replaced by D, which has the same index but comes later.
        const bool taken = forward_ ? (passed_ ? t >= a : t > a) && (!candidate_ || t < candidate_->GetTabIndex())
                                    : (passed_ ? t < a : t <= a) && (!candidate_ || t >= candidate_->GetTabIndex());
        if (taken) {
            candidate_ = element;
        }
    }

    ObjectLocalPtr<Element> active_;
    bool forward_;
    ObjectLocalPtr<Element> first_;
    ObjectLocalPtr<Element> last_;
    ObjectLocalPtr<Element> candidate_;
    bool passed_ = false;
};

}  // namespace

void Document::SetActiveElement(ObjectLocalPtr<Element> element)
{
    const ObjectLocalPtr<Element> old = impl_->activeElement;
    if (element == old) {
        return;
    }
    const auto raise = [this](EventType type, bool bubbles, const ObjectLocalPtr<Element>& target,
                              const ObjectLocalPtr<Element>& related) {
        ObjectLocalPtr<FocusEvent> event(new FocusEvent(type, bubbles, false));
        event->SetTarget(target);
        event->SetRelatedTarget(related);
        // Without a document element no event is sent, but the active element still changes.
        if (impl_->documentElement) {
            PropagateEvent(event);
        }
    };
    if (old) {
        raise(EventType::FocusOut, true, old, element);
        raise(EventType::Blur, false, old, element);
    }
    // An element without a tab index still becomes active, only without FocusIn and Focus.
    if (element && element->HasTabIndex()) {
        raise(EventType::FocusIn, true, element, old);
        raise(EventType::Focus, false, element, old);
    }
    // Assigned after the events, so a handler that calls GetActiveElement() during any of them
    // still gets the old element.
    impl_->activeElement = std::move(element);
    GetRenderState().Set(NodeState::ActiveElementChanged);
}

void Document::DropActiveElement()
{
    // The element kept by SaveLastActiveElement() stays, and the render state is not flagged.
    impl_->activeElement.Reset();
}

void Document::FocusNextElement()
{
    FocusNeighbour(true);
}

void Document::FocusPreviousElement()
{
    FocusNeighbour(false);
}

void Document::FocusNeighbour(bool forward)
{
    const ObjectLocalPtr<Element> active = impl_->activeElement;
    ObjectLocalPtr<Node> scope;
    // Starts at the active element itself, so a focused scope element is its own scope.
    for (ObjectLocalPtr<Node> node = active; node && !scope; node = node->GetParentNode()) {
        if (IsElementWithTabIndex(node, kOutOfTabOrder)) {
            scope = node;
        }
    }
    // A scope hidden by itself or by any ancestor is dropped in favour of the body; outer scopes
    // are not tried.
    for (ObjectLocalPtr<Node> node = scope; node; node = node->GetParentNode()) {
        const NodeRenderState& state = node->GetRenderState();
        if (state.Style().display == kDisplayNone || state.Style().visibility == kVisibilityHidden) {
            scope.Reset();
            break;
        }
    }
    if (!scope) {
        scope = GetBody();
    }
    TabSearch search(active, forward);
    if (scope) {
        search.Visit(scope);
    }
    // With no body or no tab stop the target is empty, which clears the focus.
    SetActiveElement(search.Target());
}

}  // namespace norvane::tessel::dom
