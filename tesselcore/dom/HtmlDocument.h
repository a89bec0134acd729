#pragma once

#include "tesselcore/dom/Document.h"

namespace norvane::tessel::dom {

// The document the page loader builds for an HTML page.
class HtmlDocument : public Document {
};

}  // namespace norvane::tessel::dom
