/*
 * Answers which drop zone lies under a pointer and passes an accepted one on to the insertion of a
 * window. HitTestWindow tries the layout's panels one after another through HitOne, and the first
 * nonzero zone ends the search. HitOne takes its rectangles from the laid-out elements and leaves
 * the zone arithmetic to the geometry helpers. The result then carries target, preview and refusal
 * together, and ProcessInsertWindow hands it to WindowInsertion.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/WindowInsertion.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <vector>

namespace norvane::tessel::ui {

// The constants' definitions, so that the library exports them to callers that bind them to references.
const int MultiWndExtendUtility::iThresholdWidth;
// The values stand in the class, so these definitions carry no initialiser; a second one would not
// compile.
const int MultiWndExtendUtility::iMinThresholdWidth;
const int MultiWndExtendUtility::fMinWidht;
const int MultiWndExtendUtility::fMinHeight;
const int MultiWndExtendUtility::iExternalWidth;
const int MultiWndExtendUtility::iExternalHeight;
const int MultiWndExtendUtility::iIndicatorWidht;
const int MultiWndExtendUtility::iIndicatorHeight;
const int MultiWndExtendUtility::iTabsRightSpaceWidth;
const int MultiWndExtendUtility::iMargin;
const bool MultiWndExtendUtility::bIsShowDebug;
const bool MultiWndExtendUtility::bIsReleaseVersions;

namespace {

using namespace detail::extend;
namespace geometry = detail::geometry;

// The zone of one examined panel, or 0: the external indicators first, then the panel's own cross
// over its content and title row.
MultiWndExtendUtility::HitTestWindowResult HitOne(const Query& layout, const Query& panel, const Query& ownContent,
                                                  float x, float y)
{
    MultiWndExtendUtility::HitTestWindowResult result;
    const Rect box = layout.OffsetRect();
    // The outer zones depend on the layout alone and are tested before the panel, so they win
    // where both overlap. They are still reached only through a panel, so a layout without one
    // yields no zone at all.
    if (const int external = geometry::ExternalZoneAt(box, x, y)) {
        // The refusal of an outer zone depends on how many splits the layout's direct containers
        // already hold.
        const Query tops = detail::ElementChildren(layout).Filter(Dot(kContainer));
        result.iHitType = external;
        result.qTarget = layout;
        result.rcPreview = geometry::ExternalPreview(box, external);
        result.bIsForbidden = geometry::ExternalForbidden(external, MultiWndExtendUtility::GetMaxHorizontalContainerNum(tops),
                                                          MultiWndExtendUtility::GetMaxVerticalContainerNum(tops), box);
        return result;
    }
    if (!geometry::Inside(panel.OffsetRect(), x, y) || panel.HasClass(kFloat)) {
        return result;
    }
    const Query content = ContentOf(panel);
    const Rect contentBox = content.OffsetRect();
    // The zone grows upwards over a visible title row: content that starts at 100 gives a zone
    // from 76, while a hidden title leaves it at 100.
    const float title = panel.Find(Dot(kPanelTitle)).Eq(0).IsDisplayNone() ? 0.0f : 24.0f;
    const Rect zone{contentBox.left, contentBox.top - title, contentBox.right, contentBox.bottom};
    // A window cannot be dropped on the content it already fills.
    if (!geometry::Inside(zone, x, y) || content == ownContent) {
        return result;
    }
    const int hit = geometry::PanelZoneAt(zone, x, y);
    // A point inside the zone may still miss every indicator; the result then stays empty, and the
    // caller goes on to the next panel.
    if (hit != 0) {
        result.iHitType = hit;
        result.qTarget = panel;
        result.rcPreview = geometry::PanelPreview(zone, hit);
        result.bIsForbidden = geometry::PanelForbidden(hit, panel.Width(), panel.Height());
    }
    return result;
}

}  // namespace

MultiWndExtendUtility::HitTestWindowResult MultiWndExtendUtility::HitTestWindow(Query layout, float x, float y,
                                                                                Query& dragged, bool skipOwnPanel)
{
    const Query ownPanel = dragged.Closest(Dot(kPanel));
    Query ownContent = ContentOf(ownPanel);
    // With several windows in the panel, the dragged one can be split off from the others, so
    // emptying this lifts the ban on its own content.
    if (detail::ElementChildren(ownContent).GetLength() > 1) {
        ownContent = Query();
    }
    const std::vector<Query::NodeHandle> panels = layout.Find(Dot(kPanel)).Get();
    // The walk runs from the last panel found to the first, so of overlapping panels the later one
    // answers.
    for (auto node = panels.rbegin(); node != panels.rend(); ++node) {
        const Query panel(*node);
        if (skipOwnPanel && panel == ownPanel) {
            continue;
        }
        HitTestWindowResult result = HitOne(layout, panel, ownContent, x, y);
        if (result.iHitType != 0) {
            return result;
        }
    }
    return {};
}

Rect MultiWndExtendUtility::GetIndicatorExternalRectTop(Query layout)
{
    return geometry::ExternalTop(layout.OffsetRect());
}

Rect MultiWndExtendUtility::GetIndicatorExternalRectBottom(Query layout)
{
    return geometry::ExternalBottom(layout.OffsetRect());
}

Rect MultiWndExtendUtility::GetIndicatorExternalRectLeft(Query layout)
{
    return geometry::ExternalLeft(layout.OffsetRect());
}

Rect MultiWndExtendUtility::GetIndicatorExternalRectRight(Query layout)
{
    return geometry::ExternalRight(layout.OffsetRect());
}

bool MultiWndExtendUtility::ProcessInsertWindow(ObjectLocalPtr<dom::Document>& document, Query& dragged, Query& content,
                                                HitTestWindowResult& result, Query&)
{
    // The layout argument stays unnamed because the insertion works from the other four.
    return detail::WindowInsertion(document, dragged, content, result).Run();
}

int MultiWndExtendUtility::GetTitleItemIndex(Query& item)
{
    const Query siblings = detail::ElementChildren(item.Parent(L""));
    // An only child needs no search; otherwise the third of five children gives 2.
    if (siblings.GetLength() < 2) {
        return 0;
    }
    for (int index = 0; index < siblings.GetLength(); ++index) {
        if (Query(siblings.Get(index)) == item) {
            return index;
        }
    }
    // An item that is not among the children also gives 0, so callers cannot tell that from the
    // first position.
    return 0;
}

}  // namespace norvane::tessel::ui
