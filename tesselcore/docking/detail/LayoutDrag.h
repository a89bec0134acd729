#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

namespace norvane::tessel::ui::detail::multiwnd {

// Where a window dragged over the simple multi-window layout would go.
enum DropZone { None = 0, BeforeTab = 1, AfterTab = 2, EmptyLayout = 3, Top = 4, Right = 5, Bottom = 6, Left = 7 };

// The target of BeforeTab and AfterTab is a tab, or for AfterTab over a row without tabs that row's panel.
struct DropTarget {
    int zone = None;
    Query target;
    Rect rect;
};

// The drag of a tab, or of a whole panel by the empty part of its title row: past 20 px an indicator
// shows the zone under the pointer and a copy of the tab or title follows it; the release docks
// there, or, over no tab and no zone, floats the window or the panel in a dialog. A release over a tab
// that offers no zone, such as the tab's own place, changes nothing.
class LayoutDrag {
public:
    static void Start(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget,
                      const ObjectLocalPtr<dom::Event>& press, bool panelMode);

    // The zone at (x, y) for the dragged tab (in panel mode, the panel's first tab).
    static DropTarget HitTest(const Query& layoutTarget, float x, float y, const Query& dragged, bool panelMode);

private:
    LayoutDrag(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget,
               const ObjectLocalPtr<dom::Event>& press, bool panelMode);

    void OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const;
    void Release(const ObjectLocalPtr<dom::Document>& document, float x, float y) const;
    Query MakeGhost() const;

    ObjectLocalWeakPtr<dom::Document> document_;
    Query layoutTarget_;
    bool panelMode_;
    Query item_;
    Query title_;
    Query panel_;
    float startX_ = 0;
    float startY_ = 0;
};

}  // namespace norvane::tessel::ui::detail::multiwnd
