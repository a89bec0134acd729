#pragma once

#include "tesselcore/dom/Element.h"

namespace norvane::tessel::dom {

// The common base of the tag classes; each tag class gives its node name and its empty clone.
class HtmlElement : public Element {
};

}  // namespace norvane::tessel::dom
