#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "div" element: a general container.
class HtmlDivElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;
};

}  // namespace norvane::tessel::dom
