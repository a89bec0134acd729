/*
 * Gives both pure virtual creators bodies that return null handles, which an override can call for
 * names it does not make.
 */
#include "tesselcore/runtime/ObjectFactory.h"

namespace norvane::tessel {

ObjectFactory::~ObjectFactory() = default;

ObjectLocalPtr<dom::HtmlCustomElement> ObjectFactory::CreateCustomElement(const std::wstring&)
{
    return ObjectLocalPtr<dom::HtmlCustomElement>();
}

ObjectLocalPtr<Script> ObjectFactory::CreateScript(const std::wstring&)
{
    return ObjectLocalPtr<Script>();
}

}  // namespace norvane::tessel
