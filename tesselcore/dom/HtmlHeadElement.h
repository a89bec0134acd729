#pragma once

#include "tesselcore/dom/HtmlElement.h"

namespace norvane::tessel::dom {

// The "head" element: holds the page's link and script elements.
class HtmlHeadElement : public HtmlElement {
public:
    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;
};

}  // namespace norvane::tessel::dom
