#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Size.h"
#include "tesselcore/ui/AttachableControl.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui {

// The framework's in-page dialog: frames the target, a piece of page content, with a title bar whose
// buttons minimise it into a row of bars along the bottom of the page's main frame, maximise it over
// that frame and close it, and a row of buttons below the content; the frame opens inside the main
// frame. Build2 makes the older "wispui-DialogExtend" frame, which only closes and moves by its title.
//
// The object is a builder and a handle: the frame's state lives in its elements' classes and data,
// and its handlers use only the event, the elements and the document, so an open frame keeps working
// after the object is gone. Build, Build2 and Close throw "StatusError: have not attached target" on
// an empty target; the setters, AddButton, AddCloseButton and Open throw "StatusError: have not built
// control" before a build. Both throw before anything changes.
class DialogExtend : public AttachableControl<DialogExtend> {
public:
    DialogExtend();
    explicit DialogExtend(Query& target);
    explicit DialogExtend(Query&& target);
    ~DialogExtend() override;
    DialogExtend(const DialogExtend&) = delete;
    DialogExtend& operator=(const DialogExtend&) = delete;

    // Build into the first ".main-frame" under the document's body, or into nothing without one.
    DialogExtend& Build(const ObjectLocalPtr<dom::Document>& document);
    // Makes a new, detached frame around the target, which moves into its content element, and puts the
    // drag indicators into the main frame once for all its dialogs. The first node of container is where
    // Open puts the frame; an empty container keeps the one given before. A second Build forgets the
    // frame made before, wherever it is.
    DialogExtend& Build(const ObjectLocalPtr<dom::Document>& document, const Query& container);
    // The older frame, with a close glyph that calls onClose first, and a title drag.
    DialogExtend& Build2(const ObjectLocalPtr<dom::Document>& document, const Query& container,
                         std::function<void()> onClose);

    // A modal frame (class "tessel-ui-dialog-extend-frame-modal") opens centred, offers only the close
    // button and keeps context-menu events from going further up than the frame.
    DialogExtend& SetModal(bool modal);
    // The class "tessel-ui-dialog-extend-resizable" on the box, which lets its edges resize it.
    DialogExtend& SetResizable(bool resizable);
    DialogExtend& SetTitle(const std::wstring& title);
    // The box's size, which a modal frame is centred by.
    DialogExtend& SetSize(float width, float height);
    // A button with the label in the row below the content, after those added before; an empty onClick
    // makes one that does nothing.
    DialogExtend& AddButton(const std::wstring& label, dom::EventListener onClick);
    // A button that takes the frame out of the document, leaving a minimised slot taken.
    DialogExtend& AddCloseButton(const std::wstring& label);
    // Places the box, centred in the body when modal and at (0, 38) otherwise, appends the frame as the
    // container's last child while the container lives, and focuses the box. Open on an open or a closed
    // dialog shows the same frame, in whatever state it was left.
    DialogExtend& Open();
    // Moves the box to the offset, kept at least 20 px inside the body's left and top and, past 20 px
    // before its right or bottom, put back 40 px before it; the body of a frame out of the document
    // counts as 0 x 0. Nothing before a build.
    void SetOffset(const tessel::Offset& offset);
    // Takes the frame around the target out of the document; the minimised list is left alone.
    DialogExtend& Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
