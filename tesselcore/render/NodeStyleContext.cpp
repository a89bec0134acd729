#include "tesselcore/render/NodeStyleContext.h"

namespace norvane::tessel::dom {

std::wstring NodeStyleContext::GetCssCustomVariable(const std::wstring& name) const
{
    const std::wstring* value = customProperties ? customProperties->Find(name) : nullptr;
    return value != nullptr ? *value : std::wstring();
}

}  // namespace norvane::tessel::dom
