#include "tesselcore/render/NodeRenderState.h"

namespace norvane::tessel::dom {

ComputedStyle& NodeRenderState::MutableStyle()
{
    if (style.use_count() != 1) {
        style = std::make_shared<ComputedStyle>(*style);
    }
    // The record is this node's alone: no other node sees the write.
    return const_cast<ComputedStyle&>(*style);
}

} // namespace norvane::tessel::dom
