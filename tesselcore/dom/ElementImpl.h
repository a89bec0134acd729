#pragma once

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Element.h"

namespace norvane::tessel::dom {

struct Element::Impl {
    std::map<std::wstring, ObjectLocalPtr<Attr>> attributes;
    std::map<std::wstring, Variant> data;
    std::wstring id;
    std::set<std::wstring> classes;
    std::wstring className;
    std::int32_t tabIndex = kNoTabIndex;
    ObjectLocalPtr<cssom::CssStyleDeclaration> inlineStyle;
    ObjectLocalPtr<cssom::CssStyleDeclaration> computedStyle;
    std::int32_t shadowRootMode = NoShadowRoot;
};

}  // namespace norvane::tessel::dom
