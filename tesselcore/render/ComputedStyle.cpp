/*
 * Builds the default-valued style record on the first call and hands out that same one afterwards.
 */
#include "tesselcore/render/ComputedStyle.h"

namespace norvane::tessel::dom {

const std::shared_ptr<const ComputedStyle>& ComputedStyle::Initial()
{
    static const std::shared_ptr<const ComputedStyle> initial = std::make_shared<ComputedStyle>();
    return initial;
}

}  // namespace norvane::tessel::dom
