#include "tesselcore/render/NodeRenderState.h"

#include "tesselcore/render/NodeBackgroundImage.h"
#include "tesselcore/render/NodeBoxShadow.h"

namespace norvane::tessel::dom {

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

}  // namespace norvane::tessel::dom
