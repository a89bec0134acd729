#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::ui::detail {

// How a floating box is dragged by its handles.
struct DragOptions {
    // The class of the box, the nearest element of it around a pressed handle.
    std::wstring boxClass;
    // The listener name of every drag; empty: a fresh uuid per press.
    std::wstring name;
    // At the release at least 50 px of the box stay inside the body across, and its top edge ends
    // between the body's top and 50 px above its bottom.
    bool releaseClamp = false;
    // A press on a button of the message box's button row starts no drag.
    bool buttonGuard = false;
};

// Moves a floating box by its handles: a press on a handle keeps the pointer and box positions on the
// box ("mouse-x", "mouse-y", "popup-x", "popup-y") and binds a move handler on the document in the
// capture phase, so that every move until the release goes to the box alone and the page sees neither
// the moves nor the release. The handlers hold copies of what they need, never the control.
class FrameDrag {
public:
    static void Bind(const ObjectLocalPtr<dom::Document>& document, Query handles, const DragOptions& options);

private:
    static void Start(const ObjectLocalPtr<dom::Document>& document, const DragOptions& options,
                      const ObjectLocalPtr<dom::Event>& press);
    static void Move(const ObjectLocalPtr<dom::Document>& document, const std::wstring& name, const DragOptions& options,
                     Query& box, const ObjectLocalPtr<dom::Event>& event);
};

}  // namespace norvane::tessel::ui::detail
