/*
 * Controls how tabs and close buttons look while the user works with them. Selecting a tab gives
 * its label a pressed look until the mouse is released, and rearranges the row's close buttons if
 * the tab is narrow. Separately, the close buttons disappear when a single docked window is left
 * and return once there are more.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Length.h"

#include <string>

namespace norvane::tessel::ui {

namespace {

using namespace detail::extend;

}  // namespace

// Starts from the last main frame among q's ancestors and goes up to its body, so borders are
// cleared across the body, not just around q.
void MultiWndExtendUtility::ClearWindowBorder(Query q)
{
    const Query frames = q.Parents(Dot(kMainFrame));
    if (!frames) {
        return;
    }
    ClearBordersIn(frames.Eq(frames.GetLength() - 1).ClosestEx(L"body"));
}

void MultiWndExtendUtility::ShowHorizontalStatus(Query q)
{
    for (const Query::NodeHandle& node : q.Add(q.Find(Dot(kContainer))).Get()) {
        static_cast<void>(Query(node).Html(false, false));
        static_cast<void>(Query(node).Css(cssom::CssPropertyName::FlexBasis));
    }
}

void MultiWndExtendUtility::SelectTabItem(ObjectLocalPtr<dom::Document>& document, Query& q)
{
    Query labels = q.Find(Dot(kLabel));
    const Query item = q.Closest(Dot(kTab));
    const float width = item.Width();
    if (item.Closest(Dot(kTitleRow)).Find(Dot(kTab)).GetLength() != 1) {
        labels.AddClass(kLabelClick);
    }
    // The handler carries only this id, which serves both to find the label again and as the key
    // for unbinding itself after one release.
    const std::wstring uuid = labels ? labels.Uuid() : std::wstring();
    Query body = detail::BodyOf(document);
    body.MouseUp(
        [uuid](ObjectLocalPtr<dom::Event> event) {
            Query current(event->GetCurrentTarget());
            current.Find(L"$" + uuid).RemoveClass(kLabelClick);
            current.Unbind(dom::EventType::MouseUp, uuid, true);
        },
        true, uuid);
    // In a narrow row only the chosen tab shows its close button; the others show a shadow in its
    // place.
    if (width < iThresholdWidth) {
        Query row = q.Closest(Dot(kTitleRow));
        row.Find(Dot(kClose)).Hide().RemoveClass(kCloseShadow);
        row.Find(Dot(kRightShadow)).Show();
        item.Find(Dot(kClose)).Show().AddClass(kCloseShadow);
        item.Find(Dot(kRightShadow)).Hide();
    }
    if (width == iMinThresholdWidth) {
        item.Find(Dot(kClose)).RemoveClass(kCloseShadow);
        item.Find(Dot(kRightShadow)).Hide();
    }
}

bool MultiWndExtendUtility::IsOnlyOneStaticContainer(Query q)
{
    if (!q) {
        return false;
    }
    const Query panels = TopContainersAround(q).Find(Dot(kPanel));
    // Exactly one tab is required, so an empty layout with no panels gives false, as does one
    // panel with two tabs.
    return panels.GetLength() <= 1 && panels.Find(Dot(kTab)).GetLength() == 1;
}

void MultiWndExtendUtility::HideOnlyOneContainerCloseBtn(Query q, ObjectLocalPtr<dom::Document>& document)
{
    const Query tops = TopContainersAround(q);
    if (IsOnlyOneStaticContainer(tops)) {
        tops.Find(Dot(kClose)).Hide();
        return;
    }
    // The panels are collected now and shown later, so a panel added before the task runs is not
    // touched by it.
    detail::PostAfterLayout(document, [panels = tops.Find(Dot(kPanel))] { panels.Find(Dot(kClose)).Show(); });
}

}  // namespace norvane::tessel::ui
