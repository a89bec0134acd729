#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/detail/EdgeResize.h"

#include <functional>
#include <string>

namespace norvane::tessel::ui::detail {

// The listeners that Build and Build2 bind on a dialog frame. They work from the event's current
// target and the elements around it, never from the DialogExtend, which an open frame outlives.

// Click on ".close-btn": frees the slot of a minimised dialog, then takes the frame out of its parent.
void OnCloseButton(ObjectLocalPtr<dom::Event> event);
// Mouse down on a title button image: marks the image pressed until the release.
void OnTitleButtonPressed(ObjectLocalPtr<dom::Event> event);
// Mouse down anywhere in the frame, in the capturing phase: the frame root becomes its parent's last
// child, so that it paints above the other dialogs, before anything inside sees the press.
void OnBringToFront(ObjectLocalPtr<dom::Event> event);

// How a dialog resizes by its edges: zones 5 px deep, none while minimised; the first move of a
// maximised dialog ends the maximised state, and the release records the normal geometry.
EdgeRules DialogEdgeRules();

// Click on the older frame's close glyph: onClose, the focus back to the element saved before a modal
// frame opened, then the frame out of its parent.
dom::EventListener MakeOldFrameClose(ObjectLocalPtr<dom::Document> document, std::function<void()> onClose);
// Mouse down on the older frame's title: the box follows the pointer until the release, unclamped,
// through document listeners named with the frame's uuid.
dom::EventListener MakeOldFrameDrag(ObjectLocalPtr<dom::Document> document, std::wstring uuid);

}  // namespace norvane::tessel::ui::detail
