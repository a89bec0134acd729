#pragma once

#include "tesselcore/dom/Element.h"

namespace norvane::tessel::dom {

// The common base of the tag classes.
class HtmlElement : public Element {
};

}  // namespace norvane::tessel::dom
