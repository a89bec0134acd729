#include "tesselcore/dom/Node.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/NodeList.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/detail/LoggedError.h"

#include <vector>

namespace norvane::tessel::dom {

struct Node::Impl {
    ObjectLocalPtr<Node> firstChild;
    ObjectLocalPtr<Node> lastChild;
    ObjectLocalWeakPtr<Node> previousSibling;
    ObjectLocalPtr<Node> nextSibling;
    ObjectLocalWeakPtr<Node> parent;
    NodeRenderState renderState;
};

Node::Node()
    : impl_(new Impl)
{
}

namespace {

// The handles that destructors of nodes gave up, released one at a time by the outermost destructor
// of the thread, so that neither a long sibling chain nor a deep tree nests one release per node.
thread_local std::vector<ObjectLocalPtr<Node>>* pendingReleases = nullptr;

}  // namespace

Node::~Node()
{
    NodeRenderState& state = impl_->renderState;
    state.styleContext.Reset();
    state.stackingContext.Reset();
    state.fontFamily.clear();
    state.backgroundImage.Reset();
    state.boxShadow.Reset();
    impl_->parent.Reset();
    impl_->previousSibling.Reset();
    // Children leave the tree with their parent: a connected custom element among them hears it while it
    // is still whole, whether this link was its last or not. Deeper ones hear it from their own parents.
    for (ObjectLocalPtr<Node> child = impl_->firstChild; child; child = child->impl_->nextSibling) {
        if (child->GetNodeType() == NodeType::Element) {
            auto& element = static_cast<Element&>(*child);
            if (element.IsShadowRoot() && element.IsConnected()) {
                element.SetConnected(false);
            }
        }
    }
    impl_->lastChild.Reset();
    // A node that another handle still holds keeps its own links when this one lets go of it.
    std::vector<ObjectLocalPtr<Node>> releases;
    const bool outermost = pendingReleases == nullptr;
    if (outermost) {
        pendingReleases = &releases;
    }
    pendingReleases->push_back(std::move(impl_->nextSibling));
    pendingReleases->push_back(std::move(impl_->firstChild));
    if (!outermost) {
        return;
    }
    while (!releases.empty()) {
        ObjectLocalPtr<Node> node = std::move(releases.back());
        releases.pop_back();
        node.Reset();
    }
    pendingReleases = nullptr;
}

void Node::Draw(ObjectLocalPtr<RenderingContext>&)
{
}

ObjectLocalPtr<Node> Node::GetFirstChild() const
{
    return impl_->firstChild;
}

ObjectLocalPtr<Node> Node::GetLastChild() const
{
    return impl_->lastChild;
}

ObjectLocalPtr<Node> Node::GetNextSibling() const
{
    return impl_->nextSibling;
}

ObjectLocalPtr<Node> Node::GetPreviousSibling() const
{
    return impl_->previousSibling.Lock();
}

ObjectLocalPtr<Node> Node::GetParentNode() const
{
    return impl_->parent.Lock();
}

ObjectLocalPtr<Node> Node::GetRootNode() const
{
    ObjectLocalPtr<Node> root = GetNodeLocalPtr();
    if (!root) {
        return root;
    }
    for (ObjectLocalPtr<Node> parent = root->GetParentNode(); parent; parent = parent->GetParentNode()) {
        root = parent;
    }
    return root;
}

ObjectLocalPtr<NodeList> Node::GetChildNodes() const
{
    return ObjectLocalPtr<NodeList>(new NodeList(impl_->firstChild, impl_->lastChild));
}

bool Node::HasChildNodes() const
{
    return static_cast<bool>(impl_->firstChild);
}

bool Node::Contains(const ObjectLocalPtr<Node>& other) const
{
    if (!other) {
        return false;
    }
    for (ObjectLocalPtr<Node> parent = other->GetParentNode(); parent; parent = parent->GetParentNode()) {
        if (parent.Get() == this) {
            return true;
        }
    }
    return false;
}

bool Node::IsSameNode(const ObjectLocalPtr<Node>& other) const
{
    return other.Get() == this;
}

void Node::Unlink()
{
    const ObjectLocalPtr<Node> previous = impl_->previousSibling.Lock();
    const ObjectLocalPtr<Node> parent = impl_->parent.Lock();
    if (previous) {
        previous->impl_->nextSibling = impl_->nextSibling;
    } else if (parent) {
        parent->impl_->firstChild = impl_->nextSibling;
    }
    if (impl_->nextSibling) {
        impl_->nextSibling->impl_->previousSibling = impl_->previousSibling;
    } else if (parent) {
        parent->impl_->lastChild = previous;
    }
}

void Node::LinkLast(const ObjectLocalPtr<Node>& child)
{
    if (impl_->lastChild) {
        impl_->lastChild->impl_->nextSibling = child;
        child->impl_->previousSibling = impl_->lastChild;
        impl_->lastChild = child;
    } else {
        impl_->firstChild = child;
        impl_->lastChild = child;
        child->impl_->previousSibling.Reset();
    }
    child->impl_->nextSibling.Reset();
}

void Node::CheckNotAncestor(const Node& child, const char* function, int line, const wchar_t* operation) const
{
    bool cycle = &child == this;
    // Only a node with children can be an ancestor: a new one needs no walk up the tree.
    if (child.impl_->firstChild) {
        for (ObjectLocalPtr<Node> parent = GetParentNode(); parent && !cycle; parent = parent->GetParentNode()) {
            cycle = parent.Get() == &child;
        }
    }
    if (cycle) {
        detail::ThrowLogged(function, line,
                            std::wstring(L"TypeError: Failed to execute '") + operation +
                                L"' on 'Node': The new child element contains the parent.");
    }
}

ObjectLocalPtr<Node> Node::AppendChild(ObjectLocalPtr<Node> child)
{
    if (!child) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"TypeError: Failed to execute 'AppendChild' on 'Node': The node to be appended is null.");
    }
    CheckNotAncestor(*child, __PRETTY_FUNCTION__, __LINE__, L"AppendChild");
    child->Unlink();
    child->impl_->parent = GetNodeLocalPtr();
    LinkLast(child);
    child->InvalidateLayout();
    return child;
}

ObjectLocalPtr<Node> Node::InsertBefore(ObjectLocalPtr<Node> node, ObjectLocalPtr<Node> reference)
{
    if (!node) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"TypeError: Failed to execute 'InsertBefore' on 'Node': The node to be inserted is null.");
    }
    if (reference && reference->GetParentNode().Get() != this) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"NotFoundError: Failed to execute 'InsertBefore' on 'Node': The reference node is not a "
                            L"child of this node.");
    }
    if (node == reference) {
        return node;
    }
    CheckNotAncestor(*node, __PRETTY_FUNCTION__, __LINE__, L"InsertBefore");
    node->Unlink();
    node->impl_->parent = GetNodeLocalPtr();
    if (!reference) {
        LinkLast(node);
    } else if (const ObjectLocalPtr<Node> previous = reference->impl_->previousSibling.Lock()) {
        node->impl_->previousSibling = previous;
        node->impl_->nextSibling = reference;
        previous->impl_->nextSibling = node;
        reference->impl_->previousSibling = node;
    } else {
        node->impl_->previousSibling.Reset();
        node->impl_->nextSibling = reference;
        reference->impl_->previousSibling = node;
        impl_->firstChild = node;
    }
    node->InvalidateLayout();
    return node;
}

ObjectLocalPtr<Node> Node::RemoveChild(ObjectLocalPtr<Node> child)
{
    if (!child) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"TypeError: Failed to execute 'RemoveChild' on 'Node': The node to be removed is null.");
    }
    if (child->GetParentNode().Get() != this) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"NotFoundError: Failed to execute 'RemoveChild' on 'Node': The node to be removed is not "
                            L"a child of this node.");
    }
    child->Unlink();
    child->impl_->previousSibling.Reset();
    child->impl_->nextSibling.Reset();
    child->impl_->parent.Reset();
    int count = 0;
    DetachSubtree(child, count);
    InvalidateChildLayout();
    return child;
}

ObjectLocalPtr<Node> Node::ReplaceChild(ObjectLocalPtr<Node> newChild, ObjectLocalPtr<Node> oldChild)
{
    if (!newChild) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"TypeError: Failed to execute 'ReplaceChild' on 'Node': The new node is null.");
    }
    if (!oldChild) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"TypeError: Failed to execute 'ReplaceChild' on 'Node': The old node is null.");
    }
    if (oldChild->GetParentNode().Get() != this) {
        detail::ThrowLogged(__PRETTY_FUNCTION__, __LINE__,
                            L"NotFoundError: Failed to execute 'ReplaceChild' on 'Node': The old node is not a child "
                            L"of this node.");
    }
    if (newChild == oldChild) {
        return oldChild;
    }
    CheckNotAncestor(*newChild, __PRETTY_FUNCTION__, __LINE__, L"ReplaceChild");
    newChild->Unlink();
    const ObjectLocalPtr<Node> previous = oldChild->impl_->previousSibling.Lock();
    const ObjectLocalPtr<Node> next = oldChild->impl_->nextSibling;
    newChild->impl_->parent = GetNodeLocalPtr();
    newChild->impl_->previousSibling = previous;
    newChild->impl_->nextSibling = next;
    if (previous) {
        previous->impl_->nextSibling = newChild;
    } else {
        impl_->firstChild = newChild;
    }
    if (next) {
        next->impl_->previousSibling = newChild;
    } else {
        impl_->lastChild = newChild;
    }
    oldChild->impl_->parent.Reset();
    oldChild->impl_->nextSibling.Reset();
    oldChild->impl_->previousSibling.Reset();
    int count = 0;
    DetachSubtree(oldChild, count);
    newChild->InvalidateLayout();
    return oldChild;
}

void Node::RemoveAllChildren()
{
    ObjectLocalPtr<Node> child = impl_->firstChild;
    while (child) {
        ObjectLocalPtr<Node> next = child->impl_->nextSibling;
        child->impl_->parent.Reset();
        child->impl_->nextSibling.Reset();
        child->impl_->previousSibling.Reset();
        int count = 0;
        DetachSubtree(child, count);
        InvalidateRect(child->impl_->renderState.paintedRect);
        child = std::move(next);
    }
    impl_->firstChild.Reset();
    impl_->lastChild.Reset();
    InvalidateChildLayout();
}

template <std::uint64_t Self, std::uint64_t Descendant>
void Node::Mark()
{
    impl_->renderState.Set(Self);
    for (ObjectLocalPtr<Node> parent = GetParentNode(); parent; parent = parent->GetParentNode()) {
        NodeRenderState& state = parent->impl_->renderState;
        if (state.Has(Descendant)) {
            return;
        }
        state.Set(Descendant);
    }
}

void Node::InvalidateStyle()
{
    Mark<NodeState::StyleDirty, NodeState::ChildStyleDirty>();
}

void Node::InvalidateLayout()
{
    Mark<NodeState::LayoutDirty, NodeState::ChildLayoutDirty>();
}

void Node::InvalidateChildLayout()
{
    Mark<NodeState::ChildLayoutDirty, NodeState::ChildLayoutDirty>();
}

void Node::InvalidatePosition()
{
    Mark<NodeState::PositionDirty, NodeState::ChildPositionDirty>();
}

void Node::InvalidateStyleSheet()
{
    impl_->renderState.Set(NodeState::StyleSheetDirty);
    if (Document* document = FindDocument()) {
        document->GetRenderState().Set(NodeState::StyleSheetDirty);
    }
}

void Node::InvalidateRect(const Rect& rect)
{
    if (rect.IsEmpty()) {
        return;
    }
    if (Document* document = FindDocument()) {
        document->AddDirtyRect(rect);
    }
}

void Node::DetachSubtree(const ObjectLocalPtr<Node>& subtree, int& count)
{
    NodeRenderState& state = subtree->impl_->renderState;
    InvalidateRect(state.paintedRect);
    if (const ObjectLocalPtr<NodeStackingContext> context = state.stackingContext.Lock()) {
        context->Detach();
        state.stackingContext.Reset();
        ++count;
    }
    if (state.Has(NodeState::Focused)) {
        if (Document* document = FindDocument()) {
            // The focus listeners may change the tree: the document stays held while they run.
            const ObjectLocalPtr<Node> held = document->GetNodeLocalPtr();
            document->SetActiveElement(ObjectLocalPtr<Element>());
        }
        state.Clear(NodeState::Focused | NodeState::CaretShown);
    }
    if (subtree->GetNodeType() == NodeType::Element) {
        auto* element = static_cast<Element*>(subtree.Get());
        if (element->IsShadowRoot()) {
            element->SetConnected(false);
        }
    }
    for (ObjectLocalPtr<Node> child = subtree->impl_->firstChild; child; child = child->impl_->nextSibling) {
        DetachSubtree(child, count);
    }
}

void Node::RemoveEventListenersRecursive(const ObjectLocalPtr<Node>& node)
{
    node->ClearEventListeners();
    for (ObjectLocalPtr<Node> child = node->impl_->firstChild; child; child = child->impl_->nextSibling) {
        RemoveEventListenersRecursive(child);
    }
}

NodeRenderState& Node::GetRenderState()
{
    return impl_->renderState;
}

const NodeRenderState& Node::GetRenderState() const
{
    return impl_->renderState;
}

ObjectLocalPtr<Node> Node::GetNodeLocalPtr() const
{
    return GetObjectLocalPtr().Cast<Node>();
}

Document* Node::FindDocument() const
{
    const Node* root = this;
    for (ObjectLocalPtr<Node> parent = GetParentNode(); parent; parent = parent->GetParentNode()) {
        // Alive after the handle goes: a node reached through a weak link is held by someone else.
        root = parent.Get();
    }
    if (root->GetNodeName() != L"#document") {
        return nullptr;
    }
    return static_cast<Document*>(const_cast<Node*>(root));
}

void PropagateEvent(ObjectLocalPtr<Event> event)
{
    const ObjectLocalPtr<EventTarget> target = event->GetTarget();
    struct CurrentTargetReset {
        Event& event;
        const ObjectLocalPtr<EventTarget>& target;
        ~CurrentTargetReset() { event.SetCurrentTarget(target); }
    } reset{*event, target};
    if (!target) {
        return;
    }

    const auto deliver = [&](const ObjectLocalPtr<EventTarget>& node) {
        event->SetCurrentTarget(node);
        node->DispatchEvent(event);
    };
    if (!event->GetBubbles()) {
        event->SetEventPhase(EventPhase::AtTarget);
        deliver(target);
        return;
    }

    // The path is fixed before anything is delivered: nodes that listeners move still receive the event.
    std::vector<ObjectLocalPtr<EventTarget>> path;
    if (const auto* node = dynamic_cast<const Node*>(target.Get())) {
        for (ObjectLocalPtr<Node> parent = node->GetParentNode(); parent; parent = parent->GetParentNode()) {
            path.push_back(parent);
        }
    }
    if (!event->IsPropagationStopped()) {
        event->SetEventPhase(EventPhase::Capture);
        for (auto ancestor = path.rbegin(); ancestor != path.rend() && !event->IsPropagationStopped(); ++ancestor) {
            deliver(*ancestor);
        }
    }
    if (!event->IsPropagationStopped()) {
        event->SetEventPhase(EventPhase::AtTarget);
        deliver(target);
    }
    if (!event->IsPropagationStopped()) {
        event->SetEventPhase(EventPhase::Bubble);
        for (auto ancestor = path.begin(); ancestor != path.end() && !event->IsPropagationStopped(); ++ancestor) {
            deliver(*ancestor);
        }
    }
}

}  // namespace norvane::tessel::dom
