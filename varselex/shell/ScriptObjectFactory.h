#pragma once

#include "tesselcore/runtime/ObjectFactory.h"

#include <string>

namespace norvane::tessel::test {

// The program's one object factory: the custom elements of its pages by tag and their page scripts
// by name, each compared exactly.
class ScriptObjectFactory : public ObjectFactory {
public:
    ~ScriptObjectFactory() override;

    // The element of a tag of the table, else an empty pointer. What an element's resources throw
    // while it is made passes to the caller.
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override;
    ObjectLocalPtr<Script> CreateScript(const std::wstring& src) override;
};

}  // namespace norvane::tessel::test
