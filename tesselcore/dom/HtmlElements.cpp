#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"

namespace norvane::tessel::dom {

std::wstring HtmlHeadElement::GetNodeName() const
{
    return L"head";
}

ObjectLocalPtr<Element> HtmlHeadElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlHeadElement);
}

std::wstring HtmlBodyElement::GetNodeName() const
{
    return L"body";
}

ObjectLocalPtr<Element> HtmlBodyElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlBodyElement);
}

}  // namespace norvane::tessel::dom
