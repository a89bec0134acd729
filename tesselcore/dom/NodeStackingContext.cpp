/*
 * Keeps the painting order as a tree of contexts: Create links a new one below this context and
 * into its node's render state, and Detach cuts one off from its parent and children.
 */
#include "tesselcore/dom/NodeStackingContext.h"

#include "tesselcore/dom/Node.h"

#include <algorithm>

namespace norvane::tessel::dom {

NodeStackingContext::NodeStackingContext(float z, const ObjectLocalPtr<Node>& node)
    : z_(z), node_(node)
{
}

NodeStackingContext::~NodeStackingContext()
{
    parent_.Reset();
    children_.clear();
    node_.Reset();
}

ObjectLocalPtr<NodeStackingContext> NodeStackingContext::Create(float z, const ObjectLocalPtr<Node>& node)
{
    ObjectLocalPtr<NodeStackingContext> context(new NodeStackingContext(z, node));
    context->parent_ = GetObjectLocalPtr().Cast<NodeStackingContext>();
    // Only a strictly greater z stops the search: with children at 0, 1 and 2, a new 1 goes in
    // before the 2, behind the older 1; with none greater it goes last.
    const auto above = std::find_if(children_.begin(), children_.end(),
                                    [z](const ObjectLocalPtr<NodeStackingContext>& child) { return child->z_ > z; });
    children_.insert(above, context);
    node->GetRenderState().stackingContext = context;
    return context;
}

void NodeStackingContext::Detach()
{
    // The parent's list may hold the last handle of this context.
    const ObjectLocalPtr<NodeStackingContext> self = GetObjectLocalPtr().Cast<NodeStackingContext>();
    if (const ObjectLocalPtr<NodeStackingContext> parent = parent_.Lock()) {
        parent->children_.remove_if([this](const ObjectLocalPtr<NodeStackingContext>& child) { return child.Get() == this; });
    }
    parent_.Reset();
    children_.clear();
}

}  // namespace norvane::tessel::dom
