#pragma once

#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel {

class Script;

namespace dom {
class HtmlCustomElement;
}

// The host program's extension point: makes the custom elements that pages name by tag, and the
// native page scripts that pages name by source. Registered with Application::RegisterObjectFactory;
// asked on the window thread that parses or loads, possibly while another parse is in progress.
class ObjectFactory {
public:
    ObjectFactory() = default;
    ObjectFactory(const ObjectFactory&) = default;
    ObjectFactory& operator=(const ObjectFactory&) = default;
    virtual ~ObjectFactory();

    // A new custom element for a tag that contains '-', or an empty handle when this factory does not
    // make the tag, so that the next factory is asked. The base definition returns an empty handle.
    virtual ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) = 0;
    // A new script for the src of a page-script element exactly as the page writes it, or an empty
    // handle when this factory has none of that name. The base definition returns an empty handle.
    virtual ObjectLocalPtr<Script> CreateScript(const std::wstring& src) = 0;
};

}  // namespace norvane::tessel
