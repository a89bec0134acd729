#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Size.h"

#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::ui::detail {

// The class of every popup element, by which the popups around a node are found.
inline constexpr const wchar_t* kPopupClass = L"tessel-ui-popup";
inline constexpr const wchar_t* kPopupSelector = L".tessel-ui-popup";

// What a control that floats an element of its own over the page keeps between its calls: the document
// of the last Build, the node that Open inserts the element into (weakly: Open uses it only while it
// lives) and the element, whose presence means built.
struct FloatingState {
    ObjectLocalPtr<dom::Document> document;
    ObjectLocalWeakPtr<dom::Node> parent;
    Query element;

    // The selection of the document's body; empty for an empty handle or a document without one.
    static Query BodyOf(const ObjectLocalPtr<dom::Document>& document);

    bool IsBuilt() const { return static_cast<bool>(element); }
    // Keeps the document and, when the selection holds a node, its first node as the parent.
    void Keep(const ObjectLocalPtr<dom::Document>& document, const Query& parent);
    // Appends the element as the parent's last child while the parent lives.
    void Insert() const;
};

// What a popup and a popup menu keep: the floating state whose element is the popup element.
struct PopupState : FloatingState {
    // A new, detached popup element.
    static Query MakePopupElement();
    // The popup element's inline left and top.
    void SetOffset(const tessel::Offset& offset);
};

// Detaches every popup element around the target (all), or the nearest one at or around it.
void ClosePopups(const Query& target, bool all);
// Detaches up to `levels` of the elements of the selector's class around the nodes (popup elements
// unless said otherwise), nearest first; none for levels <= 0. The detached ones, nearest first.
Query ClosePopupLevels(const Query& nodes, int levels, const std::wstring& selector = kPopupSelector);

// One opening of a popup element: the document listeners of its press types, bound in the capture
// phase under a fresh uuid, so that the handler runs before anything below the document sees a press.
// Copies are cheap and hold the document, the popup selection and the uuid.
class PopupOpening {
public:
    using Handler = std::function<void(const PopupOpening& opening, const ObjectLocalPtr<dom::Event>& event)>;

    PopupOpening(const PopupState& state, std::vector<dom::EventType> presses);

    const std::wstring& Uuid() const { return uuid_; }
    const Query& Popup() const { return popup_; }
    // Whether the event's target lies below this popup element; the element itself counts as outside.
    bool IsInside(const ObjectLocalPtr<dom::Event>& event) const;
    // Whether the popup element is an element that hangs in a document.
    bool IsInDocument() const;
    // Binds the handler, with a copy of this opening, for every press type.
    void Listen(Handler handler) const;
    // Detaches the popup element and unbinds this opening's listeners.
    void Close() const;

private:
    ObjectLocalPtr<dom::Document> document_;
    Query popup_;
    std::wstring uuid_;
    std::vector<dom::EventType> presses_;
};

}  // namespace norvane::tessel::ui::detail
