#include "tesselcore/render/NodeStyleContext.h"

namespace norvane::tessel::dom {

std::wstring NodeStyleContext::GetCssCustomVariable(const std::wstring& name) const
{
    const auto found = customProperties.find(name);
    return found != customProperties.end() ? found->second : std::wstring();
}

}  // namespace norvane::tessel::dom
