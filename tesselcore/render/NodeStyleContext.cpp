/*
 * Looks a custom property up in the table the scope may share; a missing table or name gives empty
 * text.
 */
#include "tesselcore/render/NodeStyleContext.h"

namespace norvane::tessel::dom {

std::wstring NodeStyleContext::GetCssCustomVariable(const std::wstring& name) const
{
    const cssom::CssCustomVariables::Value* value = customProperties ? customProperties->Find(name) : nullptr;
    return value != nullptr ? **value : std::wstring();
}

}  // namespace norvane::tessel::dom
