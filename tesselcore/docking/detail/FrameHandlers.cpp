/*
 * Reacts to the mouse on docking dialogs: closing, the pressed look of title buttons, raising a
 * frame, dragging the older frame, and the rules for resizing at the edges. The plain handlers
 * find their frame from the event's current target, while the Make functions return listeners that
 * also carry a document and a callback or uuid. Positions, sizes and the minimised and maximised
 * flags live as data on the elements, which is how one event passes them to the next.
 */
#include "tesselcore/docking/detail/FrameHandlers.h"

#include "tesselcore/docking/detail/DialogFrame.h"
#include "tesselcore/docking/detail/MinimisedList.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"

#include <utility>

namespace norvane::tessel::ui::detail {

void OnCloseButton(ObjectLocalPtr<dom::Event> event)
{
    const Query button(event->GetCurrentTarget());
    // This must come before the detach: once the frame is out of the tree, the button has no main
    // frame above it and the list could not be found.
    MinimisedList(OutermostMainFrame(button)).Release(button.Closest(kBoxSelector));
    button.Closest(kFrameSelector).Detach();
}

void OnTitleButtonPressed(ObjectLocalPtr<dom::Event> event)
{
    Query(event->GetCurrentTarget()).Closest(kButtonImageSelector).AddClass(kButtonPressedClass);
}

void OnBringToFront(ObjectLocalPtr<dom::Event> event)
{
    const Query frame(event->GetCurrentTarget());
    // Appending a node that is already in the tree moves it, so the frame becomes the last child
    // and is drawn over siblings of equal stacking order.
    frame.Parent().Append(frame);
}

dom::EventListener MakeOldFrameClose(ObjectLocalPtr<dom::Document> document, std::function<void()> onClose)
{
    return [document = std::move(document), onClose = std::move(onClose)](ObjectLocalPtr<dom::Event> event) {
        // Calling an empty std::function throws, hence the test. The callback runs while the frame
        // is still in place.
        if (onClose) {
            onClose();
        }
        Query frame = Query(event->GetCurrentTarget()).Closest(kOldFrameSelector);
        if (frame.HasClass(kOldFrameModalClass) && document) {
            document->SetLastActiveElement();
        }
        frame.Detach();
    };
}

dom::EventListener MakeOldFrameDrag(ObjectLocalPtr<dom::Document> document, std::wstring uuid)
{
    return [document = std::move(document), uuid = std::move(uuid)](ObjectLocalPtr<dom::Event> event) {
        const auto* press = dynamic_cast<const dom::MouseEvent*>(event.Get());
        if (press == nullptr) {
            return;
        }
        Query box = Query(event->GetCurrentTarget()).Closest(kOldBoxSelector);
        const tessel::Offset start = box.Offset();
        // The press point and the box's position at that moment are stored, and later moves are
        // measured against them, not against the previous step, so errors do not add up.
        box.Data(kMouseX, press->GetPageX())
            .Data(kMouseY, press->GetPageY())
            .Data(kPopupX, start.x)
            .Data(kPopupY, start.y);
        // One listener serves both moves and the release, and tells them apart by the event type.
        // It is mutable because it moves its own captured box.
        const dom::EventListener follow = [document, uuid, box](ObjectLocalPtr<dom::Event> step) mutable {
            if (step->GetType() == dom::EventType::MouseUp) {
                // Type, uuid and flag must be the same as in the binding below, or the listeners
                // would stay and the box would go on following the mouse.
                Query(document)
                    .Unbind(dom::EventType::MouseMove, uuid, true)
                    .Unbind(dom::EventType::MouseUp, uuid, true);
                step->StopPropagation();
                return;
            }
            if (const auto* move = dynamic_cast<const dom::MouseEvent*>(step.Get())) {
                // New position = start + (pointer now - pointer at press). With the box at 100, a
                // press at 110 and the pointer now at 150, x becomes 140.
                const float x = move->GetPageX() + box.Data(kPopupX).GetFloat() - box.Data(kMouseX).GetFloat();
                const float y = move->GetPageY() + box.Data(kPopupY).GetFloat() - box.Data(kMouseY).GetFloat();
                box.Offset(tessel::Offset(x, y));
            }
            step->StopPropagation();
            step->PreventDefault();
        };
        // Listening on the document keeps the drag going when the pointer leaves the title.
        Query(document)
            .Bind(dom::EventType::MouseMove, follow, true, uuid)
            .Bind(dom::EventType::MouseUp, follow, true, uuid);
        event->StopPropagation();
    };
}

EdgeRules DialogEdgeRules()
{
    EdgeRules rules;
    rules.band = 5;
    rules.stopPress = true;
    rules.asleep = [](const Query& box) { return static_cast<bool>(box.ClosestEx(L"." + std::wstring(kMinimisedClass))); };
    rules.onMove = [](Query& box) {
        Query maximise = box.Find(kMaxButtonSelector);
        // Resizing a maximised dialog ends that state, so the flag and the glyph change together.
        if (maximise.Data(kIsMax).GetBool()) {
            maximise.Data(kIsMax, false).Text(kMaximiseGlyph);
        }
    };
    rules.onRelease = [](Query& box) {
        // The stored size and position stay those of the normal state, so a minimised or maximised
        // box must not overwrite them. After a resize out of the maximised state, onMove has
        // already cleared the flag and the new size is stored.
        if (box.Find(kMinButtonSelector).Data(kIsMin).GetBool() || box.Find(kMaxButtonSelector).Data(kIsMax).GetBool()) {
            return;
        }
        const tessel::Offset at = box.Offset();
        box.Data(kCurWidth, box.Width()).Data(kCurHeight, box.Height()).Data(kCurX, at.x).Data(kCurY, at.y);
    };
    return rules;
}

}  // namespace norvane::tessel::ui::detail
