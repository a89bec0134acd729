/*
 * Maps one custom tag name to the docking layout's change element and answers null for every other
 * tag and for every script request.
 */
#include "tesselcore/docking/UIObjectFactory.h"

#include "tesselcore/docking/MultiWndExtendResize.h"
#include "tesselcore/runtime/Script.h"

UIObjectFactory::~UIObjectFactory() = default;

norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::HtmlCustomElement> UIObjectFactory::CreateCustomElement(
    const std::wstring& tag)
{
    if (tag == L"multiwnd-extend-resize-custom") {
        return MultiWndExtendResize::CreateInstance(tag);
    }
    return nullptr;
}

norvane::tessel::ObjectLocalPtr<norvane::tessel::Script> UIObjectFactory::CreateScript(const std::wstring&)
{
    return nullptr;
}
