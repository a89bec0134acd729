/*
 * Reads and changes classes, attributes, data, styles, geometry, scrolling and focus for the
 * ordered node list nodes_, which can mix elements with other nodes. Writers such as AddClass and
 * Css go through ForEachElement, which passes over non-elements, and return the same Query so that
 * calls chain. Readers such as Css, Width and Data ask FirstElement and fall back to a null
 * Variant, 0 or an empty value when it finds none. Show, Hide and the size and offset setters are
 * built on Css or the element's style, while the geometry readers take their numbers from the
 * element's render state or page position.
 */
#include "tesselcore/dom/Attr.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/HtmlCanvasElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/dom/detail/NodeKinds.h"
#include "tesselcore/runtime/Utility.h"

#include <climits>

namespace norvane::tessel {

using cssom::CssPropertyName;
using dom::Element;
using dom::detail::AsElement;
using dom::detail::AsInput;

namespace {

// Splits at the space character only, so a tab or line break stays inside a name.
std::vector<std::wstring> SplitNames(const std::wstring& names)
{
    std::vector<std::wstring> parts;
    Utility::Split(names, L' ', parts, INT_MAX);
    return parts;
}

Variant Keyword(std::int32_t value)
{
    return Variant(cssom::CssPropertyEnum(value));
}

Variant Pixels(float value)
{
    return Variant(cssom::Length(value, cssom::Unit::Pixels));
}

// Held as integers because Keyword takes one and the stored keyword is compared as one in
// IsDisplayNone and IsVisibilityHidden.
constexpr std::int32_t kDisplayNone = static_cast<std::int32_t>(cssom::Display::None);
constexpr std::int32_t kDisplayFlex = static_cast<std::int32_t>(cssom::Display::Flex);
constexpr std::int32_t kVisible = static_cast<std::int32_t>(cssom::Visibility::Visible);
constexpr std::int32_t kHidden = static_cast<std::int32_t>(cssom::Visibility::Hidden);

// The render state of the first node when it is an element, for the geometry readers.
const dom::NodeRenderState* Layout(const Element* element)
{
    return element != nullptr ? &element->GetRenderState() : nullptr;
}

// One value of that render state; 0 without one.
float LayoutValue(const Element* element, float dom::NodeRenderState::*value)
{
    return element != nullptr ? element->GetRenderState().*value : 0;
}

// Same as LayoutValue, but for the scroll fields, which are reached through Rare(). The null test
// must come first, as the member pointer is applied to a live state.
float RareValue(const Element* element, float dom::NodeRareState::*value)
{
    return element != nullptr ? element->GetRenderState().Rare().*value : 0;
}

}  // namespace

// Looks at the front node alone and does not search on. For a set of a text node followed by a div
// the result is null, and the readers built on it give their fallback.
Element* Query::FirstElement() const
{
    return nodes_.empty() ? nullptr : AsElement(nodes_.front());
}

// Visits elements in set order. The method is const because the handles stay as they are, though
// the action may change the elements themselves. An action must not add to or remove from nodes_,
// since that would invalidate the running loop.
template <typename Action>
void Query::ForEachElement(const Action& action) const
{
    for (const NodeHandle& node : nodes_) {
        if (Element* element = AsElement(node)) {
            action(*element);
        }
    }
}

Query& Query::AddClass(const std::wstring& names)
{
    // Split once, before the loop, so that each element gets the same list.
    const std::vector<std::wstring> parts = SplitNames(names);
    ForEachElement([&parts](Element& element) {
        for (const std::wstring& name : parts) {
            element.AddClass(name);
        }
    });
    return *this;
}

Query& Query::RemoveClass(const std::wstring& names)
{
    const std::vector<std::wstring> parts = SplitNames(names);
    ForEachElement([&parts](Element& element) {
        for (const std::wstring& name : parts) {
            element.RemoveClass(name);
        }
    });
    return *this;
}

// True when a single element carries all the names. With "a b", one element having a and another
// having b is not a match.
bool Query::HasClass(const std::wstring& names) const
{
    const std::vector<std::wstring> parts = SplitNames(names);
    for (const NodeHandle& node : nodes_) {
        const Element* element = AsElement(node);
        if (element == nullptr) {
            continue;
        }
        bool all = true;
        for (const std::wstring& name : parts) {
            if (!element->HasClass(name)) {
                all = false;
                break;
            }
        }
        if (all) {
            return true;
        }
    }
    return false;
}

// The first node of a suitable kind decides, even if its value is empty. In a set of text, div and
// input, "placeholder" is read from the input, but "id" and other names from the div.
std::wstring Query::Attr(const std::wstring& name) const
{
    for (const NodeHandle& node : nodes_) {
        if (name == L"placeholder") {
            if (const dom::HtmlInputElement* input = AsInput(node)) {
                return input->GetPlaceholder();
            }
        } else if (const Element* element = AsElement(node)) {
            return name == L"id" ? element->GetId() : element->GetAttribute(name);
        }
    }
    return std::wstring();
}

Query& Query::Attr(const std::wstring& name, const std::wstring& value)
{
    // These two names map to typed input state, so nodes that are not inputs are passed over and
    // nothing is stored as a general attribute.
    if (name == L"type" || name == L"placeholder") {
        for (const NodeHandle& node : nodes_) {
            dom::HtmlInputElement* input = AsInput(node);
            if (input == nullptr) {
                continue;
            }
            if (name == L"placeholder") {
                input->SetPlaceholder(value);
            } else if (value == L"password") {
                input->SetInputType(dom::HtmlInputElementType::Password);
            } else if (value == L"text") {
                input->SetInputType(dom::HtmlInputElementType::Text);
            }
        }
    } else if (name == L"id") {
        ForEachElement([&value](Element& element) { element.SetId(value); });
    } else {
        ForEachElement([&](Element& element) { element.SetAttribute(name, value); });
    }
    return *this;
}

// Ids are applied first, wherever they stand in the list, because they go through SetId. The rest
// are collected and handed to each element in one call. If id occurs twice, the later one is set
// last.
Query& Query::Attr(const std::vector<dom::Attr>& attributes)
{
    std::vector<dom::Attr> others;
    for (const dom::Attr& attribute : attributes) {
        if (attribute.GetName() == L"id") {
            ForEachElement([&attribute](Element& element) { element.SetId(attribute.GetValue()); });
        } else {
            others.push_back(attribute);
        }
    }
    if (!others.empty()) {
        ForEachElement([&others](Element& element) { element.SetAttribute(others); });
    }
    return *this;
}

Query& Query::Data(const std::wstring& name, const Variant& value)
{
    ForEachElement([&](Element& element) { element.SetData(name, value); });
    return *this;
}

Variant Query::Data(const std::wstring& name) const
{
    const Element* element = FirstElement();
    return element != nullptr ? element->GetData(name) : Variant();
}

// Works for a front node of any kind, since it does not go through FirstElement.
std::wstring Query::Uuid() const
{
    return nodes_.empty() ? std::wstring() : nodes_.front()->GetUuid();
}

Variant Query::Css(CssPropertyName name) const
{
    const Element* element = FirstElement();
    return element != nullptr ? element->GetStyle(name) : Variant();
}

// A null value means removal: the property is taken out of the element's style instead of being
// set to null.
Query& Query::Css(CssPropertyName name, const Variant& value)
{
    ForEachElement([&](Element& element) {
        if (value.IsNull()) {
            element.GetStyle()->RemoveProperty(name);
        } else {
            element.GetStyle()->SetProperty(name, value);
        }
    });
    return *this;
}

// Sets flex whatever the display was before Hide, so an earlier value is not restored.
Query& Query::Show()
{
    return Css(CssPropertyName::Display, Keyword(kDisplayFlex));
}

Query& Query::Hide()
{
    return Css(CssPropertyName::Display, Keyword(kDisplayNone));
}

// Show2 and Hide2 must be called with the same flag. They write different properties for true and
// false, so Show2(false) does not undo Hide2(true). Hiding by visibility keeps the box's place in
// the layout, while display none gives it up.
Query& Query::Show2(bool useVisibility)
{
    return useVisibility ? Css(CssPropertyName::Visibility, Keyword(kVisible)) : Show();
}

Query& Query::Hide2(bool useVisibility)
{
    return useVisibility ? Css(CssPropertyName::Visibility, Keyword(kHidden)) : Hide();
}

bool Query::IsDisplayNone() const
{
    const Variant display = Css(CssPropertyName::Display);
    // The null test guards GetCssEnum, so a missing element or an unset display counts as not
    // hidden. Ancestors are not looked at here.
    return !display.IsNull() && display.GetCssEnum().value == kDisplayNone;
}

bool Query::IsVisibilityHidden() const
{
    const Variant visibility = Css(CssPropertyName::Visibility);
    return !visibility.IsNull() && visibility.GetCssEnum().value == kHidden;
}

float Query::Width() const
{
    return LayoutValue(FirstElement(), &dom::NodeRenderState::width);
}

float Query::Height() const
{
    return LayoutValue(FirstElement(), &dom::NodeRenderState::height);
}

// Takes borders, padding and the vertical scrollbar off the outer width. A width of 200 with
// borders of 1, paddings of 10 and a scrollbar of 8 gives 200 - 2 - 20 - 8 = 170. The result is
// not clamped, so a box smaller than its edges gives a negative number.
float Query::ContentWidth() const
{
    const dom::NodeRenderState* state = Layout(FirstElement());
    if (state == nullptr) {
        return 0;
    }
    return state->width - state->Style().borderLeftWidth - state->Style().borderRightWidth -
           state->Style().paddingLeft - state->Style().paddingRight - state->verticalScrollbarWidth;
}

float Query::ContentHeight() const
{
    const dom::NodeRenderState* state = Layout(FirstElement());
    if (state == nullptr) {
        return 0;
    }
    // The horizontal scrollbar is the one that takes up height.
    return state->height - state->Style().borderTopWidth - state->Style().borderBottomWidth -
           state->Style().paddingTop - state->Style().paddingBottom - state->horizontalScrollbarHeight;
}

tessel::Offset Query::Offset() const
{
    const Element* element = FirstElement();
    return element != nullptr ? element->GetPagePosition() : tessel::Offset();
}

Rect Query::OffsetRect() const
{
    const Element* element = FirstElement();
    if (element == nullptr) {
        return Rect();
    }
    const tessel::Offset at = element->GetPagePosition();
    const dom::NodeRenderState& state = element->GetRenderState();
    // Rect takes edges, not sizes: a 100 by 50 box at (30, 40) becomes 30, 40, 130, 90.
    return Rect(at.x, at.y, at.x + state.width, at.y + state.height);
}

// Uses the x and y of the render state, where Offset asks the element for its page position.
tessel::Offset Query::Position() const
{
    const dom::NodeRenderState* state = Layout(FirstElement());
    return state != nullptr ? tessel::Offset(state->x, state->y) : tessel::Offset();
}

float Query::ScrollTop() const
{
    return RareValue(FirstElement(), &dom::NodeRareState::scrollTop);
}

float Query::ScrollLeft() const
{
    return RareValue(FirstElement(), &dom::NodeRareState::scrollLeft);
}

float Query::ScrollTopMax() const
{
    return RareValue(FirstElement(), &dom::NodeRareState::scrollTopMax);
}

float Query::ScrollLeftMax() const
{
    return RareValue(FirstElement(), &dom::NodeRareState::scrollLeftMax);
}

Query& Query::Offset(const tessel::Offset& offset)
{
    Css(CssPropertyName::Left, Pixels(offset.x));
    return Css(CssPropertyName::Top, Pixels(offset.y));
}

// Turns edges back into sizes: the rect 10, 20, 110, 70 writes left 10, top 20, width 100 and
// height 50. The style is fetched once per element for all four.
Query& Query::OffsetRect(const Rect& rect)
{
    ForEachElement([&rect](Element& element) {
        const ObjectLocalPtr<cssom::CssStyleDeclaration> style = element.GetStyle();
        style->SetProperty(CssPropertyName::Left, Pixels(rect.left));
        style->SetProperty(CssPropertyName::Top, Pixels(rect.top));
        style->SetProperty(CssPropertyName::Width, Pixels(rect.right - rect.left));
        style->SetProperty(CssPropertyName::Height, Pixels(rect.bottom - rect.top));
    });
    return *this;
}

Query& Query::Width(float width)
{
    return Css(CssPropertyName::Width, Pixels(width));
}

Query& Query::Height(float height)
{
    return Css(CssPropertyName::Height, Pixels(height));
}

// The cast drops the fraction toward zero, so 12.9 scrolls to 12.
Query& Query::ScrollTop(float value)
{
    ForEachElement([value](Element& element) { element.SetScrollTop(static_cast<int>(value)); });
    return *this;
}

Query& Query::ScrollLeft(float value)
{
    ForEachElement([value](Element& element) { element.SetScrollLeft(static_cast<int>(value)); });
    return *this;
}

// Focuses the first element that has a tab index and stops there. If there is none, nothing
// happens.
Query& Query::Focus()
{
    for (const NodeHandle& node : nodes_) {
        if (Element* element = AsElement(node); element != nullptr && element->HasTabIndex()) {
            element->Focus();
            break;
        }
    }
    return *this;
}

Query& Query::Blur()
{
    ForEachElement([](Element& element) { element.Blur(); });
    return *this;
}

bool Query::IsFocus() const
{
    for (const NodeHandle& node : nodes_) {
        // The name test comes before the cast, which is valid only for a document. Nodes whose
        // root is something else, such as a detached subtree, are passed over.
        const NodeHandle root = node->GetRootNode();
        if (root && root->GetNodeName() == L"#document" &&
            static_cast<const dom::Document&>(*root).GetActiveElement() == node) {
            return true;
        }
    }
    return false;
}

Query& Query::Select()
{
    for (const NodeHandle& node : nodes_) {
        if (dom::HtmlInputElement* input = AsInput(node)) {
            input->Select();
        }
    }
    return *this;
}

Query& Query::Select(int start, int end)
{
    for (const NodeHandle& node : nodes_) {
        if (dom::HtmlInputElement* input = AsInput(node)) {
            input->Select(start, end);
        }
    }
    return *this;
}

Query& Query::Redraw()
{
    for (const NodeHandle& node : nodes_) {
        if (node->GetNodeName() == L"canvas") {
            // The name is a cheap first filter; the dynamic cast then confirms the type and gives
            // null for a canvas node of another class.
            if (auto* canvas = dynamic_cast<dom::HtmlCanvasElement*>(node.Get())) {
                canvas->Redraw();
            }
        }
    }
    return *this;
}

}  // namespace norvane::tessel
