#pragma once

#include "tesselcore/runtime/ObjectFactory.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The element and page-script factory of a program test, as TestScriptFactory is for the framework's
// tests: it makes the custom elements and scripts it is given makers for, by exact tag and src, and
// nothing else, so that a test loads a page with just the elements under test. The program's own
// mapping is ScriptObjectFactory.
class TestObjectFactory : public ObjectFactory {
public:
    // An element's CreateInstance: the element of a tag.
    using ElementMaker = std::function<ObjectLocalPtr<dom::HtmlCustomElement>(const std::wstring& tag)>;
    using ScriptMaker = std::function<ObjectLocalPtr<Script>()>;

    // A later maker for the same tag or src replaces the earlier one. Both return the factory.
    TestObjectFactory& AddElement(std::wstring tag, ElementMaker make);
    TestObjectFactory& AddScript(std::wstring src, ScriptMaker make);

    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override;
    ObjectLocalPtr<Script> CreateScript(const std::wstring& src) override;

    // The tags and srcs the factory was asked for, in order, whether it made them or not.
    std::vector<std::wstring> Asked() const;

private:
    // Notes the name as asked and copies its maker, if any, under the lock.
    template <typename Maker>
    Maker MakerOf(const std::map<std::wstring, Maker>& makers, const std::wstring& name);

    mutable std::mutex mutex_;
    std::map<std::wstring, ElementMaker> elements_;
    std::map<std::wstring, ScriptMaker> scripts_;
    std::vector<std::wstring> asked_;
};

}  // namespace norvane::tessel::test
