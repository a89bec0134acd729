#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"

#include <cstdint>

namespace norvane::tessel::ui {

// The static algorithms over a docking layout's element tree, which is the layout's whole state: the
// counts, flex-basis amendments and contractions of its splits, the drop zones under a dragged window,
// the tab rows' widths, the borders, and closing, selecting and popping out windows. Sizes are those of
// the last layout pass; nothing here lays the page out or throws.
class MultiWndExtendUtility {
public:
    // The widest and the narrowest tab of a row.
    static const int iThresholdWidth = 98;
    static const int iMinThresholdWidth = 28;
    // The smallest width and height of a docked window.
    static const int fMinWidht = 96;
    static const int fMinHeight = 50;
    // The long and the short side of an external indicator.
    static const int iExternalWidth = 72;
    static const int iExternalHeight = 20;
    // The side of the middle panel indicator and the short side of the four around it.
    static const int iIndicatorWidht = 30;
    static const int iIndicatorHeight = 20;
    // What a tab row keeps free at its right end.
    static const int iTabsRightSpaceWidth = 20;
    // The gap between the middle panel indicator and each side one.
    static const int iMargin = 3;
    static const bool bIsShowDebug = false;
    static const bool bIsReleaseVersions = false;

    // The drop zone under the pointer: 0 none; 2 top, 3 right, 4 bottom, 5 left and 6 middle of the
    // panel qTarget; 7 top, 8 left, 9 right and 10 bottom of the whole layout qTarget. rcPreview is where
    // the window would appear; bIsForbidden tells that it would leave windows below the minimum size.
    struct HitTestWindowResult {
        std::int32_t iHitType = 0;
        Query qTarget;
        Rect rcPreview;
        bool bIsForbidden = false;
    };

    // Counts and amendments of the splits.
    // Pins width and height of every element without a length flex-basis to its laid-out size.
    static void ToFixedModel(Query set);
    // Of the horizontal pair that starts at c, the part that had a length basis (else the next) keeps
    // its laid-out width fixed and the other flexes.
    static void AmendContainerHorizontal(Query c);
    static void AmendContainerVertical(Query c);
    // Removes the inline height of the top containers of every main frame of q's body.
    static void AmendFrameHeight(Query q);
    // Pushes c and its neighbour back to their minimum heights (widths), then walks down.
    static void InnerVerticalContraction(Query c, int depth);
    static void InnerHorizontalContraction(Query c, int depth);
    // Fixes one part of every three-child split of that kind in c's subtree at 50 px per part.
    static void SetHorizontalLeftFlexBase(Query c);
    static void SetHorizontalRightFlexBase(Query c);
    static void SetVerticalTopFlexBase(Query c);
    static void SetVerticalBottomFlexBase(Query c);
    // The most resizers of that kind crossed along one line through c's three-child splits.
    static int GetMaxHorizontalContainerNum(Query c);
    static int GetMaxVerticalContainerNum(Query c);
    // Both amendments on every container below q, depth first.
    static void SearchContainerNode(Query q);

    // Drop zones.
    static HitTestWindowResult HitTestWindow(Query layout, float x, float y, Query& dragged, bool skipOwnPanel);
    static Rect GetIndicatorExternalRectTop(Query layout);
    static Rect GetIndicatorExternalRectBottom(Query layout);
    static Rect GetIndicatorExternalRectLeft(Query layout);
    static Rect GetIndicatorExternalRectRight(Query layout);
    // The position of the title item among its parent's element children.
    static int GetTitleItemIndex(Query& item);

    // Tab rows and the panes beside a resizer.
    // Shares each title row's width among its tabs and decides which close buttons show.
    static void TabsLayoutChange(Query& rows);
    // Keeps one pane beside the resizer fixed within limits; count is the number of resizers of its kind.
    static void AmendVerticalLayout(Query resizer, int count);
    static void AmendHorizontalLayout(Query resizer, int count);

    // Borders, tab presses and the last window.
    // Only the containers that directly frame a panel keep a border, in the body around q's main frame.
    static void ClearWindowBorder(Query q);
    // Reads and changes nothing.
    static void ShowHorizontalStatus(Query q);
    // The pressed look of the tab that holds q, until the next mouse-up in the body.
    static void SelectTabItem(ObjectLocalPtr<dom::Document>& document, Query& q);
    // Whether the layout of q's main frame holds at most one panel and exactly one tab.
    static bool IsOnlyOneStaticContainer(Query q);
    // Hides every close button of q's layout when one window is left, else shows them after the task.
    static void HideOnlyOneContainerCloseBtn(Query q, ObjectLocalPtr<dom::Document>& document);

    // Windows.
    // Docks the dragged tabs and their windows at the zone of the result; false, with nothing changed,
    // when nothing is dragged, the zone is none of 2 to 10 or its target is too small for the split.
    static bool ProcessInsertWindow(ObjectLocalPtr<dom::Document>& document, Query& dragged, Query& content,
                                    HitTestWindowResult& result, Query& layout);
    // Takes the window of the title item out of its panel, collapsing what it leaves empty.
    static void ProcessCloseWindow(ObjectLocalPtr<dom::Document>& document, Query& item);
    // Makes the window of the set's first title item the visible one of its panel.
    static void ProcessSelectWindow(Query& item, bool unused);
    // Moves the title item's window alone into a floating dockable dialog, at offset unless it is
    // (-100, -100).
    static void PopWindow(ObjectLocalPtr<dom::Document>& document, Query& item, const tessel::Offset& offset);
};

}  // namespace norvane::tessel::ui
