#pragma once

#include "tesselcore/dom/Attr.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Variant.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::cssom {
class CssStyleDeclaration;
}

namespace norvane::tessel::dom {

class MouseEvent;
class WheelEvent;

// The node of every tag: attributes, data values, id, classes, tab index, inline and computed style,
// scroll offsets, focus, and the default actions every element performs for events (wheel scrolling,
// scrollbar hover, paging and thumb dragging, hover and focus state).
class Element : public Node {
public:
    // The tab index of an element that has none.
    static constexpr std::int32_t kNoTabIndex = std::numeric_limits<std::int32_t>::min();
    enum ShadowRootMode : std::int32_t { NoShadowRoot = 0, OpenShadowRoot = 1, ClosedShadowRoot = 2 };

    Element();
    ~Element() override;

    // Paints the element's box: box shadow, background, background image or gradient, borders and
    // scrollbars, in that order; neither its children nor any text.
    void Draw(ObjectLocalPtr<RenderingContext>& context) override;
    NodeType GetNodeType() const override;
    // A new element of the same class with the attributes, classes, id, tab index and inline style; the
    // flags add the listeners, the data values and the children (not those of a closed shadow root).
    ObjectLocalPtr<Node> CloneNode(bool copyListeners, bool copyData, bool deep) const override;
    // A new, empty element of the same class.
    virtual ObjectLocalPtr<Element> CloneElement() const = 0;

    std::wstring GetTagName() const;
    // A copy of the map that holds the same attribute objects.
    std::map<std::wstring, ObjectLocalPtr<Attr>> GetAttributes() const;
    // Empty when absent.
    std::wstring GetAttribute(const std::wstring& name) const;
    bool HasAttribute(const std::wstring& name) const;
    // Nothing happens when the value is stored already. "href" on a link reloads its sheet, "disabled"
    // on an input sets its disabled flag, "title" updates the tooltip the document shows for this
    // element; a connected custom element is told.
    void SetAttribute(const std::wstring& name, const std::wstring& value);
    // Stores each attribute whose value differs (a changed "href" on a link reloads its sheet) and tells
    // a connected custom element once about the names stored.
    void SetAttribute(const std::vector<Attr>& attributes);
    // A connected custom element is told about the names whether or not any was there.
    void RemoveAttribute(const std::set<std::wstring>& names);
    void RemoveAttribute(const std::wstring& name);

    // A store of its own, apart from the attributes.
    void SetData(const std::wstring& name, const Variant& value);
    // A null value when absent.
    Variant GetData(const std::wstring& name) const;
    bool HasData(const std::wstring& name) const;
    void RemoveData(const std::wstring& name);
    std::vector<std::wstring> GetDataNames() const;

    // A changed id restyles the element.
    void SetId(const std::wstring& id);
    std::wstring GetId() const;
    // Each class change restyles the element; both forms of SetClass do so even for the same set.
    void SetClass(const std::set<std::wstring>& classes);
    // One class holding the whole text, blanks included.
    void SetClass(const std::wstring& name);
    void AddClass(const std::wstring& name);
    void RemoveClass(const std::wstring& name);
    bool HasClass(const std::wstring& name) const;
    std::set<std::wstring> GetClass() const;
    // The classes in ascending order joined by single blanks.
    std::wstring GetClassName() const;

    // -1 counts as set; Tab navigation skips it.
    void SetTabIndex(std::int32_t index);
    std::int32_t GetTabIndex() const;
    void RemoveTabIndex();
    bool HasTabIndex() const;

    // Makes an element with a tab index in a document the active element, with the focus events.
    void Focus();
    // Clears the focus when this element in a document is the active element.
    void Blur();

    // The inline declaration, made on first use; changing it restyles the element.
    ObjectLocalPtr<cssom::CssStyleDeclaration> GetStyle();
    // The inline value, else the computed value, else a null value.
    Variant GetStyle(cssom::CssPropertyName name) const;
    // The inline declaration holds a property.
    bool HasInlineStyle() const;
    // What the inline declaration's changes since the last call touched; nothing without one.
    std::vector<cssom::CssPropertyName> TakeInlineStyleChanges();
    // The declaration the style pass computed for the element.
    void SetComputedStyle(ObjectLocalPtr<cssom::CssStyleDeclaration> style);
    ObjectLocalPtr<cssom::CssStyleDeclaration> GetComputedStyle() const;

    // Clamped to the scroll range; a change raises one scroll event and marks the position.
    void SetScrollTop(int value);
    void SetScrollLeft(int value);
    int GetScrollTop() const;
    int GetScrollLeft() const;
    // True inside the borders and outside the scrollbars, bounds included.
    bool IsPointInClientArea(float x, float y) const;

    std::int32_t GetShadowRootMode() const;
    bool IsShadowRoot() const;
    bool IsOpenShadowRoot() const;
    bool IsCloseShadowRoot() const;

    // A custom element connects and disconnects with its document; other elements ignore it.
    virtual void SetConnected(bool connected);
    virtual bool IsConnected() const;
    // The CSS text that styles the content of a closed shadow root; empty for other elements.
    virtual std::wstring GetStyleString() const;

protected:
    void ProcessEvent(ObjectLocalPtr<Event>& event) override;
    // Only a custom element's constructor sets it.
    void SetShadowRootMode(std::int32_t mode);
    // A connected custom element hears about changed attributes; the default does nothing.
    virtual void OnAttributeChanged(const std::set<std::wstring>& names);
    // The "disabled" attribute of an input: true for exactly "true"; the default does nothing.
    virtual void ApplyDisabledAttribute(bool disabled);
    ObjectLocalPtr<Element> GetElementLocalPtr() const;

private:
    struct RareFields;

    RareFields& Rare();
    // The rare fields, or the defaults of an element that has none.
    const RareFields& RareOrNone() const;
    bool StoreAttribute(const std::wstring& name, const std::wstring& value);
    void ClassesChanged();
    bool IsConnectedCustomElement() const;
    // Stores a new scroll offset of one axis; a change raises the scroll event and marks the position.
    bool ScrollTo(bool vertical, float value);
    void RaiseScrollEvent(float deltaX, float deltaY);
    int HitTestScrollbars(float x, float y) const;
    void OnScrollbarMouseMove(const MouseEvent& event);
    void OnScrollbarMouseDown(MouseEvent& event);
    void OnWheel(WheelEvent& event);
    void OnThumbDrag(Event& event, const ObjectLocalWeakPtr<Node>& document, const std::wstring& name);

    std::set<std::wstring> classes_;
    ObjectLocalPtr<cssom::CssStyleDeclaration> computedStyle_;
    std::unique_ptr<RareFields> rare_;
};

}  // namespace norvane::tessel::dom
