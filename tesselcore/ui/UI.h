#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/HintKinds.h"

#include <functional>
#include <string>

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

    // Detach the nearest dialog frame ("tessel-ui-dialog-frame"; frames of the older template are not
    // matched) or docking-dialog frame ("tessel-ui-dialog-extend-frame") at or around each node of
    // from. Nothing else: no callback runs and no listener goes.
    static void CloseDialog(Query from);
    static void CloseDialogExtend(Query from);
    // Detaches up to levels popup elements around the nodes of from, nearest first, the nodes
    // themselves not counted; none for levels <= 0. No onClose runs; the popups' outside-press
    // listeners go at the next press.
    static void ClosePopup(Query from, int levels);
    // The same for the older popup elements ("wispui-popup"), whose openings' press listeners (mouse
    // down, wheel and context-menu down, named by the element's data "uuid") are unbound from the
    // document at once.
    static void ClosePopup(const ObjectLocalPtr<dom::Document>& document, Query from, int levels);
    // Opens a message box of the size showing the text, with a close button "关闭"; the message box's
    // errors pass on.
    static void Alert(const ObjectLocalPtr<dom::Document>& document, const std::wstring& text, bool modal, float width,
                      float height);
    // Shows a hint with the title next to its icon and the text below: it slides in at the position,
    // stacks with the others of that position, rests three seconds, fades out and removes itself; a
    // click removes it at once.
    static void Hint(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title, const std::wstring& text,
                     HintType type, HintPosition position);
    // Does nothing.
    static void ShowDefaultToast(const ObjectLocalPtr<dom::Document>& document);
};

}  // namespace norvane::tessel::ui
