#pragma once

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Element.h"

namespace norvane::tessel::dom {

// What most elements of a page never get, made with the first of it: stored attributes, data
// values, id, tab index, inline style and shadow root mode.
struct Element::RareFields {
    std::map<std::wstring, ObjectLocalPtr<Attr>> attributes;
    std::map<std::wstring, Variant> data;
    std::wstring id;
    std::int32_t tabIndex = kNoTabIndex;
    ObjectLocalPtr<cssom::CssStyleDeclaration> inlineStyle;
    std::int32_t shadowRootMode = NoShadowRoot;
};

}  // namespace norvane::tessel::dom
