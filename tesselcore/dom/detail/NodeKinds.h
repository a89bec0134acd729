#pragma once

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlInputElement.h"

namespace norvane::tessel::dom::detail {

// The node as what the operations over a set of nodes treat it as, or null when it is not that.
inline Element* AsElement(const ObjectLocalPtr<Node>& node)
{
    return node->GetNodeType() == NodeType::Element ? static_cast<Element*>(node.Get()) : nullptr;
}

// A node named "input".
inline HtmlInputElement* AsInput(const ObjectLocalPtr<Node>& node)
{
    return node->GetNodeName() == L"input" ? dynamic_cast<HtmlInputElement*>(node.Get()) : nullptr;
}

// An element with a shadow root: the host of a custom element.
inline HtmlCustomElement* AsCustomElement(const ObjectLocalPtr<Node>& node)
{
    const Element* element = AsElement(node);
    return element != nullptr && element->IsShadowRoot() ? dynamic_cast<HtmlCustomElement*>(node.Get()) : nullptr;
}

}  // namespace norvane::tessel::dom::detail
