#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <string>

namespace norvane::tools {

// Gives write a line "TYPE TARGET" ("click input#name") for every event that reaches its target in the
// tree below node, custom element content included, as it happens. Window thread only.
void RecordEvents(const tessel::ObjectLocalPtr<tessel::dom::Node>& node, std::function<void(const std::string&)> write);

// The document as the page tools print it: a line "== document", then its tree, with shadow custom
// elements' shadow content too. Window thread only.
std::string DescribeDocument(const tessel::ObjectLocalPtr<tessel::dom::Document>& document, bool shadow);

// A node as the page tools print it: its name, with "#id" for an element that has one.
std::string DescribeNode(const tessel::dom::Node& node);

// The document's active element as a line: "none", its description, or for an input its value in
// double quotes (only the length of a password's). Window thread only.
std::string DescribeActiveElement(const tessel::dom::Document& document);

// Every input of the document, custom element content included, in document order, one line each:
// "input" (with "#id" when it has one) with ".CLASS" for each of its classes in ascending order, and its
// value as DescribeActiveElement shows it. Window thread only.
std::string DescribeInputs(const tessel::dom::Document& document);

// A native call of the page as a line: its name and its parameter, each in double quotes.
std::string DescribeNativeCall(const std::wstring& name, const std::wstring& param);

}  // namespace norvane::tools
