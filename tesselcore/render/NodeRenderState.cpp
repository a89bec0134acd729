#include "tesselcore/render/NodeRenderState.h"

#include "tesselcore/dom/Node.h"
#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeBoxShadow.h"
#include "tesselcore/render/detail/LineState.h"

#include <algorithm>

namespace norvane::tessel::dom {

namespace {

// Beyond this many marked children the passes look at all of them: a child that leaves is searched
// for in the list.
constexpr std::size_t kMaxMarkedChildren = 512;

}  // namespace

ComputedStyle& NodeRenderState::MutableStyle()
{
    if (style.use_count() != 1) {
        style = std::make_shared<ComputedStyle>(*style);
    }
    // The record is this node's alone: no other node sees the write.
    return const_cast<ComputedStyle&>(*style);
}

const NodeRareState& NodeRenderState::Rare() const
{
    // Never destroyed: nodes held past the end of the program still read it.
    static const NodeRareState* const none = new NodeRareState;
    return rare ? *rare : *none;
}

NodeRareState& NodeRenderState::MutableRare()
{
    if (!rare) {
        rare = std::make_unique<NodeRareState>();
    }
    return *rare;
}


void NodeRenderState::ListMarkedChild(Node& child)
{
    NodeRenderState& listed = child.GetRenderState();
    if (listed.Has(NodeState::ListedInParent) || Has(NodeState::ManyChildrenMarked)) {
        return;
    }
    if (!markedChildren) {
        markedChildren = std::make_unique<std::vector<Node*>>();
    } else if (markedChildren->size() == kMaxMarkedChildren) {
        Set(NodeState::ManyChildrenMarked);
        return;
    }
    markedChildren->push_back(&child);
    listed.Set(NodeState::ListedInParent);
}

void NodeRenderState::ChildLeaving(Node& child)
{
    NodeRenderState& listed = child.GetRenderState();
    if (listed.Has(NodeState::ListedInParent)) {
        listed.Clear(NodeState::ListedInParent);
        if (markedChildren) {
            markedChildren->erase(std::remove(markedChildren->begin(), markedChildren->end(), &child),
                                  markedChildren->end());
        }
    }
    detail::ForgetLineChild(*this, child);
}

void NodeRenderState::ChildrenLeaving()
{
    ClearMarkedChildren();
    detail::DropLine(*this);
}

void NodeRenderState::ClearMarkedChildren()
{
    if (markedChildren) {
        for (Node* child : *markedChildren) {
            child->GetRenderState().Clear(NodeState::ListedInParent);
        }
        markedChildren.reset();
    }
    Clear(NodeState::ManyChildrenMarked);
}

}  // namespace norvane::tessel::dom
