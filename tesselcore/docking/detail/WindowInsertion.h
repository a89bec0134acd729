#pragma once

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail {

// Docks dragged tabs and their windows at a drop zone: a split of the hit panel (2 top, 3 right,
// 4 bottom, 5 left), a join of its tabs (6), or a split of the whole layout at an outer edge (7 top,
// 8 left, 9 right, 10 bottom). Nothing changes when the zone is none of those, nothing is dragged or
// the target is too small for the split.
class WindowInsertion {
public:
    WindowInsertion(const ObjectLocalPtr<dom::Document>& document, const Query& dragged, const Query& content,
                    const MultiWndExtendUtility::HitTestWindowResult& result);

    // Whether the zone's target has room for the split, from the sizes of the last layout pass; a
    // join always has.
    bool Fits() const;
    // Inserts; false when nothing was inserted.
    bool Run();

private:
    // A new panel holding the dragged tabs and their windows.
    Query FillPanel() const;
    // What follows once the new panel is in the tree: its lone window's title rule and its menu.
    void Finish(Query& panel, bool outer) const;
    void SplitPanel();
    void JoinPanel();
    void SplitLayout();
    // Half of the target's laid-out size along the zone's axis.
    float Half(const Query& target) const;

    ObjectLocalPtr<dom::Document> document_;
    Query dragged_;
    Query content_;
    int zone_;
    Query target_;
};

}  // namespace norvane::tessel::ui::detail
