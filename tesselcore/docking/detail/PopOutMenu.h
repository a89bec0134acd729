#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail {

// The context menu of a panel's content with its one entry "弹出", which pops the right-clicked
// panel's window out of the layout into a floating dialog at the entry, then re-fixes the layout.
class PopOutMenu {
public:
    // When the menu is offered: a layout panel's only with more than one container or label, one that
    // a panel split made only with two containers or more, one that an outer split made always.
    enum class Offer { Layout, PanelSplit, OuterSplit };

    // Opens the menu at the context-menu event's page position when the body's layout offers it.
    static void Open(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& contextMenu,
                     Offer offer);

private:
    static bool Offered(const ObjectLocalPtr<dom::Document>& document, Offer offer);
    static void PopOut(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& click,
                       const Query& clicked);
};

}  // namespace norvane::tessel::ui::detail
