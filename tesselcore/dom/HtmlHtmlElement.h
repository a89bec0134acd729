#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "html" element: the root element of a page.
class HtmlHtmlElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;
};

}  // namespace norvane::tessel::dom
