#pragma once

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

#include <array>
#include <string>

namespace norvane::tessel::ui::detail {

// What the dragged dialog shows for the drop zone under the pointer: no zone clears the not-allowed
// cursor, the title's see-through look and the preview; a zone the layout accepts makes the title
// see-through and shows the preview at the zone's rectangle; a refused side or outer zone shows the
// not-allowed cursor instead. Every zone takes the pressed look off the preview's marks.
void ShowDropFeedback(const MultiWndExtendUtility::HitTestWindowResult& hit, Query dialog, Query title, Query preview,
                      Query activeMarks);

// The title drag of a docking dialog: the dialog follows the pointer until the release, frees its
// slot in the minimised row at the first event, and over a multi-window layout in the page's main
// frame shows the drop indicators and the preview of the zone under the pointer. The release records
// the normal geometry, docks a popped-out panel at an accepted zone, tells the layout's relay, and
// pulls the dialog back so that it stays reachable. A modal or minimised dialog, or one whose panel
// keeps its layout, only moves. A press on a title button moves nothing, and its release still does
// the rest.
//
// The drag lives in two document listeners named by a uuid of its own, each with its own copy of the
// drag, so that two drags never unbind each other; it never touches the DialogExtend, which an open
// frame outlives.
class DialogDrag {
public:
    // The MouseDown listener of the title.
    static dom::EventListener StartHandler(const ObjectLocalPtr<dom::Document>& document);

private:
    DialogDrag(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press);

    static void Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press);
    void OnEvent(const ObjectLocalPtr<dom::Event>& event);
    void Move(const ObjectLocalPtr<dom::MouseEvent>& event) const;
    void Release(const ObjectLocalPtr<dom::MouseEvent>& event) const;
    // Whether the dialog may show indicators and dock: no panel in it keeps its layout, and it is
    // neither modal nor minimised.
    bool MayDock(const Query& modal, const Query& minimised) const;
    void PlaceCross(float x, float y) const;
    MultiWndExtendUtility::HitTestWindowResult HitAt(float x, float y) const;
    void HideIndicators() const;

    ObjectLocalWeakPtr<dom::Document> document_;
    std::wstring name_;
    Query dialog_;
    bool onButton_ = false;
    Query mainFrame_;
    Query panels_;
    Query maxButton_;
    Rect mainRect_;
    Query title_;
    Query activeMarks_;
    Query modal_;
    Query minimised_;
    bool firstDone_ = false;
    Query preview_;
    std::array<Query, kIndicatorCount> indicators_;
    Rect externalLeft_;
    Rect externalRight_;
    Rect externalTop_;
    Rect externalBottom_;
};

}  // namespace norvane::tessel::ui::detail
