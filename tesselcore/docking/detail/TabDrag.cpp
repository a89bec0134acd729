/*
 * Carries a pressed tab through a mouse drag and, on release, docks its window, pops it out or
 * leaves it where it was. Start copies a TabDrag into the drag callback, and OnDrag sends mouse
 * moves to Move and other events to Release. The object stays constant after the press; what
 * changes lives in the DOM as children of the target: the ghost, the preview frame and the
 * indicators. Move builds and places them, and Release reads them to learn whether a drag took
 * place, clears them and hands the drop on.
 */
#include "tesselcore/docking/detail/TabDrag.h"

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/docking/detail/WindowInsertion.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/ui/UI.h"

#include <cmath>
#include <string>

namespace norvane::tessel::ui::detail {

using namespace extend;
using cssom::CssPropertyName;

namespace {

// Pixels on each axis, inclusive: a pointer 20 px away on both axes still counts as near the
// press, 21 px on either one does not.
constexpr float kThreshold = 20;
constexpr float kGhostWidth = 408;
constexpr float kGhostPadding = 12;
// Release compares the top edge indicator's display with this to tell a running drag from a plain
// click.
constexpr int kDisplayFlex = 4;

constexpr const wchar_t* kFrame = L"tessel-ui-multiwnd-extend-drag-indicator-frame";
// These names rest on the order of kIndicatorClasses: 0 to 3 are the layout's edges, 4 to 8 the
// cross over a panel. A reordering there would put the rectangles on the wrong elements.
constexpr const wchar_t* kExternalTop = kIndicatorClasses[0];
constexpr const wchar_t* kExternalBottom = kIndicatorClasses[1];
constexpr const wchar_t* kExternalLeft = kIndicatorClasses[2];
constexpr const wchar_t* kExternalRight = kIndicatorClasses[3];
constexpr const wchar_t* kMiddle = kIndicatorClasses[4];
constexpr const wchar_t* kTop = kIndicatorClasses[5];
constexpr const wchar_t* kBottom = kIndicatorClasses[6];
constexpr const wchar_t* kLeft = kIndicatorClasses[7];
constexpr const wchar_t* kRight = kIndicatorClasses[8];

// The title bar buttons of a floating window: minimise, maximise, close.
constexpr const wchar_t* kGhostButtons[] = {L"&#xe6ab;", L"&#xe72d;", L"&#xe6a6;"};

void Place(Query element, const Rect& box)
{
    element.Show().Offset(tessel::Offset(box.left, box.top)).Width(box.GetWidth()).Height(box.GetHeight());
}

}  // namespace

// Parents runs from the nearest ancestor outwards, so the last main frame is the outermost. The
// four edge rectangles are measured once here and reused by each move, so they do not follow a
// layout that changes size during the drag.
TabDrag::TabDrag(const ObjectLocalPtr<dom::Document>& document, const Query& target,
                 const ObjectLocalPtr<dom::Event>& press)
    : document_(document), target_(target)
{
    const Query pressed(press->GetTarget());
    const Query frames = pressed.Parents(Dot(kMainFrame));
    layout_ = frames.Eq(frames.GetLength() - 1);
    item_ = pressed.Closest(Dot(kTab));
    const auto mouse = press.Cast<dom::MouseEvent>();
    startX_ = mouse->GetPageX();
    startY_ = mouse->GetPageY();
    left_ = MultiWndExtendUtility::GetIndicatorExternalRectLeft(layout_);
    right_ = MultiWndExtendUtility::GetIndicatorExternalRectRight(layout_);
    top_ = MultiWndExtendUtility::GetIndicatorExternalRectTop(layout_);
    bottom_ = MultiWndExtendUtility::GetIndicatorExternalRectBottom(layout_);
}

void TabDrag::Start(const ObjectLocalPtr<dom::Document>& document, const Query& target,
                    const ObjectLocalPtr<dom::Event>& press)
{
    const TabDrag drag(document, target, press);
    // The callback owns its own copy of the drag, so the local object may go when Start returns.
    UI::StartDrag(document, [drag](ObjectLocalPtr<dom::MouseEvent> event) { drag.OnDrag(event); });
}

Query TabDrag::Part(const wchar_t* className) const
{
    return target_.Children(Dot(className));
}

void TabDrag::OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    const float x = event->GetPageX();
    const float y = event->GetPageY();
    if (event->GetType() == dom::EventType::MouseMove) {
        Move(x, y, std::fabs(x - startX_) <= kThreshold && std::fabs(y - startY_) <= kThreshold);
    } else {
        Release(x, y);
    }
}

Query TabDrag::MakeGhost() const
{
    Query ghost = item_.Clone(true, true, true);
    ghost.AddClass(std::wstring(kGrow) + L" " + kDragTarget).Width(kGhostWidth);
    ghost.Find(Dot(kLabelClick)).RemoveClass(kLabelClick);
    ghost.Find(Dot(kLabelActive)).RemoveClass(kLabelActive);
    ghost.Find(Dot(kLabel)).Css(CssPropertyName::PaddingLeft, cssom::Length(kGhostPadding, cssom::Unit::Pixels));
    ghost.Find(Dot(kCloseActive)).RemoveClass(kCloseActive);
    // The old close button has to go before the loop below, whose buttons carry the same class and
    // would be removed with it.
    ghost.Find(Dot(kClose)).Remove();
    ghost.Find(Dot(kRightSeparator)).Remove();
    ghost.Filter(Dot(kTab)).AddClass(kBorderClear);
    for (const wchar_t* glyph : kGhostButtons) {
        ghost.Append(Query(L"<div class=\"" + std::wstring(kClose) + L"\"><div class=\"" + kCloseImage + L"\">" +
                           glyph + L"</div></div>"));
    }
    return ghost;
}

// One set of five indicators serves all panels. The walk runs backwards without stopping at a
// match, so when several panels contain the pointer the first in document order is placed last and
// wins. When none matches, the indicators stay where they were.
void TabDrag::PlacePanelIndicators(float x, float y) const
{
    const Query ownPanel = item_.Closest(Dot(kPanel));
    // A panel's only tab gets no indicators over its own panel, as there is no other tab there to
    // split away from or join.
    const bool lone = ownPanel.Find(Dot(kTab)).GetLength() <= 1;
    const std::vector<Query::NodeHandle> panels = target_.Find(Dot(kPanel)).Get();
    for (auto node = panels.rbegin(); node != panels.rend(); ++node) {
        const Query panel(*node);
        const Rect box = panel.OffsetRect();
        if (!geometry::Inside(box, x, y) || (lone && ContentOf(panel) == ContentOf(ownPanel))) {
            continue;
        }
        const geometry::CrossRects cross = geometry::CrossRectsOf(box);
        Place(Part(kMiddle), cross.middle);
        Place(Part(kLeft), cross.left);
        Place(Part(kRight), cross.right);
        Place(Part(kTop), cross.top);
        Place(Part(kBottom), cross.bottom);
    }
}

// The near flag only holds back the creation of the ghost. Once the ghost exists, moves back
// within the threshold still update everything, so the drag does not stall there.
void TabDrag::Move(float x, float y, bool near) const
{
    Query ghost = Part(kDragTarget);
    if (near && !ghost) {
        return;
    }
    Query target = target_;
    if (!near) {
        if (!ghost) {
            ghost = MakeGhost();
        }
        // Release hides the frame but does not remove it, so a later drag in the same target finds
        // and reuses it.
        if (!Part(kFrame)) {
            target.Append(MakeIndicatorFrame().Hide());
        }
        target.Append(ghost);
        bool complete = true;
        for (const wchar_t* indicator : kIndicatorClasses) {
            complete = complete && static_cast<bool>(Part(indicator));
        }
        if (!complete) {
            for (const wchar_t* indicator : kIndicatorClasses) {
                target.Append(MakeIndicator(indicator).Show());
            }
        }
    }
    if (Part(kMiddle)) {
        PlacePanelIndicators(x, y);
    }
    if (Part(kExternalTop)) {
        Place(Part(kExternalTop), top_);
        Place(Part(kExternalBottom), bottom_);
        Place(Part(kExternalLeft), left_);
        Place(Part(kExternalRight), right_);
    }
    const float width = ghost.Width();
    const float height = ghost.Height();
    // A ghost without a width yet cannot be centred, so it waits above the top. With a width of
    // 408 and a height of 30, a pointer at (500, 200) puts it at (296, 185).
    ghost.Offset(width == 0 ? tessel::Offset(0, -100)
                            : tessel::Offset(std::round(x - width / 2), std::round(y - height / 2)));
    Query item = item_;
    const MultiWndExtendUtility::HitTestWindowResult hit = MultiWndExtendUtility::HitTestWindow(layout_, x, y, item, false);
    Query frame = Part(kFrame);
    if (hit.iHitType != 0) {
        ghost.AddClass(kDragTargetAlpha);
        frame.Find(Dot(kResponseActive)).RemoveClass(kResponseActive);
        // Type 1 leaves the frame as the previous move had it; the other non-zero types show it at
        // the preview rectangle.
        if (hit.iHitType != 1) {
            Place(frame, hit.rcPreview);
        }
    } else {
        ghost.RemoveClass(kDragTargetAlpha);
        frame.Hide();
    }
}

void TabDrag::Release(float x, float y) const
{
    ObjectLocalPtr<dom::Document> document = document_.Lock();
    // The frame may remain from an earlier drag, but the top edge indicator is hidden again by
    // each completed release, so a click without a drag stops here.
    if (!document || !Part(kFrame) || Part(kExternalTop).Css(CssPropertyName::Display).GetInt() != kDisplayFlex) {
        return;
    }
    // Cleared before the checks below, so that their early returns leave no ghost or indicator
    // showing.
    Part(kDragTarget).Remove();
    Part(kFrame).Hide();
    for (const wchar_t* indicator : kIndicatorClasses) {
        Part(indicator).Hide();
    }
    Query item = item_;
    Query layout = layout_;
    MultiWndExtendUtility::HitTestWindowResult hit = MultiWndExtendUtility::HitTestWindow(layout, x, y, item, false);
    // With one tab or none left in the main frames the drop is ignored, so a drag cannot empty the
    // layout.
    if (BodyOf(document).Find(Dot(kMainFrame)).Find(Dot(kContainer)).Find(Dot(kTab)).GetLength() <= 1) {
        return;
    }
    if (hit.iHitType == 0) {
        MultiWndExtendUtility::PopWindow(document, item, tessel::Offset(x, y));
        ClearBordersIn(BodyOf(document));
        return;
    }
    // Tab and window are matched by index, so the window is looked up while the tab is still in
    // its row.
    Query window = ContentOf(item.Closest(Dot(kPanel))).Children(L"").Eq(MultiWndExtendUtility::GetTitleItemIndex(item));
    WindowInsertion insertion(document, item, window, hit);
    // A drop the zone forbids, or whose split would not fit, is no drop: the tab stays in its panel.
    if (hit.bIsForbidden || !insertion.Fits()) {
        return;
    }
    MultiWndExtendUtility::ProcessCloseWindow(document, item);
    insertion.Run();
    ClearBordersIn(BodyOf(document));
}

}  // namespace norvane::tessel::ui::detail
