#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "body" element: the content of a page.
class HtmlBodyElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;
};

}  // namespace norvane::tessel::dom
