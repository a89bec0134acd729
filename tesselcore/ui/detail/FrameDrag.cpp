/*
 * Drags a floating box from a press on its handle to the release. Start stores the positions on
 * the box and binds one listener on the document for both moves and release; Move tells them apart
 * by event type, shifts the box on a move, and on the release clamps it if asked and takes the
 * listener off again. The listener name ties the two ends together.
 */
#include "tesselcore/ui/detail/FrameDrag.h"

#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/detail/FrameState.h"

#include <algorithm>

namespace norvane::tessel::ui::detail {

namespace {

constexpr const wchar_t* kMessageBoxButton = L".tessel-ui-message-box-subtitle-button";
// What of the box stays inside the body at a clamped release.
constexpr float kKeptInside = 50;

}  // namespace

void FrameDrag::Bind(const ObjectLocalPtr<dom::Document>& document, Query handles, const DragOptions& options)
{
    handles.MouseDown([document, options](ObjectLocalPtr<dom::Event> press) { Start(document, options, press); });
}

void FrameDrag::Start(const ObjectLocalPtr<dom::Document>& document, const DragOptions& options,
                      const ObjectLocalPtr<dom::Event>& press)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(press.Get());
    if (mouse == nullptr || (options.buttonGuard && Query(press->GetTarget()).Closest(kMessageBoxButton))) {
        return;
    }
    Query box = Query(press->GetCurrentTarget()).Closest(ClassSelector(options.boxClass));
    const tessel::Offset at = box.Offset();
    // A move puts the box at pointer + popup - mouse, which keeps the grip: pressed at 310 with
    // the box at 300, a move to 350 gives 350 + 300 - 310 = 340.
    box.Data(L"mouse-x", mouse->GetPageX())
        .Data(L"mouse-y", mouse->GetPageY())
        .Data(L"popup-x", at.x)
        .Data(L"popup-y", at.y);
    // The name is what the release unbinds by, so a fresh uuid keeps one drag's listener apart
    // from other listeners on the document.
    const std::wstring name = options.name.empty() ? Utility::GetUuid() : options.name;
    const dom::EventListener follow = [document, name, options, box](ObjectLocalPtr<dom::Event> event) mutable {
        Move(document, name, options, box, event);
    };
    Query(document).MouseMove(follow, true, name).MouseUp(follow, true, name);
    press->StopPropagation();
}

void FrameDrag::Move(const ObjectLocalPtr<dom::Document>& document, const std::wstring& name, const DragOptions& options,
                     Query& box, const ObjectLocalPtr<dom::Event>& event)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    if (mouse == nullptr) {
        return;
    }
    if (event->GetType() == dom::EventType::MouseMove) {
        // Read back on every move, so that page code changing them during a drag moves the box.
        box.Offset(tessel::Offset(mouse->GetPageX() + box.Data(L"popup-x").GetFloat() - box.Data(L"mouse-x").GetFloat(),
                                  mouse->GetPageY() + box.Data(L"popup-y").GetFloat() - box.Data(L"mouse-y").GetFloat()));
        event->StopPropagation();
        event->PreventDefault();
        return;
    }
    if (event->GetType() != dom::EventType::MouseUp) {
        return;
    }
    if (options.releaseClamp) {
        // In a body of 1000 x 600, a box 200 wide may end with its left from -150 to 950 and its
        // top from 0 to 550; released at a left of -180, it goes back to -150.
        const tessel::Offset at = box.Offset();
        const Query body = FloatingState::BodyOf(document);
        // Where the horizontal bounds cross, the right one wins.
        box.Offset(tessel::Offset(std::min(body.Width() - kKeptInside, std::max(kKeptInside - box.Width(), at.x)),
                                  std::min(body.Height() - kKeptInside, std::max(0.0f, at.y))));
    }
    // Type, name and phase repeat those given in Start; the true here matches the capture binding
    // there.
    Query(document).Unbind(dom::EventType::MouseMove, name, true).Unbind(dom::EventType::MouseUp, name, true);
    event->StopPropagation();
}

}  // namespace norvane::tessel::ui::detail
