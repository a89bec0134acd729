/*
 * Carries a press on a tab or panel title through to a docked or floating window. Start copies the
 * drag state into the listener given to UI::StartDrag; mouse moves reach OnDrag, which creates the
 * indicator and ghost when needed and asks HitTest for the zone under the pointer. Another event
 * type goes to Release, which runs HitTest again, takes the dragged nodes out of the tree and
 * docks or floats them. The indicator element in the layout is the shared mark that a drag has
 * begun, as OnDrag and Release are const and keep no flag.
 */
#include "tesselcore/docking/detail/LayoutDrag.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/MultiWndTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/ui/UI.h"

#include <cmath>
#include <string>
#include <vector>

namespace norvane::tessel::ui::detail::multiwnd {

namespace {

constexpr float kThreshold = 20;
constexpr const wchar_t* kIndicator = L"tessel-ui-multiwnd-drag-indicator";
constexpr const wchar_t* kGhost = L"tessel-ui-multiwnd-drag-target";

std::wstring Dot(const wchar_t* className)
{
    return L"." + std::wstring(className);
}

// The zone of a content box by its quarters, or none in its centre.
DropTarget ContentZone(const Rect& box, float x, float y)
{
    const float h = box.GetHeight();
    const float w = box.GetWidth();
    DropTarget hit;
    hit.rect = box;
    // The vertical quarters are tested first, so a corner counts as top or bottom. In a box 400
    // wide and 200 high at the origin, y = 40 gives Top with a preview down to 100; y = 100 with x
    // = 350 gives Right with a preview starting at 200.
    if (y < box.top + 0.25f * h) {
        hit.zone = Top;
        hit.rect.bottom = geometry::Round(box.top + 0.5f * h);
    } else if (y > box.bottom - 0.25f * h) {
        hit.zone = Bottom;
        hit.rect.top = geometry::Round(box.bottom - 0.5f * h);
    } else if (x < box.left + 0.25f * w) {
        hit.zone = Left;
        hit.rect.right = geometry::Round(box.left + 0.5f * w);
    } else if (x > box.right - 0.25f * w) {
        hit.zone = Right;
        hit.rect.left = geometry::Round(box.right - 0.5f * w);
    } else {
        // The empty result has no target either, and HitTest then goes on to earlier panels.
        return {};
    }
    return hit;
}

void Show(Query indicator, const DropTarget& hit)
{
    if (hit.zone == None) {
        indicator.Hide();
        return;
    }
    indicator.Show().Offset(tessel::Offset(hit.rect.left, hit.rect.top)).Width(hit.rect.GetWidth()).Height(hit.rect.GetHeight());
}

// Docks a tab and its window at the zone.
void DockTitleItem(const Query& layoutTarget, Query item, const Query& window, const DropTarget& hit)
{
    if (hit.zone == BeforeTab || hit.zone == AfterTab) {
        JoinBesideTab(item, window, hit.target, hit.zone == AfterTab);
        return;
    }
    // Any zone other than a tab needs a new panel around the tab, because the old one stays with
    // its remaining tabs or has left the tree.
    Query panel = PanelOf(item, window);
    if (hit.zone == EmptyLayout) {
        Query container(L"<div class=\"" + std::wstring(kMultiWndNames.container) + L" " + kMultiWndNames.window + L"\"></div>");
        Query(layoutTarget).Append(container.Append(panel));
        SelectTitleItem(item);
        return;
    }
    SplitBeside(panel, hit.target, hit.zone);
    panel.Focus();
}

// Docks a whole panel at the zone.
void DockPanel(const Query& layoutTarget, const Query& panel, const DropTarget& hit)
{
    if (hit.zone == BeforeTab || hit.zone == AfterTab) {
        // Tabs and windows move together and in order, which keeps their pairing by index. The
        // emptied panel stays out of the tree, since RemovePanel ran first.
        JoinBesideTab(panel.Children(Dot(kPanelTitle)).Find(Dot(kTab)),
                      ElementChildren(panel.Children(Dot(kContent))), hit.target, hit.zone == AfterTab);
    } else if (hit.zone == EmptyLayout) {
        Query container(L"<div class=\"" + std::wstring(kMultiWndNames.container) + L" " + kMultiWndNames.window + L"\"></div>");
        Query(layoutTarget).Append(container.Append(panel));
    } else {
        SplitBeside(panel, hit.target, hit.zone);
    }
}

}  // namespace

LayoutDrag::LayoutDrag(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget,
                       const ObjectLocalPtr<dom::Event>& press, bool panelMode)
    : document_(document), layoutTarget_(layoutTarget), panelMode_(panelMode)
{
    const Query pressed(press->GetTarget());
    // In panel mode the first tab stands for the whole panel in HitTest, while title_ and panel_
    // serve the ghost and the release. In tab mode those two stay empty.
    if (panelMode_) {
        title_ = pressed.Closest(Dot(kPanelTitle));
        item_ = title_.Find(Dot(kTab)).Eq(0);
        panel_ = title_.Closest(Dot(kPanel));
    } else {
        item_ = pressed.Closest(Dot(kTab));
    }
    const auto mouse = press.Cast<dom::MouseEvent>();
    startX_ = mouse->GetPageX();
    startY_ = mouse->GetPageY();
}

void LayoutDrag::Start(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget,
                       const ObjectLocalPtr<dom::Event>& press, bool panelMode)
{
    // The listener owns a copy of the drag, so nothing else has to keep it. The copy holds the
    // document weakly, and OnDrag does nothing once it is gone.
    const LayoutDrag drag(document, layoutTarget, press, panelMode);
    UI::StartDrag(document, [drag](ObjectLocalPtr<dom::MouseEvent> event) { drag.OnDrag(event); });
}

DropTarget LayoutDrag::HitTest(const Query& layoutTarget, float x, float y, const Query& dragged, bool panelMode)
{
    const Query sourcePanel = dragged.Closest(Dot(kPanel));
    Query sourceContent = sourcePanel.Children(Dot(kContent));
    // A panel with a single window leaves the tree along with it, so it cannot be split against
    // itself and its content stays excluded. With two or more windows a tab may split off beside
    // its own panel, so the exclusion is lifted.
    if (ElementChildren(sourceContent).GetLength() >= 2) {
        sourceContent = Query();
    }
    const Query previous = PrevElement(dragged);
    const Query next = NextElement(dragged);
    const std::vector<Query::NodeHandle> panels = layoutTarget.Find(Dot(kPanel)).Get();
    // Reverse order lets the later panel win where two overlap. A panel that contains the point
    // but offers nothing does not end the search.
    for (auto node = panels.rbegin(); node != panels.rend(); ++node) {
        const Query panel(*node);
        if ((panelMode && panel == sourcePanel) || !geometry::Inside(panel.OffsetRect(), x, y)) {
            continue;
        }
        const Query row = panel.Children(Dot(kPanelTitle)).Children(Dot(kTitleRow));
        for (const Query::NodeHandle& tabNode : row.Children(Dot(kTab)).Get()) {
            const Query tab(tabNode);
            const Rect box = tab.OffsetRect();
            if (!geometry::Inside(box, x, y)) {
                continue;
            }
            DropTarget hit;
            hit.target = tab;
            const float centre = (box.left + box.right) * 0.5f;
            // In a row A, B, C with B dragged, the right half of A and the left half of C would
            // put B back in its place, so neither gives a zone. The target is still set, which
            // tells Release to ignore the drop.
            if (x < centre && tab != dragged && tab != next) {
                hit.zone = BeforeTab;
                hit.rect = {box.left, box.top, geometry::Round(centre), box.bottom};
            } else if (x >= centre && tab != dragged && tab != previous) {
                hit.zone = AfterTab;
                hit.rect = {geometry::Round(centre), box.top, box.right, box.bottom};
            }
            return hit;
        }
        const Rect rowBox = row.OffsetRect();
        const Query last = row.Children(Dot(kTab)).Eq(-1);
        if (geometry::Inside(rowBox, x, y) && last != dragged) {
            // The row of a panel without tabs takes the drop whole, into that panel.
            DropTarget hit;
            hit.zone = AfterTab;
            hit.target = last ? last : panel;
            hit.rect = {last ? last.OffsetRect().right + 1 : rowBox.left, rowBox.top, rowBox.right, rowBox.bottom};
            return hit;
        }
        const Query content = panel.Children(Dot(kContent));
        // Floating panels accept tabs in their title row but no split, since SplitBeside works on
        // the container around the target panel.
        if (!panel.HasClass(kFloat) && geometry::Inside(content.OffsetRect(), x, y) && content != sourceContent) {
            DropTarget hit = ContentZone(content.OffsetRect(), x, y);
            if (hit.zone != None) {
                hit.target = panel;
                return hit;
            }
        }
    }
    DropTarget hit;
    // This looks at the tree with the dragged nodes still in it, so dragging the only docked panel
    // does not offer EmptyLayout.
    if (!TopContainers(kMultiWndNames, layoutTarget)) {
        hit.zone = EmptyLayout;
        hit.target = layoutTarget;
        hit.rect = layoutTarget.OffsetRect();
    }
    return hit;
}

Query LayoutDrag::MakeGhost() const
{
    if (!panelMode_) {
        return item_.Clone(true, true, true).AddClass(std::wstring(kGrow) + L" " + kGhost);
    }
    Query ghost = title_.Clone(true, true, true).AddClass(kGhost);
    ghost.Find(Dot(kTab)).Eq(-1).AddClass(kGrow);
    ghost.Find(Dot(kTitleBar)).Remove();
    return ghost;
}

void LayoutDrag::OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    const ObjectLocalPtr<dom::Document> document = document_.Lock();
    if (!document) {
        return;
    }
    const float x = event->GetPageX();
    const float y = event->GetPageY();
    if (event->GetType() != dom::EventType::MouseMove) {
        Release(document, x, y);
        return;
    }
    Query target = layoutTarget_;
    // Until the indicator exists, moves of at most 20 px on both axes are ignored: (15, 20) does
    // nothing, (21, 0) starts the drag. Afterwards the distance is no longer tested, so returning
    // to the start does not cancel.
    if (!target.Children(Dot(kIndicator))) {
        if (std::fabs(x - startX_) <= kThreshold && std::fabs(y - startY_) <= kThreshold) {
            return;
        }
        target.Append(Query(L"<div class=\"" + std::wstring(kIndicator) + L"\"></div>").Hide()).Append(MakeGhost());
    }
    Query ghost = target.Children(Dot(kGhost));
    // A ghost without a width yet is parked above the page. Otherwise it is centred on the
    // pointer: x = 300 and a width of 120 put its left edge at 240.
    const float width = ghost.Width();
    ghost.Offset(width == 0 ? tessel::Offset(0, -100)
                            : tessel::Offset(geometry::Round(x - width * 0.5f), geometry::Round(y - ghost.Height() * 0.5f)));
    Show(target.Children(Dot(kIndicator)), HitTest(layoutTarget_, x, y, item_, panelMode_));
}

void LayoutDrag::Release(const ObjectLocalPtr<dom::Document>& document, float x, float y) const
{
    Query target = layoutTarget_;
    // Without an indicator the threshold was never passed, so the press was a plain click and the
    // tree stays as it is.
    if (!target.Children(Dot(kIndicator))) {
        return;
    }
    target.Children(Dot(kIndicator)).Detach();
    target.Children(Dot(kGhost)).Detach();
    // The hit must be found before anything is removed, as it depends on the dragged tab's panel
    // and neighbours. For a split or tab zone the target is a panel or tab, not a container, so it
    // survives when RemoveContainer dissolves the split around it.
    const DropTarget hit = HitTest(layoutTarget_, x, y, item_, panelMode_);
    // Over a tab that offers no zone, such as its own place, the drop is no drop.
    if (hit.zone == None && hit.target) {
        return;
    }
    if (panelMode_) {
        if (hit.zone != None) {
            RemovePanel(panel_);
            DockPanel(layoutTarget_, panel_, hit);
        } else if (!panel_.HasClass(kFloat)) {
            // The selected tab's window supplies the dialog's size and title. A panel that already
            // floats and meets no zone skips both branches and stays as it is.
            const Query selected = title_.Find(Dot(kSelected)).Filter(Dot(kTab)).Eq(0);
            const Query window = ElementChildren(panel_.Children(Dot(kContent))).Eq(IndexInParent(selected));
            RemovePanel(panel_);
            FloatPanel(document, layoutTarget_, panel_, window);
        }
        return;
    }
    // The window is known only by its tab's index, so it must be fetched before CloseTitleItem can
    // detach the tab from its row.
    const Query window = ElementChildren(item_.Closest(Dot(kPanel)).Children(Dot(kContent))).Eq(IndexInParent(item_));
    CloseTitleItem(item_);
    if (hit.zone != None) {
        DockTitleItem(layoutTarget_, item_, window, hit);
        return;
    }
    Query panel = PanelOf(item_, window);
    FloatPanel(document, layoutTarget_, panel, window);
    SelectTitleItem(item_);
    item_.Closest(Dot(kPanel)).Focus();
}

}  // namespace norvane::tessel::ui::detail::multiwnd
