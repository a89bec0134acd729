#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail {

// The pointer entering a menu item: the sub-menus shown in its menu close, and a shown copy of the
// item's sub-menu template opens in a popup of its own, 2 px right of the item and top-aligned with
// it, whose sub-items close every popup around them when clicked. Sub-items get no hover, so sub-menus
// do not nest.
class SubMenuHover {
public:
    explicit SubMenuHover(ObjectLocalPtr<dom::Document> document);

    // The MouseEnter listener of an item; it holds the document.
    dom::EventListener Listener() const;

private:
    void Enter(const ObjectLocalPtr<dom::Event>& event) const;

    ObjectLocalPtr<dom::Document> document_;
};

}  // namespace norvane::tessel::ui::detail
