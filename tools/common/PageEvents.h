#pragma once

#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <string>

namespace norvane::tools {

// Gives write a line "TYPE TARGET" ("click input#name") for every event that reaches its target in the
// tree below node, custom element content included, as it happens. Window thread only.
void RecordEvents(const tessel::ObjectLocalPtr<tessel::dom::Node>& node, std::function<void(const std::string&)> write);

// A node as the page tools print it: its name, with "#id" for an element that has one.
std::string DescribeNode(const tessel::dom::Node& node);

}  // namespace norvane::tools
