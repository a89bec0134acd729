/*
 * Keeps the two sides of every split in the tree of nested containers at workable sizes, for
 * widths and heights alike. A split is a container with three element children: a side, a resizer
 * and the other side. The resizer's class tells the axis, and the shared functions take that axis
 * as a small table of properties and function pointers. The contraction and flex-base passes ask
 * the counting functions how many parts lie below a side, turn that into a minimum length and then
 * fix one side while the other stays flexible.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <algorithm>
#include <string>

namespace norvane::tessel::ui {

namespace {

using namespace detail::extend;
using cssom::CssPropertyName;
using detail::ElementChildren;
using detail::HasLengthBasis;
using detail::MakeFixed;
using detail::MakeFlexible;

// What tells the two axes apart in the functions that are the same on both.
struct Axis {
    const wchar_t* resizer;
    // The size property along the axis; the next one is the cross size, which a split of this axis
    // leaves to its parent, so AmendPair only clears it.
    CssPropertyName first;
    CssPropertyName second;
    float (Query::*size)() const;
    int (*count)(Query);
    float perPart;
};

const Axis kAcross{kResizerHorizontal, CssPropertyName::Width, CssPropertyName::Height, &Query::Width,
                       &MultiWndExtendUtility::GetMaxHorizontalContainerNum,
                       static_cast<float>(MultiWndExtendUtility::fMinWidht)};
const Axis kDown{kResizerVertical, CssPropertyName::Height, CssPropertyName::Width, &Query::Height,
                     &MultiWndExtendUtility::GetMaxVerticalContainerNum,
                     static_cast<float>(MultiWndExtendUtility::fMinHeight)};

// The container after c's resizer of the axis, or an empty set.
Query PartnerOf(const Query& c, const Axis& axis)
{
    // The test on the resizer class makes the second side of a split, or a container split along
    // the other axis, yield an empty set, which callers take as nothing to do.
    const Query resizer = detail::NextElement(c);
    return resizer.HasClass(axis.resizer) ? detail::NextElement(resizer) : Query();
}

// Restores the rule that one side of a pair has a fixed length and the other takes the rest. The
// first side keeps its role, and the second gets the opposite one.
void AmendPair(const Query& c, const Axis& axis)
{
    Query first = c;
    Query next = PartnerOf(c, axis);
    if (!next) {
        return;
    }
    // Read before anything is written, because MakeFixed and MakeFlexible change what this test
    // looks at.
    const bool firstKeeps = HasLengthBasis(first);
    // The inline size must go before the measurement below, or a stale value would be measured and
    // fixed again.
    first.Css(axis.first, Variant());
    if (firstKeeps) {
        MakeFixed(first, (first.*axis.size)());
    } else {
        MakeFlexible(first);
    }
    first.Css(axis.second, Variant());
    next.Css(axis.first, Variant());
    if (firstKeeps) {
        MakeFlexible(next);
    } else {
        MakeFixed(next, (next.*axis.size)());
    }
    next.Css(axis.second, Variant());
}

// Raises a flexible side that has shrunk below its minimum, provided the other side is longer than
// that minimum. The depth only counts the nesting and decides nothing.
void Contract(const Query& c, const Axis& axis, int depth)
{
    if (!c) {
        return;
    }
    const Query n = PartnerOf(c, axis);
    const float mc = detail::geometry::PartsMinimum(axis.count(c), axis.perPart);
    const float mn = detail::geometry::PartsMinimum(n ? axis.count(n) : 0, axis.perPart);
    const float cSize = (c.*axis.size)();
    const float nSize = (n.*axis.size)();
    // With a minimum of 50, a 40 px side beside one of 300 px is fixed at 50 and the neighbour
    // becomes flexible; beside one of 45 px nothing changes. Both sizes were measured beforehand,
    // and the two branches exclude each other, since this one needs c shorter than n and the next
    // one the reverse.
    if (mc > cSize && nSize > mc && !HasLengthBasis(c)) {
        MakeFixed(c, mc);
        MakeFlexible(n);
    }
    if (n && mn > nSize && cSize > mn && !HasLengthBasis(n)) {
        MakeFixed(n, mn);
        MakeFlexible(c);
    }
    // Outer pairs are settled before inner ones, so the sizes measured further down already follow
    // from the new outer lengths.
    for (const Query::NodeHandle& kid : c.Children(Dot(kContainer)).Get()) {
        Contract(Query(kid), axis, depth + 1);
        if (n) {
            Contract(n, axis, depth + 1);
        }
    }
}

// The counts: a split of the counted kind adds its two sides and one; one of the other kind takes
// the larger side.
int CountParts(const Query& c, const wchar_t* counted, const wchar_t* crossing)
{
    const Query kids = ElementChildren(c);
    // A leaf panel is no split and counts 0, so the result is the number of counted resizers on
    // the longest line: three panels side by side, held as a split within a split, give (0 + 0 +
    // 1) + 0 + 1 = 2.
    if (kids.GetLength() != 3) {
        return 0;
    }
    const Query left(kids.Get(0));
    const Query right(kids.Get(2));
    if (Query(kids.Get(1)).HasClass(crossing)) {
        return std::max(CountParts(right, counted, crossing), CountParts(left, counted, crossing));
    }
    if (Query(kids.Get(1)).HasClass(counted)) {
        return CountParts(left, counted, crossing) + CountParts(right, counted, crossing) + 1;
    }
    return 0;
}

// Fixes the chosen side of every three-child split of the axis below c at 50 px per part.
void SetFlexBase(const Query& c, const Axis& axis, const wchar_t* crossing, bool firstSide)
{
    const Query kids = ElementChildren(c);
    if (kids.GetLength() != 3) {
        return;
    }
    const Query first(kids.Get(0));
    const Query last(kids.Get(2));
    const Query middle(kids.Get(1));
    if (middle.HasClass(axis.resizer)) {
        if (firstSide) {
            MakeFixed(first, detail::geometry::PartsMinimum(axis.count(first)));
            MakeFlexible(last);
        } else {
            MakeFlexible(first);
            MakeFixed(last, detail::geometry::PartsMinimum(axis.count(last)));
        }
    } else if (!middle.HasClass(crossing)) {
        // A middle child of neither resizer class ends the descent. A crossing resizer sizes
        // nothing here but is passed through, as splits of the wanted axis may lie below it.
        return;
    }
    // The chosen side is handed down unchanged, so nested splits of the axis fix the same side as
    // the outer one.
    SetFlexBase(first, axis, crossing, firstSide);
    SetFlexBase(last, axis, crossing, firstSide);
}

}  // namespace

void MultiWndExtendUtility::ToFixedModel(Query set)
{
    for (const Query::NodeHandle& node : set.Get()) {
        Query one(node);
        // Elements that already have a length basis hold their size, so they are left as they are.
        if (node->GetNodeType() != dom::NodeType::Element || HasLengthBasis(one)) {
            continue;
        }
        one.Css(CssPropertyName::Width, cssom::Length(one.Width(), cssom::Unit::Pixels));
        one.Css(CssPropertyName::Height, cssom::Length(one.Height(), cssom::Unit::Pixels));
    }
}

void MultiWndExtendUtility::AmendContainerHorizontal(Query c)
{
    AmendPair(c, kAcross);
}

void MultiWndExtendUtility::AmendContainerVertical(Query c)
{
    AmendPair(c, kDown);
}

void MultiWndExtendUtility::AmendFrameHeight(Query q)
{
    const Query frames = q.Find(Dot(kMainFrame));
    if (!frames) {
        return;
    }
    // Climbing to the body and searching again reaches the main frames outside q as well.
    frames.ClosestEx(L"body").Find(Dot(kMainFrame)).Children(Dot(kContainer)).Css(CssPropertyName::Height, Variant());
}

void MultiWndExtendUtility::InnerVerticalContraction(Query c, int depth)
{
    Contract(c, kDown, depth);
}

void MultiWndExtendUtility::InnerHorizontalContraction(Query c, int depth)
{
    Contract(c, kAcross, depth);
}

void MultiWndExtendUtility::SetHorizontalLeftFlexBase(Query c)
{
    SetFlexBase(c, kAcross, kResizerVertical, true);
}

void MultiWndExtendUtility::SetHorizontalRightFlexBase(Query c)
{
    SetFlexBase(c, kAcross, kResizerVertical, false);
}

void MultiWndExtendUtility::SetVerticalTopFlexBase(Query c)
{
    SetFlexBase(c, kDown, kResizerHorizontal, true);
}

void MultiWndExtendUtility::SetVerticalBottomFlexBase(Query c)
{
    SetFlexBase(c, kDown, kResizerHorizontal, false);
}

int MultiWndExtendUtility::GetMaxHorizontalContainerNum(Query c)
{
    return CountParts(c, kResizerHorizontal, kResizerVertical);
}

int MultiWndExtendUtility::GetMaxVerticalContainerNum(Query c)
{
    return CountParts(c, kResizerVertical, kResizerHorizontal);
}

void MultiWndExtendUtility::SearchContainerNode(Query q)
{
    for (const Query::NodeHandle& node : q.Children(Dot(kContainer)).Get()) {
        const Query child(node);
        // Both axes can be tried on each container because AmendPair returns at once when the
        // resizer that follows is not of its axis. Parents come before their children, whose
        // measured sizes depend on them.
        AmendContainerHorizontal(child);
        AmendContainerVertical(child);
        SearchContainerNode(child);
    }
}

}  // namespace norvane::tessel::ui
