/*
 * Fits tab rows and the panes beside a resizer to the room they have. For each row, the tab loop
 * takes one share of the width, lets DressTab switch the close button and shadow by that width,
 * and then writes the width and margin as inline pixels. The two resizer methods mirror each
 * other: each leaves early on the other's flex direction, derives upper limits from the main
 * frame's body and the parent, and fixes one pane within them.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Length.h"

#include <algorithm>

namespace norvane::tessel::ui {

namespace {

using namespace detail::extend;
using cssom::CssPropertyName;

cssom::Length Pixels(float value)
{
    return cssom::Length(value, cssom::Unit::Pixels);
}

// One tab's close button and right shadow for its share of the row.
void DressTab(Query& tab, float& width, bool manyInRow)
{
    Query close = tab.Find(Dot(kClose));
    Query shadow = tab.Find(Dot(kRightShadow));
    const bool selected = tab.Find(Dot(kLabel)).HasClass(kLabelActive);
    // With the thresholds at 98 and 28, a width of 98 takes the first branch, 60 the second and
    // exactly 28 the last.
    if (width >= MultiWndExtendUtility::iThresholdWidth) {
        close.Show().AddClass(kCloseShadow);
        shadow.Hide();
    } else if (width > MultiWndExtendUtility::iMinThresholdWidth) {
        if (selected) {
            // The selected tab's button is not shown or hidden in this band, and an unselected tab
            // alone in its row keeps its look.
            close.AddClass(kCloseShadow);
        } else if (manyInRow) {
            close.Hide().RemoveClass(kCloseShadow);
            shadow.Show();
        }
    } else {
        // The width is the caller's loop variable, so a share of 20 becomes 28 for this tab and
        // stays 28 for those after it.
        width = MultiWndExtendUtility::iMinThresholdWidth;
        close.Hide().RemoveClass(kCloseShadow);
        shadow.Show();
        if (selected) {
            close.Show();
            shadow.Hide();
        }
    }
}

// The room of the nearest main frame's body around the resizer, along one axis.
float BodySize(const Query& resizer, float (Query::*size)() const)
{
    const Query frames = resizer.Parents(Dot(kMainFrame));
    return (frames.Eq(frames.GetLength() - 1).ClosestEx(L"body").*size)();
}

}  // namespace

void MultiWndExtendUtility::TabsLayoutChange(Query& rows)
{
    for (const Query::NodeHandle& node : rows.Get()) {
        Query row(node);
        const Query tabs = row.Find(Dot(kTab));
        const int count = tabs.GetLength();
        const detail::geometry::TabShare share = detail::geometry::TabShareOf(row.Width(), count);
        // This must come before DressTab, which reads the active label class: a lone tab is
        // therefore dressed as unselected.
        if (count == 1) {
            row.Find(Dot(kRightSeparator)).Hide();
            row.Find(Dot(kTab)).RemoveClass(kSelected);
            row.Find(Dot(kLabelActive)).RemoveClass(kLabelActive);
        }
        float width = share.width;
        for (const Query::NodeHandle& tabNode : tabs.Get()) {
            Query tab(tabNode);
            DressTab(tab, width, tab.Closest(Dot(kTitleRow)).Find(Dot(kTab)).GetLength() > 1);
            tab.Find(Dot(kTab)).Css(CssPropertyName::Width, Pixels(width));
            tab.Find(Dot(kLabel)).Css(CssPropertyName::MarginLeft, Pixels(share.margin));
        }
    }
}

void MultiWndExtendUtility::AmendVerticalLayout(Query resizer, int count)
{
    const Query parent = resizer.Parent(L"");
    Query previous = detail::PrevElement(resizer);
    Query next = detail::NextElement(resizer);
    // Only direction 2 passes here, and the horizontal twin returns on it, so calling both for one
    // resizer amends a single axis.
    if (detail::FlexDirectionOf(parent) != 2) {
        return;
    }
    const float frameHeight = BodySize(resizer, &Query::Height) - 38 - 32;
    // Heights read below still come from the last layout pass, so this write does not affect them.
    resizer.Parents(Dot(kMainFrame)).Css(CssPropertyName::Height, Pixels(frameHeight));
    // A parent of 600 with two resizers of 4 leaves 600 - 8 - 50 = 542, which keeps the minimum
    // free for the other pane.
    const float parentLimit = parent.Height() - resizer.Height() * static_cast<float>(count) - fMinHeight;
    if (detail::HasLengthBasis(next)) {
        float limit = frameHeight;
        if (previous.Height() < fMinHeight) {
            limit -= fMinHeight;
        }
        limit = std::min(limit, parentLimit);
        detail::MakeFlexible(previous);
        // The minimum is applied last and wins over the limit: with a limit of 542, a height of
        // 700 becomes 542 and one of 30 becomes 50.
        detail::MakeFixed(next, std::max<float>(fMinHeight, std::min(limit, next.Height())));
    } else {
        const float limit = std::min(frameHeight, parentLimit);
        detail::MakeFixed(previous, std::max<float>(fMinHeight, std::min(limit, previous.Height())));
    }
}

void MultiWndExtendUtility::AmendHorizontalLayout(Query resizer, int count)
{
    const Query parent = resizer.Parent(L"");
    Query previous = detail::PrevElement(resizer);
    Query next = detail::NextElement(resizer);
    if (detail::FlexDirectionOf(parent) == 2) {
        return;
    }
    float room = BodySize(resizer, &Query::Width);
    const float parentLimit =
        detail::geometry::Round(parent.Width() - resizer.Width() * static_cast<float>(count) - fMinHeight);
    if (detail::HasLengthBasis(next)) {
        detail::MakeFlexible(previous);
        if (previous.Width() < fMinHeight) {
            // A previous pane that is too narrow gets its 50 px back, and the body's room shrinks
            // by as much: 500 becomes 450 before the smallest of the three values is taken.
            previous.Css(CssPropertyName::Width, Pixels(fMinHeight));
            room -= fMinHeight;
        }
        detail::MakeFixed(next, std::max<float>(fMinHeight, std::min({room, parentLimit, next.Width()})));
    } else {
        detail::MakeFixed(previous,
                          std::max<float>(fMinHeight, std::min({room, parentLimit, previous.Width()})));
    }
}

}  // namespace norvane::tessel::ui
