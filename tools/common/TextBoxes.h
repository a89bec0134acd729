#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tools {

// Every text of the document that shows, custom elements' content included, in document order: a line
// "== text boxes", then one line per text with four boxes of four page coordinates each ("left top right
// bottom"), separated by " | ": the text's laid-out box, the part of it inside every clipping ancestor,
// the content box of the element holding it, then its font size in pixels and the text in double
// quotes (line breaks as blanks).
// A text that is not displayed, or that its ancestors clip away, has no line. Window thread only.
std::string DescribeTextBoxes(const tessel::ObjectLocalPtr<tessel::dom::Document>& document);

}  // namespace norvane::tools
