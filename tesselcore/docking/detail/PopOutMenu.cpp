/*
 * Puts a one-entry context menu over a docked panel and carries out that entry. Open asks Offered
 * whether the layout has enough parts, then builds the popup and ties a click on its entry to
 * PopOut. PopOut moves the window out, closes the menu and queues the re-fixing of the top
 * containers for after the next layout pass.
 */
#include "tesselcore/docking/detail/PopOutMenu.h"

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"

namespace norvane::tessel::ui::detail {

using namespace extend;

bool PopOutMenu::Offered(const ObjectLocalPtr<dom::Document>& document, Offer offer)
{
    const Query containers = BodyOf(document).Find(Dot(kContainer));
    switch (offer) {
    case Offer::Layout:
        return containers.GetLength() > 1 || containers.Find(Dot(kLabel)).GetLength() > 1;
    case Offer::PanelSplit:
        return containers.GetLength() >= 2;
    case Offer::OuterSplit:
        return true;
    }
    return false;
}

void PopOutMenu::Open(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& contextMenu,
                      Offer offer)
{
    if (!Offered(document, offer)) {
        return;
    }
    Query menu = MakePopOutMenu();
    const Query clicked(contextMenu->GetTarget());
    // The handler holds the document weakly, so an open menu does not keep it alive. It also
    // captures the right-clicked node, because the click's own target is the menu entry and says
    // nothing about the panel.
    const ObjectLocalWeakPtr<dom::Document> weak = document;
    menu.Find(L".container-droup-down-pop-item").Click([weak, clicked](ObjectLocalPtr<dom::Event> click) {
        if (const ObjectLocalPtr<dom::Document> alive = weak.Lock()) {
            PopOut(alive, click, clicked);
        }
    });
    const auto mouse = contextMenu.Cast<dom::MouseEvent>();
    Popup(menu).Build(document, false).SetOffset(tessel::Offset(mouse->GetPageX(), mouse->GetPageY())).Open(nullptr);
}

void PopOutMenu::PopOut(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& click,
                        const Query& clicked)
{
    ObjectLocalPtr<dom::Document> page = document;
    const Query body = BodyOf(document);
    const Query item(click->GetTarget());
    // A tab counts once for every container around it, so a split with one tab still pops it out.
    if (body.Find(Dot(kContainer)).Find(Dot(kTab)).GetLength() > 1) {
        // Read before ClosePopup below, while the entry is still in the open menu.
        const tessel::Offset position = item.Offset();
        const Query panel = clicked.ClosestEx(Dot(kPanel));
        Query images = panel.Find(Dot(kCloseImage));
        Query selected = panel.Find(Dot(kLabelActive));
        // With exactly one close image in the panel, that image is handed over; with none or, say,
        // 3, the active label is.
        MultiWndExtendUtility::PopWindow(page, images.GetLength() == 1 ? images : selected, position);
        ClearBordersIn(body);
    }
    UI::ClosePopup(item, 1);
    const Query tops = body.Find(Dot(kMainFrame)).Children(Dot(kContainer));
    // Queued even when nothing was popped out; tops is captured by value because the job runs
    // after this method has returned.
    PostAfterLayout(document, [tops] {
        MultiWndExtendUtility::ToFixedModel(tops);
        MultiWndExtendUtility::SearchContainerNode(tops);
    });
}

}  // namespace norvane::tessel::ui::detail
