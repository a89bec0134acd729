/*
 * Looks up makers by exact tag or src and runs them to build a page's elements and scripts. One
 * mutex guards both maps and the list of names asked for, and MakerOf is the common path that
 * notes a name and finds its maker.
 */
#include "varselex/testing/TestObjectFactory.h"

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/Script.h"

namespace norvane::tessel::test {

TestObjectFactory& TestObjectFactory::AddElement(std::wstring tag, ElementMaker make)
{
    const std::lock_guard lock(mutex_);
    elements_[std::move(tag)] = std::move(make);
    return *this;
}

TestObjectFactory& TestObjectFactory::AddScript(std::wstring src, ScriptMaker make)
{
    const std::lock_guard lock(mutex_);
    scripts_[std::move(src)] = std::move(make);
    return *this;
}

template <typename Maker>
Maker TestObjectFactory::MakerOf(const std::map<std::wstring, Maker>& makers, const std::wstring& name)
{
    const std::lock_guard lock(mutex_);
    asked_.push_back(name);
    const auto found = makers.find(name);
    // Returns a copy, which stays valid after the lock is released even if the maker is replaced.
    // An unknown name gives an empty function, which the callers turn into a null pointer.
    return found != makers.end() ? found->second : Maker();
}

// Made outside the lock: an element that parses its template asks the factory again.
ObjectLocalPtr<dom::HtmlCustomElement> TestObjectFactory::CreateCustomElement(const std::wstring& tag)
{
    const ElementMaker make = MakerOf(elements_, tag);
    return make ? make(tag) : ObjectLocalPtr<dom::HtmlCustomElement>();
}

ObjectLocalPtr<Script> TestObjectFactory::CreateScript(const std::wstring& src)
{
    const ScriptMaker make = MakerOf(scripts_, src);
    return make ? make() : ObjectLocalPtr<Script>();
}

std::vector<std::wstring> TestObjectFactory::Asked() const
{
    const std::lock_guard lock(mutex_);
    return asked_;
}

}  // namespace norvane::tessel::test
