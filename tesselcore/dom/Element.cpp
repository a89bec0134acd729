/*
 * Implements what elements have in common: attributes, attached data, id, classes, tab index,
 * focus and inline style. Less common fields sit in a separate block that Rare() creates on first
 * write, while reads go through RareOrNone() and cost no allocation. Id and class changes
 * invalidate the style, and attribute changes are reported to a connected custom element once they
 * are stored. Focus requests are handed to the document, which owns the active element.
 */
#include "tesselcore/dom/Element.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/ElementImpl.h"
#include "tesselcore/dom/detail/ElementPainter.h"

namespace norvane::tessel::dom {

Element::Element() = default;

Element::~Element() = default;

// For writers only: calling it just to look something up would give the element a block it does
// not need.
Element::RareFields& Element::Rare()
{
    if (!rare_) {
        rare_ = std::make_unique<RareFields>();
    }
    return *rare_;
}

// Elements without a block share one constant set of defaults, so readers need no null test.
const Element::RareFields& Element::RareOrNone() const
{
    // Never destroyed: elements held past the end of the program still read it.
    static const RareFields* const none = new RareFields;
    return rare_ ? *rare_ : *none;
}

void Element::Draw(ObjectLocalPtr<RenderingContext>& context)
{
    if (context) {
        detail::ElementPainter(GetRenderState(), *context).Paint();
    }
}

NodeType Element::GetNodeType() const
{
    return NodeType::Element;
}

ObjectLocalPtr<Node> Element::CloneNode(bool copyListeners, bool copyData, bool deep) const
{
    ObjectLocalPtr<Element> clone = CloneElement();
    // Written straight to the field, so no style invalidation is triggered on the clone.
    clone->classes_ = classes_;
    const RareFields& from = RareOrNone();
    // Also runs when only the clone has a block, so that whatever CloneElement() put into these
    // fields is replaced by this element's defaults.
    if (rare_ || clone->rare_) {
        RareFields& copy = clone->Rare();
        // Copies handles, so both elements share the Attr objects. StoreAttribute() replaces an
        // Attr instead of changing it, so a later SetAttribute() on one element does not show on
        // the other.
        copy.attributes = from.attributes;
        copy.id = from.id;
        copy.tabIndex = from.tabIndex;
        if (copyData) {
            copy.data = from.data;
        }
    }
    // Properties are copied one by one into the clone's own declaration, because a declaration
    // belongs to one owner and sharing it would leave the original as owner.
    if (from.inlineStyle) {
        const ObjectLocalPtr<cssom::CssStyleDeclaration> style = clone->GetStyle();
        for (const auto& [name, value] : from.inlineStyle->GetProperties()) {
            style->SetProperty(name, value);
        }
    }
    if (copyListeners) {
        clone->CopyEventListeners(*this);
    }
    // The children of a closed shadow root are left out even of a deep clone.
    if (deep && from.shadowRootMode != ClosedShadowRoot) {
        for (ObjectLocalPtr<Node> child = GetFirstChild(); child; child = child->GetNextSibling()) {
            clone->AppendChild(child->CloneNode(copyListeners, copyData, deep));
        }
    }
    return clone;
}

std::wstring Element::GetTagName() const
{
    return GetNodeName();
}

std::map<std::wstring, ObjectLocalPtr<Attr>> Element::GetAttributes() const
{
    return RareOrNone().attributes;
}

// A missing attribute and an empty one both give an empty string; HasAttribute() tells them apart.
std::wstring Element::GetAttribute(const std::wstring& name) const
{
    const auto& attributes = RareOrNone().attributes;
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second->GetValue() : std::wstring();
}

bool Element::HasAttribute(const std::wstring& name) const
{
    return RareOrNone().attributes.contains(name);
}

// Returns whether anything changed, which callers use to skip their follow-up work. Storing an
// empty value under a new name counts as a change.
bool Element::StoreAttribute(const std::wstring& name, const std::wstring& value)
{
    auto& attributes = Rare().attributes;
    const auto found = attributes.find(name);
    if (found != attributes.end() && found->second->GetValue() == value) {
        return false;
    }
    attributes[name] = ObjectLocalPtr<Attr>(new Attr(name, value));
    if (name == L"href" && GetNodeName() == L"link") {
        InvalidateStyleSheet();
    }
    return true;
}

void Element::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (!StoreAttribute(name, value)) {
        return;
    }
    if (name == L"disabled" && GetNodeName() == L"input") {
        // Only the exact text "true" disables; any other value passes false.
        ApplyDisabledAttribute(value == L"true");
    } else if (name == L"title") {
        Document* document = FindDocument();
        // A title changed while its element is under the pointer updates the visible tooltip at
        // once, and the -1 pair keeps it in place.
        if (document != nullptr && document->GetTooltip() && document->GetHoveredElement().Get() == this) {
            if (value.empty()) {
                document->HideTooltip();
            } else {
                document->ShowTooltip(-1, -1, value);
            }
        }
    }
    // Comes last, so the custom element sees the new value and its side effects already in place.
    if (IsConnectedCustomElement()) {
        OnAttributeChanged({name});
    }
}

// Reports all changed names in one call instead of one call each. With "a" at "1", a list that
// sets it to "2" and then to "1" reports "a" once, although its value ends where it began.
void Element::SetAttribute(const std::vector<Attr>& attributes)
{
    std::set<std::wstring> stored;
    for (const Attr& attribute : attributes) {
        const std::wstring name = attribute.GetName();
        if (StoreAttribute(name, attribute.GetValue())) {
            stored.insert(name);
        }
    }
    if (!stored.empty() && IsConnectedCustomElement()) {
        OnAttributeChanged(stored);
    }
}

void Element::RemoveAttribute(const std::set<std::wstring>& names)
{
    if (rare_) {
        for (const std::wstring& name : names) {
            rare_->attributes.erase(name);
        }
    }
    // The names are reported as given, including those that were not set.
    if (IsConnectedCustomElement()) {
        OnAttributeChanged(names);
    }
}

void Element::RemoveAttribute(const std::wstring& name)
{
    RemoveAttribute(std::set<std::wstring>{name});
}

void Element::SetData(const std::wstring& name, const Variant& value)
{
    Rare().data[name] = value;
}

Variant Element::GetData(const std::wstring& name) const
{
    const auto& data = RareOrNone().data;
    const auto found = data.find(name);
    return found != data.end() ? found->second : Variant();
}

bool Element::HasData(const std::wstring& name) const
{
    return RareOrNone().data.contains(name);
}

void Element::RemoveData(const std::wstring& name)
{
    if (rare_) {
        rare_->data.erase(name);
    }
}

std::vector<std::wstring> Element::GetDataNames() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, value] : RareOrNone().data) {
        names.push_back(name);
    }
    return names;
}

void Element::SetId(const std::wstring& id)
{
    // Returns before Rare(), so setting the same id neither creates a block nor invalidates the
    // style.
    if (id == RareOrNone().id) {
        return;
    }
    Rare().id = id;
    // Rules for the old or the new id may apply.
    InvalidateStyle();
}

std::wstring Element::GetId() const
{
    return RareOrNone().id;
}

void Element::ClassesChanged()
{
    InvalidateStyle();
}

void Element::SetClass(const std::set<std::wstring>& classes)
{
    // Replaces the whole set and invalidates even when it is equal, unlike AddClass() and
    // RemoveClass(), which act only on a real change.
    classes_ = classes;
    ClassesChanged();
}

// The text is one class name and is not split: after SetClass(L"a b"), HasClass(L"a") is false.
void Element::SetClass(const std::wstring& name)
{
    SetClass(std::set<std::wstring>{name});
}

void Element::AddClass(const std::wstring& name)
{
    if (classes_.insert(name).second) {
        ClassesChanged();
    }
}

void Element::RemoveClass(const std::wstring& name)
{
    if (classes_.erase(name) > 0) {
        ClassesChanged();
    }
}

bool Element::HasClass(const std::wstring& name) const
{
    return classes_.contains(name);
}

std::set<std::wstring> Element::GetClass() const
{
    return classes_;
}

std::wstring Element::GetClassName() const
{
    std::wstring joined;
    // The set is sorted, so names come out in that order and not as added: "b" then "a" gives "a
    // b".
    for (const std::wstring& name : classes_) {
        if (!joined.empty()) {
            joined += L' ';
        }
        joined += name;
    }
    return joined;
}

void Element::SetTabIndex(std::int32_t index)
{
    Rare().tabIndex = index;
}

std::int32_t Element::GetTabIndex() const
{
    return RareOrNone().tabIndex;
}

void Element::RemoveTabIndex()
{
    if (rare_) {
        // Absence is a reserved index value, so SetTabIndex(kNoTabIndex) has the same effect.
        rare_->tabIndex = kNoTabIndex;
    }
}

bool Element::HasTabIndex() const
{
    return GetTabIndex() != kNoTabIndex;
}

void Element::Focus()
{
    if (!HasTabIndex()) {
        return;
    }
    if (Document* document = FindDocument()) {
        // The document pointer keeps nothing alive, so a handle on its root node is held while
        // focus handlers run.
        const ObjectLocalPtr<Node> held = document->GetRootNode();
        document->SetActiveElement(GetElementLocalPtr());
    }
}

void Element::Blur()
{
    Document* document = FindDocument();
    // Only the active element may clear the focus; a call on another element leaves it alone.
    if (document != nullptr && document->GetActiveElement().Get() == this) {
        const ObjectLocalPtr<Node> held = document->GetRootNode();
        document->SetActiveElement(ObjectLocalPtr<Element>());
    }
}

// Creates the declaration on first use and names this element as its owner, so even a caller that
// only reads leaves an empty declaration behind.
ObjectLocalPtr<cssom::CssStyleDeclaration> Element::GetStyle()
{
    RareFields& rare = Rare();
    if (!rare.inlineStyle) {
        rare.inlineStyle.Reset(new cssom::CssStyleDeclaration);
        rare.inlineStyle->SetOwner(GetNodeLocalPtr());
    }
    return rare.inlineStyle;
}

Variant Element::GetStyle(cssom::CssPropertyName name) const
{
    const ObjectLocalPtr<cssom::CssStyleDeclaration>& inlineStyle = RareOrNone().inlineStyle;
    // An inline value wins over the computed one. Presence is tested first, so a property not set
    // inline falls through to the computed style, and without one the result is an empty Variant.
    if (inlineStyle && inlineStyle->GetProperties().contains(name)) {
        return inlineStyle->GetPropertyValue(name);
    }
    if (computedStyle_) {
        return computedStyle_->GetPropertyValue(name);
    }
    return Variant();
}

bool Element::HasInlineStyle() const
{
    const ObjectLocalPtr<cssom::CssStyleDeclaration>& inlineStyle = RareOrNone().inlineStyle;
    // An empty declaration counts as none, since GetStyle() creates one on mere access.
    return inlineStyle && !inlineStyle->GetProperties().empty();
}

std::vector<cssom::CssPropertyName> Element::TakeInlineStyleChanges()
{
    const ObjectLocalPtr<cssom::CssStyleDeclaration>& inlineStyle = RareOrNone().inlineStyle;
    return inlineStyle ? inlineStyle->TakeChanges() : std::vector<cssom::CssPropertyName>();
}

void Element::SetComputedStyle(ObjectLocalPtr<cssom::CssStyleDeclaration> style)
{
    computedStyle_ = std::move(style);
}

ObjectLocalPtr<cssom::CssStyleDeclaration> Element::GetComputedStyle() const
{
    return computedStyle_;
}

std::int32_t Element::GetShadowRootMode() const
{
    return RareOrNone().shadowRootMode;
}

bool Element::IsShadowRoot() const
{
    return GetShadowRootMode() != NoShadowRoot;
}

bool Element::IsOpenShadowRoot() const
{
    return GetShadowRootMode() == OpenShadowRoot;
}

bool Element::IsCloseShadowRoot() const
{
    return GetShadowRootMode() == ClosedShadowRoot;
}

void Element::SetShadowRootMode(std::int32_t mode)
{
    Rare().shadowRootMode = mode;
}

void Element::SetConnected(bool)
{
}

bool Element::IsConnected() const
{
    // With this answer IsConnectedCustomElement() is false, and attribute changes are not
    // reported.
    return false;
}

std::wstring Element::GetStyleString() const
{
    return std::wstring();
}

// Receives names only. The attributes are already updated, so GetAttribute() gives the new value,
// or an empty string for a removed name.
void Element::OnAttributeChanged(const std::set<std::wstring>&)
{
}

// Called by the single-attribute SetAttribute() for input elements, after the value is stored and
// only when it changed.
void Element::ApplyDisabledAttribute(bool)
{
}

bool Element::IsConnectedCustomElement() const
{
    // Having a shadow root is what marks a custom element here; either mode, open or closed, will
    // do.
    return IsShadowRoot() && IsConnected();
}

ObjectLocalPtr<Element> Element::GetElementLocalPtr() const
{
    return GetNodeLocalPtr().Cast<Element>();
}

}  // namespace norvane::tessel::dom
