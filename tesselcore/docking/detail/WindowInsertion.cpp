/*
 * Puts dragged tabs and their windows into the docking tree at the zone that a hit test found. Run
 * checks its input and the room through Fits, then takes one of three ways: it splits the hit
 * panel's container, joins the panel's tabs or wraps the whole layout in a new split. Both splits
 * build their panel with FillPanel, lay out three children (part, resizer, part) and end in
 * Finish, which needs the panel filled. Fits changes nothing, so a caller can ask it before taking
 * the tab from its old place.
 */
#include "tesselcore/docking/detail/WindowInsertion.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/PopOutMenu.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Event.h"

namespace norvane::tessel::ui::detail {

using namespace extend;

namespace {

bool IsPanelSplit(int zone)
{
    return zone >= 2 && zone <= 5;
}

bool IsOuterSplit(int zone)
{
    return zone >= 7 && zone <= 10;
}

// Zones whose split lays its parts out top to bottom.
bool IsVertical(int zone)
{
    return zone == 2 || zone == 4 || zone == 7 || zone == 10;
}

// Zones whose new part comes first.
bool NewComesFirst(int zone)
{
    return zone == 2 || zone == 5 || zone == 7 || zone == 8;
}

}  // namespace

// Only the zone and the target are kept from the hit result. Its bIsForbidden flag is not looked
// at here, so the caller has to test it, as TabDrag::Release does.
WindowInsertion::WindowInsertion(const ObjectLocalPtr<dom::Document>& document, const Query& dragged,
                                 const Query& content, const MultiWndExtendUtility::HitTestWindowResult& result)
    : document_(document), dragged_(dragged), content_(content), zone_(result.iHitType), target_(result.qTarget)
{
}

float WindowInsertion::Half(const Query& target) const
{
    return geometry::Round((IsVertical(zone_) ? target.Height() : target.Width()) / 2);
}

bool WindowInsertion::Fits() const
{
    if (IsPanelSplit(zone_)) {
        const Query container = target_.Closest(Dot(kContainer));
        // At 100 px each half is 50 px before the resizer takes its share; at 99 the split is
        // refused.
        return (IsVertical(zone_) ? container.Height() : container.Width()) >= 100;
    }
    if (IsOuterSplit(zone_)) {
        const Query tops = ElementChildren(target_).Filter(Dot(kContainer));
        const int count = IsVertical(zone_) ? MultiWndExtendUtility::GetMaxVerticalContainerNum(tops)
                                            : MultiWndExtendUtility::GetMaxHorizontalContainerNum(tops);
        // The existing layout is to be squeezed into half of the target, so that half must exceed
        // the minimum for the splits counted along the axis. The comparison is strict: a half
        // equal to the minimum is refused.
        return Half(target_) > static_cast<float>(count * MultiWndExtendUtility::fMinHeight);
    }
    return zone_ == 6;
}

bool WindowInsertion::Run()
{
    if (!dragged_ || !content_ || !Fits()) {
        return false;
    }
    if (IsPanelSplit(zone_)) {
        SplitPanel();
    } else if (zone_ == 6) {
        JoinPanel();
    } else {
        // Fits has already turned away zones outside 2 to 10, so only the outer zones 7 to 10 get
        // here.
        SplitLayout();
    }
    return true;
}

Query WindowInsertion::FillPanel() const
{
    Query panel = MakePanel();
    Query row = TitleRowOf(panel);
    Query tabs = dragged_.Find(Dot(kTab));
    tabs.AddClass(kGrow);
    row.Append(tabs).Append(MakeResizeElement());
    ContentOf(panel).Append(content_);
    row.Custom(&RelayoutMainFrameRows);
    return panel;
}

void WindowInsertion::Finish(Query& panel, bool outer) const
{
    if (HidesTitle(ElementChildren(ContentOf(panel)).Eq(0))) {
        TitleOf(panel).Hide();
    }
    // The handler stays with the panel's content, so it holds the document weakly: it does not
    // keep the document alive and does nothing once it is gone.
    const ObjectLocalWeakPtr<dom::Document> weak = document_;
    const PopOutMenu::Offer offer = outer ? PopOutMenu::Offer::OuterSplit : PopOutMenu::Offer::PanelSplit;
    ContentOf(panel).ContextMenu([weak, offer](ObjectLocalPtr<dom::Event> event) {
        if (const ObjectLocalPtr<dom::Document> document = weak.Lock()) {
            PopOutMenu::Open(document, event, offer);
        }
    });
}

// The container stays in its place in the tree and turns from a window container into a split, so
// its parent needs no change. Only the new part is given a fixed size: in a container 600 px high,
// zone 2 gives it 300.
void WindowInsertion::SplitPanel()
{
    Query container = target_.Closest(Dot(kContainer));
    const float half = Half(container);
    Query panel = FillPanel();
    Query added = MakeContainer(kWindowKind);
    added.Append(panel);
    MakeFixed(added, half);
    Query old = MakeContainer(kWindowKind);
    // The old children move out before anything is added; later, the new part would be swept along
    // with them.
    old.Append(container.Children());
    container.RemoveClass(kWindowKind).AddClass(IsVertical(zone_) ? kVertical : kHorizontal);
    const Query resizer = MakeResizer(IsVertical(zone_) ? kResizerVertical : kResizerHorizontal);
    // Zone 2 or 5 gives new, resizer, old; zone 3 or 4 gives old, resizer, new.
    container.Append(NewComesFirst(zone_) ? added : old).Append(resizer).Append(NewComesFirst(zone_) ? old : added);
    panel.Focus();
    BindCloseHover(container.Find(Dot(kClose)));
    Finish(panel, false);
}

void WindowInsertion::JoinPanel()
{
    const Query items = target_.Find(Dot(kTab));
    // For an empty panel Eq(0) yields an empty query, which the test of last below turns into the
    // branch for a panel without tabs.
    Query last = items.Eq(items.GetLength() < 2 ? 0 : items.GetLength() - 1);
    const int index = MultiWndExtendUtility::GetTitleItemIndex(last);
    const Query windows = ElementChildren(ContentOf(target_));
    Query tabs;
    // What is dragged may hold a whole title row or not. With one, the tabs are searched for
    // inside its element children.
    if (!dragged_.Find(Dot(kTitleRow))) {
        dragged_.RemoveClass(kGrow);
        tabs = dragged_.Find(Dot(kTab));
    } else {
        ElementChildren(dragged_).RemoveClass(kGrow);
        tabs = ElementChildren(dragged_).Find(Dot(kTab));
    }
    Query row = TitleRowOf(target_);
    if (last) {
        last.After(tabs).RemoveClass(kGrow);
        // The windows go in right after the last tab's window, so that tabs and windows keep the
        // same order; lookups by title index depend on that.
        windows.Eq(index).After(content_);
    } else {
        // A panel without tabs takes the tabs and their windows as its own; its resize element stays last.
        row.Append(tabs).Append(row.Children(Dot(kResizeElement)));
        if (tabs.GetLength() == 1) {
            tabs.AddClass(kGrow);
        }
        ContentOf(target_).Append(content_);
    }
    MultiWndExtendUtility::ProcessSelectWindow(tabs, false);
    MultiWndExtendUtility::TabsLayoutChange(row);
    dragged_.Closest(Dot(kPanel)).Focus();
    BindCloseHover(target_.Find(Dot(kClose)));
    // Finish may have hidden the title while the panel had a lone window. With a second one the
    // tabs are needed for switching, so it is shown again.
    if (ElementChildren(ContentOf(target_)).GetLength() > 1) {
        TitleOf(target_).Show();
    }
    target_.Focus();
}

// Unlike SplitPanel, this pins the old layout at half the target and lets the new part flex.
void WindowInsertion::SplitLayout()
{
    const float half = Half(target_);
    Query tops = ElementChildren(target_).Filter(Dot(kContainer));
    Query panel = FillPanel();
    Query added = MakeContainer(kWindowKind);
    added.Append(panel);
    BindTabHover(added.Find(Dot(kTab)));
    BindCloseHover(added.Find(Dot(kClose)));
    Query split = MakeContainer(IsVertical(zone_) ? kVertical : kHorizontal);
    const Query resizer = MakeResizer(IsVertical(zone_) ? kResizerVertical : kResizerHorizontal);
    split.Append(NewComesFirst(zone_) ? added : tops).Append(resizer).Append(NewComesFirst(zone_) ? tops : added);
    target_.Append(split);
    MakeFlexible(added);
    MakeFixed(tops, half);
    // Within the old layout, the side pinned is the one facing the new part: a new part at the top
    // (7) pins the top parts of nested splits, one at the left (8) the left parts. The default is
    // zone 10.
    switch (zone_) {
    case 7:
        MultiWndExtendUtility::SetVerticalTopFlexBase(tops);
        break;
    case 8:
        MultiWndExtendUtility::SetHorizontalLeftFlexBase(tops);
        break;
    case 9:
        MultiWndExtendUtility::SetHorizontalRightFlexBase(tops);
        break;
    default:
        MultiWndExtendUtility::SetVerticalBottomFlexBase(tops);
        break;
    }
    MultiWndExtendUtility::ClearWindowBorder(added);
    panel.Focus();
    Finish(panel, true);
}

}  // namespace norvane::tessel::ui::detail
