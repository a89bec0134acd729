/*
 * Gives the html, head, body, div and script elements their node names and their clones. Each
 * class needs its own CloneElement, because a caller that holds only an Element pointer cannot
 * tell which class to create.
 */
#include "tesselcore/dom/HtmlHtmlElement.h"
#include "tesselcore/dom/HtmlHeadElement.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlDivElement.h"
#include "tesselcore/dom/HtmlScriptElement.h"

namespace norvane::tessel::dom {

std::wstring HtmlHtmlElement::GetNodeName() const
{
    return L"html";
}

// The clone is a newly constructed element: nothing of this one, neither attributes nor children,
// is copied here. The same holds for the four classes below.
ObjectLocalPtr<Element> HtmlHtmlElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlHtmlElement);
}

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

std::wstring HtmlDivElement::GetNodeName() const
{
    return L"div";
}

ObjectLocalPtr<Element> HtmlDivElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlDivElement);
}

std::wstring HtmlScriptElement::GetNodeName() const
{
    return L"script";
}

ObjectLocalPtr<Element> HtmlScriptElement::CloneElement() const
{
    return ObjectLocalPtr<Element>(new HtmlScriptElement);
}

}  // namespace norvane::tessel::dom
