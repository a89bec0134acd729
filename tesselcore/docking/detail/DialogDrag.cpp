/*
 * Carries a dialog along with the pointer from the press on its title to the release. Start stores
 * the pointer and dialog positions in the dialog's data, takes a snapshot of the elements and
 * rectangles the drag needs, and binds move and release listeners to the document. OnEvent sends
 * each event to Move, which shifts the dialog and refreshes indicators and preview, or to Release,
 * which may dock the window, then clamps the dialog's position and unbinds the listeners. Both
 * find the drop zone through HitAt, so preview and docking follow the same rules.
 */
#include "tesselcore/docking/detail/DialogDrag.h"

#include "tesselcore/docking/detail/DockGeometry.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/MinimisedList.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <algorithm>
#include <vector>

namespace norvane::tessel::ui::detail {

using extend::Dot;

namespace {

constexpr const wchar_t* kNotAllowedClass = L"cursor-not-allowed";
constexpr const wchar_t* kTitleAlphaClass = L"tessel-ui-dialog-extend-title-alpha";
constexpr const wchar_t* kBorderSelector = L".tessel-ui-dialog-extend-border";
// At least this much of a released dialog stays inside the body across, and its top this far above
// the body's bottom.
constexpr float kKeepVisible = 50;

// The values index indicators_, which the constructor fills from kIndicatorClasses in the same
// order. The four outer ones must stay first, because loops from Middle to Right stand for the
// whole cross.
enum Indicator { ExternalTop, ExternalBottom, ExternalLeft, ExternalRight, Middle, Top, Bottom, Left, Right };

void Place(Query element, const Rect& box)
{
    element.Show().Offset(tessel::Offset(box.left, box.top)).Width(box.GetWidth()).Height(box.GetHeight());
}

// The side and outer zones, which a refusal turns into the not-allowed cursor.
bool IsSplitZone(int kind)
{
    return (kind >= 2 && kind <= 5) || (kind >= 7 && kind <= 10);
}

// Whether some panel in the dialog, the dialog included, keeps the layout it was given.
bool KeepsLayout(const Query& dialog)
{
    return static_cast<bool>(dialog.Find(Dot(extend::kPanel)).Filter(Dot(extend::kNotUserLayout)));
}

}  // namespace

void ShowDropFeedback(const MultiWndExtendUtility::HitTestWindowResult& hit, Query dialog, Query title, Query preview,
                      Query activeMarks)
{
    const int kind = hit.iHitType;
    if (kind >= 1) {
        activeMarks.RemoveClass(extend::kResponseActive);
    }
    // Kind 1 also ends here: it has cleared the marks above and otherwise counts as no zone.
    if (kind < 2) {
        dialog.RemoveClass(kNotAllowedClass);
        title.RemoveClass(kTitleAlphaClass);
        preview.Hide();
    } else if (!hit.bIsForbidden) {
        title.AddClass(kTitleAlphaClass);
        dialog.RemoveClass(kNotAllowedClass);
        Place(preview, hit.rcPreview);
    } else if (IsSplitZone(kind)) {
        dialog.AddClass(kNotAllowedClass);
        title.RemoveClass(kTitleAlphaClass);
        preview.Hide();
    } else {
        // A refused middle zone, kind 6, only changes the title; the preview and the cursor class
        // keep what the previous event left.
        title.AddClass(kTitleAlphaClass);
    }
}

dom::EventListener DialogDrag::StartHandler(const ObjectLocalPtr<dom::Document>& document)
{
    // The weak pointer keeps the listener from holding the document alive; once the document is
    // gone, a press does nothing.
    return [weak = ObjectLocalWeakPtr<dom::Document>(document)](ObjectLocalPtr<dom::Event> press) {
        if (const ObjectLocalPtr<dom::Document> document = weak.Lock()) {
            Start(document, press);
        }
    };
}

// Looks up at the press what later events need. The rectangles stay fixed for the whole drag, so a
// layout change in the meantime does not move the outer indicators.
DialogDrag::DialogDrag(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press)
    : document_(document), name_(Utility::GetUuid()), dialog_(Query(press->GetCurrentTarget()).Closest(kBoxSelector))
{
    const Query pressed(press->GetTarget());
    const std::wstring markup = pressed.Html(false, false);
    for (const wchar_t* button : {kMinButtonSelector, kMaxButtonSelector, kCloseButtonSelector}) {
        // A press counts as one on a button when the Html text of its target equals that of the
        // first minimise, maximise or close button; the elements themselves are not compared.
        onButton_ = onButton_ || markup == dialog_.Find(button).Eq(0).Html(false, false);
    }
    mainFrame_ = BodyOf(document).Find(kMainFrameSelector).Eq(0);
    preview_ = mainFrame_.Find(kIndicatorFrameSelector);
    for (int i = 0; i < kIndicatorCount; ++i) {
        indicators_[i] = mainFrame_.Find(Dot(kIndicatorClasses[i]));
    }
    externalLeft_ = MultiWndExtendUtility::GetIndicatorExternalRectLeft(mainFrame_);
    externalRight_ = MultiWndExtendUtility::GetIndicatorExternalRectRight(mainFrame_);
    externalTop_ = MultiWndExtendUtility::GetIndicatorExternalRectTop(mainFrame_);
    externalBottom_ = MultiWndExtendUtility::GetIndicatorExternalRectBottom(mainFrame_);
    panels_ = mainFrame_.Find(Dot(extend::kPanel));
    maxButton_ = dialog_.Find(kMaxButtonSelector).Eq(0);
    mainRect_ = mainFrame_.OffsetRect();
    title_ = dialog_.Find(kTitleSelector).Eq(0);
    activeMarks_ = preview_.Find(Dot(extend::kResponseActive));
    modal_ = dialog_.Closest(kModalSelector);
    minimised_ = dialog_.Closest(Dot(kMinimisedClass));
}

void DialogDrag::Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press)
{
    const auto mouse = press.Cast<dom::MouseEvent>();
    if (!mouse) {
        return;
    }
    // The task runs after this handler has returned, so it captures the pressed element by value
    // instead of using the event.
    PostAfterLayout(document, [pressed = Query(press->GetTarget())] {
        pressed.Closest(kBoxSelector).Children(kBorderSelector).Focus();
    });
    Query dialog = Query(press->GetCurrentTarget()).Closest(kBoxSelector);
    const tessel::Offset at = dialog.Offset();
    // Move adds the pointer's travel to this origin, so the dialog keeps its place under the
    // pointer and does not jump to it.
    dialog.Data(kMouseX, mouse->GetPageX()).Data(kMouseY, mouse->GetPageY()).Data(kPopupX, at.x).Data(kPopupY, at.y);
    const DialogDrag drag(document, press);
    drag.HideIndicators();
    // Each listener has a copy of its own, and with it its own first event.
    const auto listener = [&drag] {
        // The reference to the local drag is used only while Start runs; what gets bound owns a
        // copy. It is mutable because OnEvent sets firstDone_, so the minimised slot is released
        // once per listener, at the first move and again at the mouse-up.
        return [copy = drag](ObjectLocalPtr<dom::Event> event) mutable { copy.OnEvent(event); };
    };
    // Binding to the document keeps the drag going when the pointer leaves the title. Release must
    // unbind with the same name and the same flag.
    Query(document)
        .Bind(dom::EventType::MouseMove, listener(), true, drag.name_)
        .Bind(dom::EventType::MouseUp, listener(), true, drag.name_);
    press->StopPropagation();
}

void DialogDrag::HideIndicators() const
{
    for (const Query& indicator : indicators_) {
        Query(indicator).Hide();
    }
}

void DialogDrag::OnEvent(const ObjectLocalPtr<dom::Event>& event)
{
    // This runs before the mouse check and for button presses too, so a mere click on the title
    // also frees the slot.
    if (!firstDone_) {
        MinimisedList(mainFrame_).Release(dialog_);
        firstDone_ = true;
    }
    const auto mouse = event.Cast<dom::MouseEvent>();
    if (!mouse) {
        return;
    }
    if (event->GetType() == dom::EventType::MouseUp) {
        Release(mouse);
    } else if (!onButton_) {
        // Only moving is held back for a press on a button; its release still has to unbind the
        // listeners.
        Move(mouse);
    }
}

bool DialogDrag::MayDock(const Query& modal, const Query& minimised) const
{
    // The two elements are parameters because Move passes those found at the press, while Release
    // looks them up again.
    return !KeepsLayout(dialog_) && !modal && !minimised;
}

MultiWndExtendUtility::HitTestWindowResult DialogDrag::HitAt(float x, float y) const
{
    // HitTestWindow takes the dragged element by non-const reference, so this const method passes
    // a copy. The last argument keeps the dialog's own panel among those examined.
    Query dialog = dialog_;
    return MultiWndExtendUtility::HitTestWindow(mainFrame_, x, y, dialog, false);
}

void DialogDrag::PlaceCross(float x, float y) const
{
    // From the last panel to the first, so that of overlapping panels the first keeps the cross.
    const std::vector<Query::NodeHandle> panels = panels_.Get();
    for (auto node = panels.rbegin(); node != panels.rend(); ++node) {
        const Query panel(*node);
        const Rect box = panel.OffsetRect();
        // Panels inside a dialog frame get no cross, so the dragged dialog does not attract it to
        // itself.
        if (panel.Closest(kFrameSelector) || !geometry::Inside(box, x, y)) {
            continue;
        }
        const geometry::CrossRects cross = geometry::CrossRectsOf(box);
        Place(indicators_[Middle], cross.middle);
        Place(indicators_[Left], cross.left);
        Place(indicators_[Right], cross.right);
        Place(indicators_[Top], cross.top);
        Place(indicators_[Bottom], cross.bottom);
    }
}

void DialogDrag::Move(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    Query dialog = dialog_;
    // Dragging a maximised dialog resets only its flag and glyph here; its size is not touched.
    if (maxButton_.Data(kIsMax).GetBool()) {
        Query(maxButton_).Data(kIsMax, false).Text(kMaximiseGlyph);
    }
    const float x = event->GetPageX();
    const float y = event->GetPageY();
    // With the dialog at 100 and the press at 130, a pointer at 180 puts the dialog at 180 + 100 -
    // 130 = 150.
    dialog.Offset(tessel::Offset(x + dialog.Data(kPopupX).GetFloat() - dialog.Data(kMouseX).GetFloat(),
                                 y + dialog.Data(kPopupY).GetFloat() - dialog.Data(kMouseY).GetFloat()));
    if (!MayDock(modal_, minimised_)) {
        return;
    }
    // Showing gives the cross no position: while the pointer is over no panel, it stays where
    // PlaceCross last put it.
    for (int i = Middle; i <= Right; ++i) {
        Query(indicators_[i]).Show();
    }
    Place(indicators_[ExternalTop], externalTop_);
    Place(indicators_[ExternalBottom], externalBottom_);
    Place(indicators_[ExternalLeft], externalLeft_);
    Place(indicators_[ExternalRight], externalRight_);
    // The cross is placed or hidden only when all five of its indicators exist in the main frame.
    const bool crossComplete = std::all_of(indicators_.begin() + Middle, indicators_.end(),
                                           [](const Query& indicator) { return static_cast<bool>(indicator); });
    if (crossComplete && panels_) {
        if (geometry::Inside(mainRect_, x, y)) {
            PlaceCross(x, y);
        } else {
            for (int i = Middle; i <= Right; ++i) {
                Query(indicators_[i]).Hide();
            }
        }
    }
    ShowDropFeedback(HitAt(x, y), dialog, title_, preview_, activeMarks_);
    event->StopPropagation();
    event->PreventDefault();
}

void DialogDrag::Release(const ObjectLocalPtr<dom::MouseEvent>& event) const
{
    const ObjectLocalPtr<dom::Document> document = document_.Lock();
    Query dialog = dialog_;
    dialog.RemoveClass(kNotAllowedClass);
    // The normal geometry is recorded only when neither flag is set, so a minimised or maximised
    // size never replaces it.
    if (!dialog.Find(kMinButtonSelector).Data(kIsMin).GetBool() && !maxButton_.Data(kIsMax).GetBool()) {
        const tessel::Offset at = dialog.Offset();
        dialog.Data(kCurX, at.x).Data(kCurY, at.y).Data(kCurWidth, dialog.Width()).Data(kCurHeight, dialog.Height());
    }
    if (document && !onButton_ && MayDock(dialog.Closest(kModalSelector), dialog.Closest(Dot(kMinimisedClass)))) {
        // The drop aids go away before the hit test, whatever its outcome, so a release over no
        // zone leaves none behind.
        Query(preview_).Hide();
        HideIndicators();
        MultiWndExtendUtility::HitTestWindowResult hit = HitAt(event->GetPageX(), event->GetPageY());
        if (hit.iHitType != 0 && !hit.bIsForbidden) {
            Query frame = dialog.Closest(kFrameSelector);
            Query titles = frame.Find(Dot(extend::kTitleRow));
            // The insertion takes the windows themselves, which are the children of the content
            // element, together with their title rows.
            Query contents = ElementChildren(frame.Find(Dot(extend::kContent)));
            ObjectLocalPtr<dom::Document> page = document;
            Query mainFrame = mainFrame_;
            if (MultiWndExtendUtility::ProcessInsertWindow(page, titles, contents, hit, mainFrame)) {
                // The frame leaves the page only after a successful insertion; otherwise the
                // dialog stays open with its window.
                frame.Detach();
            }
            // The relay is told after either outcome of the insertion, once the frame has been
            // dealt with, so listeners see the final tree.
            extend::RelaysIn(BodyOf(document)).Attr(extend::kChange, L"true");
        }
    }
    dialog.Find(Dot(kButtonPressedClass)).RemoveClass(kButtonPressedClass);
    const Query body = BodyOf(document);
    const tessel::Offset at = dialog.Offset();
    // In a body 1000 wide, a dialog 300 wide may have its left edge from 50 - 300 = -250 to 950,
    // so 980 becomes 950. The top stays between 0 and the body's height less 50, which keeps the
    // title within reach.
    dialog.Offset(tessel::Offset(std::min(body.Width() - kKeepVisible, std::max(kKeepVisible - dialog.Width(), at.x)),
                                 std::min(body.Height() - kKeepVisible, std::max(0.0f, at.y))));
    if (document) {
        // Without this the dialog would go on following the pointer after the button is up.
        Query(document)
            .Unbind(dom::EventType::MouseMove, name_, true)
            .Unbind(dom::EventType::MouseUp, name_, true);
    }
    event->StopPropagation();
}

}  // namespace norvane::tessel::ui::detail
