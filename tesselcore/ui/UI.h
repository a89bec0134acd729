#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>

namespace norvane::tessel::ui {

// Static helpers that page code calls on the window thread of the document it works on.
class UI {
public:
    UI() = delete;

    using DragListener = std::function<void(ObjectLocalPtr<dom::MouseEvent>)>;

    // Routes every mouse move of the document to onDrag, and keeps it from every element of the page,
    // until the next mouse up, which is handed to onDrag as well and goes on to its target; onDrag
    // tells the two apart by the event type. Each call is a drag of its own, under its own listener
    // name; an empty document handle starts none.
    static void StartDrag(const ObjectLocalPtr<dom::Document>& document, DragListener onDrag);
};

}  // namespace norvane::tessel::ui
