/*
 * Maintains the node tree, spreads dirty marks through it and routes events along it. Ownership
 * runs down and forward, from a parent to its first child and from a child to its next sibling;
 * the parent and previous links are weak, so they form no ownership cycles. Inserting methods
 * unlink the node from its old place, write the new links and then mark layout. Removed children
 * go through DetachSubtree, which needs the former parent to reach the document.
 */
#include "tesselcore/dom/Node.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/NodeList.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/detail/LoggedError.h"
#include "tesselcore/render/detail/LineState.h"

#include <vector>

namespace norvane::tessel::dom {

Node::Node() = default;

namespace {

// The handles that destructors of nodes gave up, released one at a time by the outermost destructor
// of the thread, so that neither a long sibling chain nor a deep tree nests one release per node.
thread_local std::vector<ObjectLocalPtr<Node>>* pendingReleases = nullptr;

// The child layout mark of a node whose child list changed: the siblings of the changed child move.
void InvalidateChildList(Node& node)
{
    // This flag stays on the node itself; the call after it is what tells the ancestors.
    node.GetRenderState().Set(NodeState::ChildListChanged);
    node.InvalidateChildLayout();
}

}  // namespace

// The order matters: children are told while the sibling chain is whole, and the owning links are
// handed over last.
Node::~Node()
{
    NodeRenderState& state = renderState_;
    state.styleContext.Reset();
    state.stackingContext.Reset();
    state.rare.reset();
    parent_.Reset();
    previousSibling_.Reset();
    // Children leave the tree with their parent: a connected custom element among them hears it while it
    // is still whole, whether this link was its last or not. Deeper ones hear it from their own parents.
    for (ObjectLocalPtr<Node> child = firstChild_; child; child = child->nextSibling_) {
        if (child->GetNodeType() == NodeType::Element) {
            auto& element = static_cast<Element&>(*child);
            if (element.IsShadowRoot() && element.IsConnected()) {
                element.SetConnected(false);
            }
        }
    }
    lastChild_.Reset();
    // A node that another handle still holds keeps its own links when this one lets go of it.
    std::vector<ObjectLocalPtr<Node>> releases;
    // The pointer is set just while an outermost destructor runs; a nested one adds its two
    // handles and returns. For siblings A, B, C held by nothing else, ~A queues B, the loop
    // releases B, ~B queues C and returns, and the loop releases C: two destructors deep at most,
    // however long the chain.
    const bool outermost = pendingReleases == nullptr;
    if (outermost) {
        pendingReleases = &releases;
    }
    pendingReleases->push_back(std::move(nextSibling_));
    pendingReleases->push_back(std::move(firstChild_));
    if (!outermost) {
        return;
    }
    while (!releases.empty()) {
        // Taken off the vector before the release, because the destructor that the release may
        // start pushes onto the same vector.
        ObjectLocalPtr<Node> node = std::move(releases.back());
        releases.pop_back();
        node.Reset();
    }
    // The next destructor on this thread has to find null again, or it would push into a vector
    // that no longer exists.
    pendingReleases = nullptr;
}

void Node::Draw(ObjectLocalPtr<RenderingContext>&)
{
}

ObjectLocalPtr<Node> Node::GetPreviousSibling() const
{
    return previousSibling_.Lock();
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
    return ObjectLocalPtr<NodeList>(new NodeList(firstChild_, lastChild_));
}

bool Node::HasChildNodes() const
{
    return static_cast<bool>(firstChild_);
}

// Walks up from the other node, so the cost is its depth and not the size of this subtree. A node
// does not contain itself, as the walk starts at the parent.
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

// Joins the neighbours of this node but leaves its own parent and sibling links as they were, so a
// caller has to overwrite or reset all three afterwards. With A, B, C under P, unlinking B makes C
// follow A, and unlinking A makes B the first child of P. A node without parent or siblings just
// loses its marks.
void Node::Unlink()
{
    const ObjectLocalPtr<Node> previous = previousSibling_.Lock();
    const ObjectLocalPtr<Node> parent = parent_.Lock();
    if (parent) {
        parent->renderState_.ChildLeaving(*this);
    }
    // A parent gone with its list and line state leaves the marks behind.
    renderState_.Clear(NodeState::ListedInParent | NodeState::CountedInLine | NodeState::PlacedInLine);
    // This drops the handle by which the list owns the node; the handle of the caller keeps it
    // alive from here on.
    if (previous) {
        previous->nextSibling_ = nextSibling_;
    } else if (parent) {
        parent->firstChild_ = nextSibling_;
    }
    if (nextSibling_) {
        nextSibling_->previousSibling_ = previousSibling_;
    } else if (parent) {
        parent->lastChild_ = previous;
    }
    // The list the node leaves closes up, also when the node only moves on in it.
    if (parent) {
        InvalidateChildList(*parent);
    }
}

// Expects a child that is already unlinked, and leaves parent_ to the caller.
void Node::LinkLast(const ObjectLocalPtr<Node>& child)
{
    if (lastChild_) {
        // Both uses of the old last child come before lastChild_ is replaced.
        lastChild_->nextSibling_ = child;
        child->previousSibling_ = lastChild_;
        lastChild_ = child;
    } else {
        firstChild_ = child;
        lastChild_ = child;
        child->previousSibling_.Reset();
    }
    child->nextSibling_.Reset();
}

// Guards against a node being put inside itself, which would make a ring of owning links and an
// endless walk up to the root. Callers run it before Unlink, so a refused call leaves the tree as
// it was.
void Node::CheckNotAncestor(const Node& child, const char* function, int line, const wchar_t* operation) const
{
    bool cycle = &child == this;
    // Only a node with children can be an ancestor: a new one needs no walk up the tree.
    if (child.firstChild_) {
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
    // The child may already be in this list: appending A to A, B, C first leaves B, C and then
    // gives B, C, A.
    child->Unlink();
    child->parent_ = GetNodeLocalPtr();
    LinkLast(child);
    renderState_.Set(NodeState::ChildListChanged);
    // Needs parent_ in place, since the mark climbs from the child through its new parent.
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
    // Going on would make the node its own next sibling.
    if (node == reference) {
        return node;
    }
    CheckNotAncestor(*node, __PRETTY_FUNCTION__, __LINE__, L"InsertBefore");
    node->Unlink();
    node->parent_ = GetNodeLocalPtr();
    // The reference's previous link is read after Unlink, which may have changed it: moving B
    // before C in A, B, C first leaves A, C, so B lands between A and C again.
    if (!reference) {
        LinkLast(node);
    } else if (const ObjectLocalPtr<Node> previous = reference->previousSibling_.Lock()) {
        node->previousSibling_ = previous;
        node->nextSibling_ = reference;
        previous->nextSibling_ = node;
        reference->previousSibling_ = node;
    } else {
        node->previousSibling_.Reset();
        node->nextSibling_ = reference;
        reference->previousSibling_ = node;
        firstChild_ = node;
    }
    renderState_.Set(NodeState::ChildListChanged);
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
    child->previousSibling_.Reset();
    child->nextSibling_.Reset();
    child->parent_.Reset();
    int count = 0;
    // Called on this node because the child has lost its way up to the document.
    DetachSubtree(child, count);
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
    // Unlink comes before the neighbours are read, because the new child may be one of them.
    // Replacing B by C in A, B, C first leaves A, B, so the next sibling is null and C becomes the
    // last child after A.
    newChild->Unlink();
    const ObjectLocalPtr<Node> previous = oldChild->previousSibling_.Lock();
    const ObjectLocalPtr<Node> next = oldChild->nextSibling_;
    newChild->parent_ = GetNodeLocalPtr();
    newChild->previousSibling_ = previous;
    newChild->nextSibling_ = next;
    if (previous) {
        previous->nextSibling_ = newChild;
    } else {
        firstChild_ = newChild;
    }
    if (next) {
        next->previousSibling_ = newChild;
    } else {
        lastChild_ = newChild;
    }
    // The old child does not go through Unlink: its neighbours already point at the new child, and
    // Unlink would overwrite those links.
    renderState_.ChildLeaving(*oldChild);
    oldChild->parent_.Reset();
    oldChild->nextSibling_.Reset();
    oldChild->previousSibling_.Reset();
    int count = 0;
    DetachSubtree(oldChild, count);
    renderState_.Set(NodeState::ChildListChanged);
    newChild->InvalidateLayout();
    return oldChild;
}

void Node::RemoveAllChildren()
{
    renderState_.ChildrenLeaving();
    ObjectLocalPtr<Node> child = firstChild_;
    while (child) {
        // Taken before the links are cut: nextSibling_ owns the rest of the chain, which could be
        // freed once it is reset.
        ObjectLocalPtr<Node> next = child->nextSibling_;
        child->parent_.Reset();
        child->nextSibling_.Reset();
        child->previousSibling_.Reset();
        int count = 0;
        DetachSubtree(child, count);
        InvalidateRect(child->renderState_.paintedRect);
        child = std::move(next);
    }
    firstChild_.Reset();
    lastChild_.Reset();
    InvalidateChildList(*this);
}

// Puts Self on this node and Descendant on its ancestors, so that work starting at the root can
// find the way down. The climb ends early at an ancestor that can already find the child and
// already has Descendant, as an earlier climb went on from there. A child listed for another kind
// of mark does not end it: Descendant is still missing, so it is set and the climb continues.
template <std::uint64_t Self, std::uint64_t Descendant>
void Node::Mark()
{
    renderState_.Set(Self);
    Node* child = this;
    for (ObjectLocalPtr<Node> parent = GetParentNode(); parent; parent = parent->GetParentNode()) {
        NodeRenderState& state = parent->renderState_;
        // A parent whose own layout is redone measures and places every child.
        const bool found = child->renderState_.Has(NodeState::ListedInParent) ||
                           state.Has(NodeState::LayoutDirty | NodeState::ManyChildrenMarked);
        if (!found) {
            // Having Descendant already is not enough to stop here, or a newly marked child would
            // stay unlisted.
            state.ListMarkedChild(*child);
        } else if (state.Has(Descendant)) {
            return;
        }
        state.Set(Descendant);
        child = parent.Get();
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
    // One mark serves both roles: the node is treated like an ancestor of a changed node, without
    // LayoutDirty for itself.
    Mark<NodeState::ChildLayoutDirty, NodeState::ChildLayoutDirty>();
}

void Node::InvalidatePosition()
{
    Mark<NodeState::PositionDirty, NodeState::ChildPositionDirty>();
}

// Marks this node and the document directly; ancestors in between get nothing, and outside a
// document just the node is marked.
void Node::InvalidateStyleSheet()
{
    renderState_.Set(NodeState::StyleSheetDirty);
    if (Document* document = FindDocument()) {
        document->GetRenderState().Set(NodeState::StyleSheetDirty);
    }
}

tessel::Offset Node::GetPagePosition() const
{
    return tessel::detail::PagePosition(*this);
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

// Must be called on the former parent while that is still in its tree, since repainting and focus
// find the document from this node, not from the subtree. The recursion keeps the same node for
// that reason. Adds one to count for each stacking context it detaches.
void Node::DetachSubtree(const ObjectLocalPtr<Node>& subtree, int& count)
{
    NodeRenderState& state = subtree->renderState_;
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
        // Cleared also when no document was found, so a removed node does not carry the focus
        // along.
        state.Clear(NodeState::Focused | NodeState::CaretShown);
    }
    if (subtree->GetNodeType() == NodeType::Element) {
        auto* element = static_cast<Element*>(subtree.Get());
        if (element->IsShadowRoot()) {
            element->SetConnected(false);
        }
    }
    for (ObjectLocalPtr<Node> child = subtree->firstChild_; child; child = child->nextSibling_) {
        DetachSubtree(child, count);
    }
}

void Node::RemoveEventListenersRecursive(const ObjectLocalPtr<Node>& node)
{
    node->ClearEventListeners();
    for (ObjectLocalPtr<Node> child = node->firstChild_; child; child = child->nextSibling_) {
        RemoveEventListenersRecursive(child);
    }
}

ObjectLocalPtr<Node> Node::GetNodeLocalPtr() const
{
    return GetObjectLocalPtr().Cast<Node>();
}

// Returns null for a tree whose root is not a document. The cast relies on the name "#document"
// belonging to Document objects alone. The result is a raw pointer that holds nothing: a caller
// that runs listeners needs its own handle, as DetachSubtree takes.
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

// Delivers an event down to its target and back up. For a button in a panel in a document the
// order is document, panel, button, panel, document.
void PropagateEvent(ObjectLocalPtr<Event> event)
{
    const ObjectLocalPtr<EventTarget> target = event->GetTarget();
    // Runs on each way out, exceptions included, so the event ends with its target as current
    // target and not the last ancestor visited.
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
    // Without bubbling no ancestor hears the event, not even in the capture phase.
    if (!event->GetBubbles()) {
        event->SetEventPhase(EventPhase::AtTarget);
        deliver(target);
        return;
    }

    // The path is fixed before anything is delivered: nodes that listeners move still receive the event.
    std::vector<ObjectLocalPtr<EventTarget>> path;
    // A target that is no Node leaves the path empty and is the one receiver. The handles in the
    // path also keep ancestors alive if listeners remove them.
    if (const auto* node = dynamic_cast<const Node*>(target.Get())) {
        for (ObjectLocalPtr<Node> parent = node->GetParentNode(); parent; parent = parent->GetParentNode()) {
            path.push_back(parent);
        }
    }
    if (!event->IsPropagationStopped()) {
        event->SetEventPhase(EventPhase::Capture);
        // The path runs from the parent to the root, so capture reads it backwards and bubbling
        // forwards. The stop flag is tested before each delivery: the listener that sets it ends
        // the walk at its own node, and the later phases are skipped.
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
