#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "script" element: a marker whose "type" and "src" attributes name the native page script.
class HtmlScriptElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;
};

}  // namespace norvane::tessel::dom
