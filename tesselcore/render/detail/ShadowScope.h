#pragma once

#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel {
class Renderer;
}

namespace norvane::tessel::dom {
class Element;
}

namespace norvane::tessel::detail {

// The own style scope of a closed shadow host, read from its style text with the custom properties of
// the outer scope (none without one). Inside one outer scope and style generation every host of the
// same text gets the same scope, so that a page's elements of one kind read their text once and keep
// what it declares once. A text that does not parse is logged and gives a scope without rules.
ObjectLocalPtr<dom::NodeStyleContext> OpenShadowScope(Renderer& renderer, dom::NodeStyleContext* outer,
                                                      const dom::Element& host);

}  // namespace norvane::tessel::detail
