#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Size.h"
#include "tesselcore/ui/AttachableControl.h"

#include <memory>

namespace norvane::tessel::ui {

// Floats the target, a piece of page content, above the page in a popup element ("tessel-ui-popup")
// and takes it away when the user presses the mouse, turns the wheel or asks for a context menu
// outside it. The object is a builder and a handle: the popup element and its listeners live in the
// document with copies of what they need, so a page may open a popup and let the object go.
//
// Build and Close throw "StatusError: have not attached target" on an empty target; SetOffset and Open
// throw "StatusError: have not built control" before Build.
class Popup : public AttachableControl<Popup> {
public:
    Popup();
    explicit Popup(Query& target);
    explicit Popup(Query&& target);
    ~Popup() override;

    // Build with the document's body as the parent.
    Popup& Build(const ObjectLocalPtr<dom::Document>& document, bool stopContextMenu);
    // Makes a new, detached popup element and moves the target's nodes into it; an empty parent keeps
    // the parent given before. With stopContextMenu a context-menu event goes no further up than the
    // popup element. Inserts nothing into the document.
    Popup& Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent, bool stopContextMenu);
    // The popup element's inline left and top; its style sheet positions it absolutely.
    Popup& SetOffset(const tessel::Offset& offset);
    // Binds this opening's outside-press listeners on the document and appends the popup element to the
    // parent while the parent lives. The first press outside detaches the element, removes the
    // listeners and, while the element was still in the document, calls onClose with the press, which
    // goes on to its target.
    Popup& Open(dom::EventListener onClose);
    // Detaches every popup element around the target (all: nested popups close together) or the
    // nearest one at or around it. Needs no Build, calls no onClose; the openings' listeners go at the
    // next press.
    Popup& Close(bool all);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
