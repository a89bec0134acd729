#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"

namespace norvane::tessel::ui::detail {

// The drag of a tab out of its row: past 20 px from the press a ghost of the tab follows the pointer,
// the drop indicators show at the layout's edges and over the panel under the pointer, and the preview
// frame shows where the window would land. The release docks the window there or, over no zone, pops
// it out at the pointer. A drop that the zone forbids or whose split would not fit leaves the tab
// where it was. After a drop or a pop-out only the containers framing a panel keep a border.
class TabDrag {
public:
    // Starts the drag of the tab pressed in the target, the control's element that holds the drag's
    // elements.
    static void Start(const ObjectLocalPtr<dom::Document>& document, const Query& target,
                      const ObjectLocalPtr<dom::Event>& press);

private:
    TabDrag(const ObjectLocalPtr<dom::Document>& document, const Query& target, const ObjectLocalPtr<dom::Event>& press);

    void OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const;
    void Move(float x, float y, bool near) const;
    void Release(float x, float y) const;
    // The ghost of the tab: a floating window's title bar.
    Query MakeGhost() const;
    void PlacePanelIndicators(float x, float y) const;
    // The target's child of the class.
    Query Part(const wchar_t* className) const;

    ObjectLocalWeakPtr<dom::Document> document_;
    Query target_;
    Query item_;
    Query layout_;
    float startX_ = 0;
    float startY_ = 0;
    Rect left_;
    Rect right_;
    Rect top_;
    Rect bottom_;
};

}  // namespace norvane::tessel::ui::detail
