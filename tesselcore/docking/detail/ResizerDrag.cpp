/*
 * Lets the pointer move the border between two parts of a split. The press fixes the mode, the
 * start point and the start sizes; Start then hands a copy of that state to the drag callback, and
 * OnDrag works out each size from it, not from the previous move. A move updates the two parts and
 * their nested containers, while the release also re-fixes the whole layout.
 */
#include "tesselcore/docking/detail/ResizerDrag.h"

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/ui/UI.h"

#include <cmath>

namespace norvane::tessel::ui::detail {

using namespace extend;
using cssom::CssPropertyName;

namespace {

constexpr int kColumn = 2;

Query RelayOf(const ObjectLocalPtr<dom::Document>& document)
{
    return RelaysIn(BodyOf(document));
}

}  // namespace

int ResizerDrag::ModeOf(int direction, bool nextHasLengthBasis)
{
    if (direction == kColumn) {
        return nextHasLengthBasis ? 2 : 0;
    }
    return nextHasLengthBasis ? 1 : 3;
}

ResizerDrag::ResizerDrag(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press)
    : document_(document), resizer_(press->GetTarget())
{
    const auto mouse = press.Cast<dom::MouseEvent>();
    startX_ = mouse->GetPageX();
    startY_ = mouse->GetPageY();
    const Query parent = resizer_.Parent(L"");
    const Query previous = PrevElement(resizer_);
    const Query next = NextElement(resizer_);
    mode_ = ModeOf(FlexDirectionOf(parent), HasLengthBasis(next));
    const Query fixed = PreviousFixed() ? previous : next;
    // Measured before the other part is made flexible, since that change can shift the sizes in
    // the split.
    startSize_ = SizeOf(fixed);
    MakeFlexible(PreviousFixed() ? next : previous);
    parentWidth_ = parent.Width();
    parentHeight_ = parent.Height();
}

void ResizerDrag::Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press)
{
    const ResizerDrag drag(document, press);
    // Captured by value, because the local drag is gone once Start returns while the callback goes
    // on being called.
    UI::StartDrag(document, [drag](ObjectLocalPtr<dom::MouseEvent> event) { drag.OnDrag(event); });
}

float ResizerDrag::SizeOf(const Query& element) const
{
    return Vertical() ? element.Height() : element.Width();
}

int ResizerDrag::CountOf(const Query& element) const
{
    return Vertical() ? MultiWndExtendUtility::GetMaxVerticalContainerNum(element)
                      : MultiWndExtendUtility::GetMaxHorizontalContainerNum(element);
}

void ResizerDrag::OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    const ObjectLocalPtr<dom::Document> document = document_.Lock();
    if (!document) {
        return;
    }
    Query parent = resizer_.Parent(L"");
    Query previous = PrevElement(resizer_);
    Query next = NextElement(resizer_);
    Query fixed = PreviousFixed() ? previous : next;
    Query flexible = PreviousFixed() ? next : previous;
    const float d = Vertical() ? event->GetPageY() - startY_ : event->GetPageX() - startX_;
    // Moving towards the next part grows a fixed previous part and shrinks a fixed next one: from
    // 300 with d = 40, the first wants 340 and the second 260.
    const float wanted = PreviousFixed() ? startSize_ + d : startSize_ - d;
    const float unit = static_cast<float>(Vertical() ? MultiWndExtendUtility::fMinHeight : MultiWndExtendUtility::fMinWidht);
    // In mode 3 an event without movement drops the lower bound to 0, so a part already below its
    // minimum does not jump wider on a mere press.
    const bool still = mode_ == 3 && d == 0;
    const float lower = still ? 0 : static_cast<float>(CountOf(fixed) + 1) * unit;
    const int nested = still ? 0 : Vertical() ? CountOf(flexible) : CountOf(d > 0 ? next : previous);
    // Leaves a minimum size and a resizer for each nested part and one more: with a parent of
    // 1000, a resizer of 4, a unit of 100 and nested = 1, the limit is 1000 - 2 * 104 = 792.
    const float upper = SizeOf(parent) - static_cast<float>(nested + 1) * (SizeOf(resizer_) + unit);
    // The lower bound is applied last and so wins when the split is too small for both: lower 300
    // and upper 250 give 300.
    const float size = std::fmax(lower, std::fmin(upper, wanted));
    // Pins the split to its size at the press, so that resizing its parts does not resize the
    // split itself.
    if (Vertical()) {
        parent.Css(CssPropertyName::Height, cssom::Length(parentHeight_, cssom::Unit::Pixels));
    } else {
        parent.Css(CssPropertyName::Width, cssom::Length(parentWidth_, cssom::Unit::Pixels));
    }
    // Modes 0 and 3 are chosen from the next part alone, so the previous one may have no length
    // basis; then the flex values of both are left as they are.
    if (HasLengthBasis(fixed)) {
        MakeFixed(fixed, size);
        MakeFlexible(flexible);
    }
    const Query shrinking = d > 0 ? next : previous;
    if (Vertical()) {
        MultiWndExtendUtility::InnerVerticalContraction(shrinking, 0);
    } else {
        Query before = previous.Find(Dot(kContainer)).Find(Dot(kTitleRow));
        MultiWndExtendUtility::TabsLayoutChange(before);
        Query after = next.Find(Dot(kContainer)).Find(Dot(kTitleRow));
        MultiWndExtendUtility::TabsLayoutChange(after);
        MultiWndExtendUtility::InnerHorizontalContraction(shrinking, 0);
    }
    // Moves end here, which keeps the full re-fix for the release; an event of any other type is
    // treated as the release.
    if (event->GetType() == dom::EventType::MouseMove) {
        RelayOf(document).Attr(kChange, L"MouseMove");
        return;
    }
    const Query body = BodyOf(document);
    const Query tops = body.Find(Dot(kMainFrame)).Children(Dot(kContainer));
    MultiWndExtendUtility::ToFixedModel(tops);
    MultiWndExtendUtility::SearchContainerNode(tops);
    MultiWndExtendUtility::AmendFrameHeight(body.Children());
    RelayOf(document).Attr(kChange, L"MouseUp");
}

}  // namespace norvane::tessel::ui::detail
