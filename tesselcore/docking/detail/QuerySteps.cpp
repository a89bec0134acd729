/*
 * Holds small stateless steps on the element tree: finding sibling elements, switching a flex item
 * between fixed and flexible, and queueing work on the document's window. MakeFixed and
 * MakeFlexible are opposites that write the same three flex properties, and HasLengthBasis reads
 * back the basis that tells the two apart.
 */
#include "tesselcore/docking/detail/QuerySteps.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Window.h"

#include <string>
#include <vector>

namespace norvane::tessel::ui::detail {

namespace {

bool IsElement(const Query::NodeHandle& node)
{
    return node && node->GetNodeType() == dom::NodeType::Element;
}

// For each node of the set, the first element that step reaches from it.
template <typename Step>
Query Sibling(const Query& set, const Step& step)
{
    std::vector<ObjectLocalPtr<dom::Element>> found;
    for (const Query::NodeHandle& node : set.Get()) {
        Query::NodeHandle sibling = step(node);
        // Steps over text and comment nodes: from a div followed by whitespace and a second div,
        // the first step yields the text and the next one the second div.
        while (sibling && !IsElement(sibling)) {
            sibling = step(sibling);
        }
        // A node without an element on that side adds nothing, so the result can be shorter than
        // the set and must not be matched to it by index: siblings a, b, c give b, c as their next
        // elements.
        if (sibling) {
            found.push_back(sibling.Cast<dom::Element>());
        }
    }
    return Query(found);
}

}  // namespace

Query NextElement(const Query& set)
{
    return Sibling(set, [](const Query::NodeHandle& node) { return node->GetNextSibling(); });
}

Query PrevElement(const Query& set)
{
    return Sibling(set, [](const Query::NodeHandle& node) { return node->GetPreviousSibling(); });
}

bool HasLengthBasis(const Query& element)
{
    return element.Css(cssom::CssPropertyName::FlexBasis).IsCssLength();
}

int FlexDirectionOf(const Query& element)
{
    return element.Css(cssom::CssPropertyName::FlexDirection).GetInt();
}

void MakeFixed(Query elements, float pixels)
{
    // Grow and shrink must be zeroed with the basis; otherwise an item set to 200 px would still
    // be stretched by spare room or squeezed when room is short.
    elements.Css(cssom::CssPropertyName::FlexBasis, cssom::Length(pixels, cssom::Unit::Pixels))
        .Css(cssom::CssPropertyName::FlexGrow, 0.0f)
        .Css(cssom::CssPropertyName::FlexShrink, 0.0f);
}

void MakeFlexible(Query elements)
{
    // The empty value clears the inline basis, so HasLengthBasis then depends on the computed one.
    elements.Css(cssom::CssPropertyName::FlexBasis, Variant())
        .Css(cssom::CssPropertyName::FlexGrow, 1.0f)
        .Css(cssom::CssPropertyName::FlexShrink, 1.0f);
}

Query BodyOf(const ObjectLocalPtr<dom::Document>& document)
{
    return document ? Query(document->GetBody()) : Query();
}

void PostAfterLayout(const ObjectLocalPtr<dom::Document>& document, std::function<void()> job)
{
    if (!document) {
        return;
    }
    if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
        window->Post(document->GetUuid(), std::move(job), false);
    }
}

float TextNumber(const Query& element, const wchar_t* name)
{
    const Variant value = element.Data(name);
    return value.IsString() ? value.GetFloat() : 0;
}

std::wstring CustomParam(const ObjectLocalPtr<dom::Event>& event)
{
    // The type is checked before the cast, which is valid only for a custom event.
    if (!event || event->GetType() != dom::EventType::Custom) {
        return std::wstring();
    }
    return event.Cast<dom::CustomEvent>()->GetParam();
}

}  // namespace norvane::tessel::ui::detail
