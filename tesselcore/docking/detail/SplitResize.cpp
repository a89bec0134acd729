/*
 * Resizes one neighbour of a pressed resizer while the pointer moves. The constructor records the
 * axis, the sized neighbour and its size at the press, and each drag event adds the whole distance
 * from the press to that size, so a pointer that returns to its start restores it even after
 * clamping.
 */
#include "tesselcore/docking/detail/SplitResize.h"

#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/ui/UI.h"

#include <algorithm>

namespace norvane::tessel::ui::detail::multiwnd {

namespace {

constexpr float kSmallest = 38;
constexpr int kColumn = 2;

}  // namespace

SplitResize::SplitResize(const ObjectLocalPtr<dom::Event>& press) : resizer_(press->GetTarget())
{
    const auto mouse = press.Cast<dom::MouseEvent>();
    startX_ = mouse->GetPageX();
    startY_ = mouse->GetPageY();
    vertical_ = FlexDirectionOf(resizer_.Parent(L"")) == kColumn;
    const Query previous = PrevElement(resizer_);
    const Query next = NextElement(resizer_);
    nextSized_ = HasLengthBasis(next);
    const Query sized = nextSized_ ? next : previous;
    start_ = vertical_ ? sized.Height() : sized.Width();
    // Otherwise the next part has no length basis and is left as it is to take the rest.
    if (nextSized_) {
        MakeFlexible(previous);
    }
}

void SplitResize::Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press)
{
    const SplitResize drag(press);
    UI::StartDrag(document, [drag](ObjectLocalPtr<dom::MouseEvent> event) { drag.OnDrag(event); });
}

float SplitResize::Clamp(float wanted, float splitSize, float resizerSize)
{
    // With a split of 500 and a resizer of 4 the range is 38 to 458, so 480 becomes 458. The
    // minimum is applied last: a split of 60 gives 38, although its upper limit is only 18.
    return std::max(kSmallest, std::min(splitSize - resizerSize - kSmallest, wanted));
}

void SplitResize::OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    const float d = vertical_ ? event->GetPageY() - startY_ : event->GetPageX() - startX_;
    const Query parent = resizer_.Parent(L"");
    const float split = vertical_ ? parent.Height() : parent.Width();
    const float bar = vertical_ ? resizer_.Height() : resizer_.Width();
    MakeFixed(nextSized_ ? NextElement(resizer_) : PrevElement(resizer_),
              Clamp(nextSized_ ? start_ - d : start_ + d, split, bar));
}

}  // namespace norvane::tessel::ui::detail::multiwnd
