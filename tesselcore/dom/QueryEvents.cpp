/*
 * Adds and removes event listeners, and sets attributes or calls handlers, on the nodes a Query
 * holds in nodes_. The per-event binders and the uri form of Custom lead into Bind, which
 * registers one listener under one key on each node. CustomAttr and CustomCall reach custom
 * elements through ForEachCustomElement, which tests nodes against a selector and can descend into
 * their subtrees, while Call and CallAsync look only at the nodes themselves. Methods return the
 * Query for chaining, except Call, which returns the reply text.
 */
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/dom/detail/NodeKinds.h"
#include "tesselcore/runtime/Utility.h"

#include <memory>

namespace norvane::tessel {

using dom::EventListener;
using dom::EventType;
using dom::detail::AsCustomElement;
using dom::detail::AsElement;

Query& Query::Bind(EventType type, const EventListener& fn, bool useCapture, const std::wstring& name)
{
    // The key is made once, before the loop, so one listener has the same key on all nodes. A
    // generated key is not handed back to the caller, so a listener that must later be removed by
    // Unbind needs a name of its own.
    const std::wstring key = name.empty() ? Utility::GetUuid() : name;
    for (const NodeHandle& node : nodes_) {
        node->AddEventListener(type, key, fn, useCapture);
    }
    return *this;
}

Query& Query::Unbind(EventType type, const std::wstring& name, bool useCapture)
{
    for (const NodeHandle& node : nodes_) {
        node->RemoveEventListener(type, name, useCapture);
    }
    return *this;
}

Query& Query::UnbindDocumentEvent(const ObjectLocalPtr<dom::Document>& document, EventType type,
                                  const std::wstring& name, bool useCapture)
{
    // A null document or an empty name leaves the listeners as they are.
    if (document && !name.empty()) {
        document->RemoveEventListener(type, name, useCapture);
    }
    return *this;
}

// Defines a method that forwards to Bind with a fixed event type: Click(fn, false, L"a") becomes
// Bind(EventType::Click, fn, false, L"a"). The binder made for Custom takes no uri and passes on
// events of that type unfiltered; the overload below filters them.
#define TESSEL_QUERY_BINDER(Binder, type)                                                                  \
    Query& Query::Binder(const EventListener& fn, bool useCapture, const std::wstring& name)              \
    {                                                                                                      \
        return Bind(EventType::type, fn, useCapture, name);                                                \
    }

TESSEL_QUERY_BINDER(FocusIn, FocusIn)
TESSEL_QUERY_BINDER(FocusOut, FocusOut)
TESSEL_QUERY_BINDER(Focus, Focus)
TESSEL_QUERY_BINDER(Blur, Blur)
TESSEL_QUERY_BINDER(Select, Select)
TESSEL_QUERY_BINDER(KeyDown, KeyDown)
TESSEL_QUERY_BINDER(KeyUp, KeyUp)
TESSEL_QUERY_BINDER(Input, Input)
TESSEL_QUERY_BINDER(Click, Click)
TESSEL_QUERY_BINDER(DblClick, DblClick)
TESSEL_QUERY_BINDER(ContextMenu, ContextMenu)
TESSEL_QUERY_BINDER(MouseMove, MouseMove)
TESSEL_QUERY_BINDER(MouseOver, MouseOver)
TESSEL_QUERY_BINDER(MouseOut, MouseOut)
TESSEL_QUERY_BINDER(MouseEnter, MouseEnter)
TESSEL_QUERY_BINDER(MouseLeave, MouseLeave)
TESSEL_QUERY_BINDER(MouseDown, MouseDown)
TESSEL_QUERY_BINDER(MouseUp, MouseUp)
TESSEL_QUERY_BINDER(Wheel, Wheel)
TESSEL_QUERY_BINDER(ContextMenuDown, ContextMenuDown)
TESSEL_QUERY_BINDER(ContextMenuUp, ContextMenuUp)
TESSEL_QUERY_BINDER(Scroll, Scroll)
TESSEL_QUERY_BINDER(Resize, Resize)
TESSEL_QUERY_BINDER(Redraw, Redraw)
TESSEL_QUERY_BINDER(Custom, Custom)

#undef TESSEL_QUERY_BINDER

Query& Query::Custom(const std::wstring& uri, const EventListener& fn, bool useCapture, const std::wstring& name)
{
    // The uri is matched before fn sees the event, so fn hears only its own uri.
    return Bind(EventType::Custom, [uri, fn](ObjectLocalPtr<dom::Event> event) {
        // The listener holds copies of uri and fn because it can run after this call has returned.
        // An event of another class gives null here and does not reach fn.
        const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
        if (custom != nullptr && custom->GetUri() == uri) {
            fn(std::move(event));
        }
    }, useCapture, name);
}

// Walks the subtree in document order, acting on a node before its children. A node that doesn't
// match is still descended into, and so is one that does, so nested matches are acted on too.
// Children that are not elements are skipped. The next sibling is read after the child's subtree
// is done, so the action must not move or remove the nodes being walked.
template <typename Action>
void Query::VisitCustomElements(const NodeHandle& node, const std::wstring& selector, const Action& action)
{
    if (dom::HtmlCustomElement* custom = AsCustomElement(node); custom != nullptr && Matches(node, selector)) {
        action(*custom);
    }
    for (NodeHandle child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (AsElement(child) != nullptr) {
            VisitCustomElements(child, selector, action);
        }
    }
}

template <typename Action>
void Query::ForEachCustomElement(bool recursive, const std::wstring& selector, const Action& action) const
{
    // Nodes are handled one by one without removing overlaps: if nodes_ holds an element and its
    // matching custom child, a recursive run acts on the child twice.
    for (const NodeHandle& node : nodes_) {
        if (AsElement(node) == nullptr) {
            continue;
        }
        if (recursive) {
            VisitCustomElements(node, selector, action);
        } else if (dom::HtmlCustomElement* custom = AsCustomElement(node); custom != nullptr && Matches(node, selector)) {
            action(*custom);
        }
    }
}

Query& Query::CustomAttr(const std::wstring& name, const std::wstring& value, bool recursive,
                         const std::wstring& selector)
{
    ForEachCustomElement(recursive, selector,
                         [&](dom::HtmlCustomElement& element) { element.SetAttribute(name, value); });
    return *this;
}

// Asks only the first custom element in nodes_ and returns what it replies before OnCall returns.
// The result is empty when there is no custom element or no reply came in time.
std::wstring Query::Call(const std::wstring& name, const std::wstring& param)
{
    for (const NodeHandle& node : nodes_) {
        dom::HtmlCustomElement* custom = AsCustomElement(node);
        if (custom == nullptr) {
            continue;
        }
        // The handler may keep the reply and call it after this call has returned: the cell it writes
        // outlives the call, and closes when the call returns, also by an exception.
        struct ResultCell {
            std::wstring text;
            bool open = true;
        };
        const auto cell = std::make_shared<ResultCell>();
        const struct Closer {
            std::shared_ptr<ResultCell> cell;
            ~Closer() { cell->open = false; }
        } closer{cell};
        custom->OnCall(name, param, [cell](const std::wstring& text) {
            if (cell->open) {
                cell->text = text;
            }
        });
        // The text is copied into the result before closer shuts the cell. If the handler replied
        // several times during the call, the last reply counts.
        return cell->text;
    }
    return std::wstring();
}

// Unlike Call, this reaches each custom element in nodes_ and hands the same reply to all of them,
// so it can run once for each element, or later than this call.
Query& Query::CallAsync(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    for (const NodeHandle& node : nodes_) {
        if (dom::HtmlCustomElement* custom = AsCustomElement(node)) {
            custom->OnCall(name, param, reply);
        }
    }
    return *this;
}

Query& Query::CustomCall(const std::wstring& name, const std::wstring& param, const Reply& reply, bool recursive,
                         const std::wstring& selector)
{
    ForEachCustomElement(recursive, selector,
                         [&](dom::HtmlCustomElement& element) { element.OnCall(name, param, reply); });
    return *this;
}

}  // namespace norvane::tessel
