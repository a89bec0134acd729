#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Size.h"
#include "tesselcore/ui/UIBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::ui {

// A menu in a popup: Build makes the menu element ("tessel-ui-popup-menu"), which becomes the target,
// inside a popup element ("tessel-ui-popup"); items come from single calls, from two parallel lists or
// from a JSON description with selection marks and sub-menus, which show on hover; a click on an item
// goes to the item callback, whose result says how many popups around the item close. Like Popup it is
// a builder and a handle: the elements and their handlers keep what they need.
//
// Every operation but Build, Close and IsOpen throws "StatusError: have not built control" before
// Build; Close throws "StatusError: have not attached target" on an empty target.
class PopupMenu : public UIBase {
public:
    // (label, data, item) of a clicked item; the result is the number of popups around the item to close.
    using ItemClick = std::function<int(const std::wstring& label, const std::wstring& data, Query& item)>;

    PopupMenu();
    // A target given here is replaced by Build.
    explicit PopupMenu(Query& target);
    explicit PopupMenu(Query&& target);
    ~PopupMenu() override;

    // Build with the document's body as the parent.
    PopupMenu& Build(const ObjectLocalPtr<dom::Document>& document);
    // Makes a new menu element, which becomes the target, inside a new popup element; an empty parent
    // keeps the parent given before. Inserts nothing into the document.
    PopupMenu& Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent);
    PopupMenu& SetWidth(float width);
    // Also lets a taller list scroll (inline overflow-y auto).
    PopupMenu& SetHeight(float height);

    // One item showing the label as plain text, disabled by the class "tessel-ui-popup-menu-item-disabled".
    PopupMenu& AddItem(const std::wstring& label, const std::wstring& data, bool disabled);
    // One item per index of the shorter list, the label parsed as markup.
    PopupMenu& AddItemList(const std::vector<std::wstring>& labels, const std::vector<std::wstring>& datas);
    PopupMenu& AddItemList(const std::wstring& json);
    // The items of a JSON menu description ({"menu": [{"menu-label": ..., "sub-menu": [...]}, ...]});
    // an entry whose label is matchLabel and whose sub-menu is empty gets extra's nodes as its sub-menu.
    // Every item of the menu then shows its sub-menu when the pointer enters it. Text that is not JSON
    // adds nothing. A label or icon that is not well-formed markup throws the parser's ParseError and
    // adds nothing.
    PopupMenu& AddItemList(const std::wstring& json, const std::wstring& matchLabel, Query extra);

    PopupMenu& SetOffset(const tessel::Offset& offset);
    // Binds this opening's outside-press listeners (mouse down, wheel, context menu) and inserts the
    // popup element; the first press outside closes the menu, with no callback.
    PopupMenu& Open();
    // Caps the height at the menu element's float data "max-height" when its items would be taller,
    // marks the popup element with the data "uuid" of the opening, binds the press listeners (mouse
    // down, wheel, context-menu down) and inserts the popup element. The next press outside calls
    // onClose, even after something else closed the menu, and removes the listeners; a press inside a
    // menu that holds a disabled item or one marked "tessel-ui-popup-menu-item-has-sub" stops there.
    PopupMenu& Open2(dom::EventListener onClose);
    // Adds one more item-click handler to the menu element.
    PopupMenu& OnItemClick(ItemClick fn);
    // As Popup::Close, from the menu element.
    PopupMenu& Close(bool all);
    // Whether the target holds a node: from Build on, and still after the menu closed.
    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
