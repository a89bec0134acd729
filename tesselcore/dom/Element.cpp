#include "tesselcore/dom/Element.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/ElementImpl.h"
#include "tesselcore/dom/detail/ElementPainter.h"

namespace norvane::tessel::dom {

Element::Element()
    : impl_(new Impl)
{
}

Element::~Element() = default;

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
    Impl& copy = *clone->impl_;
    copy.attributes = impl_->attributes;
    copy.classes = impl_->classes;
    copy.id = impl_->id;
    copy.className = impl_->className;
    copy.tabIndex = impl_->tabIndex;
    if (impl_->inlineStyle) {
        const ObjectLocalPtr<cssom::CssStyleDeclaration> style = clone->GetStyle();
        for (const auto& [name, value] : impl_->inlineStyle->GetProperties()) {
            style->SetProperty(name, value);
        }
    }
    if (copyListeners) {
        clone->CopyEventListeners(*this);
    }
    if (copyData) {
        copy.data = impl_->data;
    }
    if (deep && impl_->shadowRootMode != ClosedShadowRoot) {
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
    return impl_->attributes;
}

std::wstring Element::GetAttribute(const std::wstring& name) const
{
    const auto found = impl_->attributes.find(name);
    return found != impl_->attributes.end() ? found->second->GetValue() : std::wstring();
}

bool Element::HasAttribute(const std::wstring& name) const
{
    return impl_->attributes.contains(name);
}

bool Element::StoreAttribute(const std::wstring& name, const std::wstring& value)
{
    const auto found = impl_->attributes.find(name);
    if (found != impl_->attributes.end() && found->second->GetValue() == value) {
        return false;
    }
    impl_->attributes[name] = ObjectLocalPtr<Attr>(new Attr(name, value));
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
        ApplyDisabledAttribute(value == L"true");
    } else if (name == L"title") {
        Document* document = FindDocument();
        if (document != nullptr && document->GetTooltip() && document->GetHoveredElement().Get() == this) {
            if (value.empty()) {
                document->HideTooltip();
            } else {
                document->ShowTooltip(-1, -1, value);
            }
        }
    }
    if (IsConnectedCustomElement()) {
        OnAttributeChanged({name});
    }
}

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
    for (const std::wstring& name : names) {
        impl_->attributes.erase(name);
    }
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
    impl_->data[name] = value;
}

Variant Element::GetData(const std::wstring& name) const
{
    const auto found = impl_->data.find(name);
    return found != impl_->data.end() ? found->second : Variant();
}

bool Element::HasData(const std::wstring& name) const
{
    return impl_->data.contains(name);
}

void Element::RemoveData(const std::wstring& name)
{
    impl_->data.erase(name);
}

std::vector<std::wstring> Element::GetDataNames() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, value] : impl_->data) {
        names.push_back(name);
    }
    return names;
}

void Element::SetId(const std::wstring& id)
{
    impl_->id = id;
}

std::wstring Element::GetId() const
{
    return impl_->id;
}

void Element::ClassesChanged()
{
    std::wstring joined;
    for (const std::wstring& name : impl_->classes) {
        if (!joined.empty()) {
            joined += L' ';
        }
        joined += name;
    }
    impl_->className = std::move(joined);
    InvalidateStyle();
}

void Element::SetClass(const std::set<std::wstring>& classes)
{
    impl_->classes = classes;
    ClassesChanged();
}

void Element::SetClass(const std::wstring& name)
{
    SetClass(std::set<std::wstring>{name});
}

void Element::AddClass(const std::wstring& name)
{
    if (impl_->classes.insert(name).second) {
        ClassesChanged();
    }
}

void Element::RemoveClass(const std::wstring& name)
{
    if (impl_->classes.erase(name) > 0) {
        ClassesChanged();
    }
}

bool Element::HasClass(const std::wstring& name) const
{
    return impl_->classes.contains(name);
}

std::set<std::wstring> Element::GetClass() const
{
    return impl_->classes;
}

std::wstring Element::GetClassName() const
{
    return impl_->className;
}

void Element::SetTabIndex(std::int32_t index)
{
    impl_->tabIndex = index;
}

std::int32_t Element::GetTabIndex() const
{
    return impl_->tabIndex;
}

void Element::RemoveTabIndex()
{
    impl_->tabIndex = kNoTabIndex;
}

bool Element::HasTabIndex() const
{
    return impl_->tabIndex != kNoTabIndex;
}

void Element::Focus()
{
    if (!HasTabIndex()) {
        return;
    }
    if (Document* document = FindDocument()) {
        const ObjectLocalPtr<Node> held = document->GetRootNode();
        document->SetActiveElement(GetElementLocalPtr());
    }
}

void Element::Blur()
{
    Document* document = FindDocument();
    if (document != nullptr && document->GetActiveElement().Get() == this) {
        const ObjectLocalPtr<Node> held = document->GetRootNode();
        document->SetActiveElement(ObjectLocalPtr<Element>());
    }
}

ObjectLocalPtr<cssom::CssStyleDeclaration> Element::GetStyle()
{
    if (!impl_->inlineStyle) {
        impl_->inlineStyle.Reset(new cssom::CssStyleDeclaration);
        impl_->inlineStyle->SetOwner(GetNodeLocalPtr());
    }
    return impl_->inlineStyle;
}

Variant Element::GetStyle(cssom::CssPropertyName name) const
{
    if (impl_->inlineStyle && impl_->inlineStyle->GetProperties().contains(name)) {
        return impl_->inlineStyle->GetPropertyValue(name);
    }
    if (impl_->computedStyle) {
        return impl_->computedStyle->GetPropertyValue(name);
    }
    return Variant();
}

bool Element::HasInlineStyle() const
{
    return impl_->inlineStyle && !impl_->inlineStyle->GetProperties().empty();
}

void Element::SetComputedStyle(ObjectLocalPtr<cssom::CssStyleDeclaration> style)
{
    impl_->computedStyle = std::move(style);
}

ObjectLocalPtr<cssom::CssStyleDeclaration> Element::GetComputedStyle() const
{
    return impl_->computedStyle;
}

std::int32_t Element::GetShadowRootMode() const
{
    return impl_->shadowRootMode;
}

bool Element::IsShadowRoot() const
{
    return impl_->shadowRootMode != NoShadowRoot;
}

bool Element::IsOpenShadowRoot() const
{
    return impl_->shadowRootMode == OpenShadowRoot;
}

bool Element::IsCloseShadowRoot() const
{
    return impl_->shadowRootMode == ClosedShadowRoot;
}

void Element::SetShadowRootMode(std::int32_t mode)
{
    impl_->shadowRootMode = mode;
}

void Element::SetConnected(bool)
{
}

bool Element::IsConnected() const
{
    return false;
}

std::wstring Element::GetStyleString() const
{
    return std::wstring();
}

void Element::OnAttributeChanged(const std::set<std::wstring>&)
{
}

void Element::ApplyDisabledAttribute(bool)
{
}

bool Element::IsConnectedCustomElement() const
{
    return IsShadowRoot() && IsConnected();
}

ObjectLocalPtr<Element> Element::GetElementLocalPtr() const
{
    return GetNodeLocalPtr().Cast<Element>();
}

}  // namespace norvane::tessel::dom
