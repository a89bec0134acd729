#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/AttachableControl.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui {

namespace detail {
struct TitledFrameState;
}  // namespace detail

// The one implementation of the dialog and the toast, which differ only in their class names: a box
// floating over the page with a title bar (a label and a close glyph), a content area that receives the
// target and a row of buttons, moved by its title, resized by its edges while resizable, raised by a
// press and centred in the page when it opens. Build makes the frame from the newer template and binds
// all of that; Build2 makes it from the older one and binds its close glyph, with a callback, and the
// drag only. The other operations address the newer template's names. The object is a builder and a
// handle: the frame and its handlers live in the document with copies of what they need.
//
// Build, Build2 and Close throw "StatusError: have not attached target" on an empty target; the other
// operations throw "StatusError: have not built control" before a Build.
template <typename Control>
class TitledFrame : public AttachableControl<Control> {
public:
    TitledFrame();
    explicit TitledFrame(Query& target);
    explicit TitledFrame(Query&& target);
    ~TitledFrame() override;

    // Build with the document's body as the parent.
    Control& Build(const ObjectLocalPtr<dom::Document>& document);
    // Makes a new frame from the newer template, moves the target's nodes into its content and binds the
    // close glyph, the raise on press, the title drag with its release clamp and the edge resize; an
    // empty parent keeps the parent given before. The stored size becomes 600 x 400. Inserts nothing.
    Control& Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent);
    // The same from the older template, with the control's uuid as the frame's data "uuid" and the name
    // of its drags, which have no clamp; its close glyph calls onClose first, logs the frame, gives the
    // focus back when the frame is modal and detaches it. No raise and no edge resize.
    Control& Build2(const ObjectLocalPtr<dom::Document>& document, const Query& parent, std::function<void()> onClose);
    // Marks the frame modal; how a modal frame looks and what it covers comes from the style sheets.
    Control& SetModal(bool modal);
    // Allows or forbids resizing by the edges, also during a resize.
    Control& SetResizable(bool resizable);
    Control& SetTitle(const std::wstring& title);
    // The size by which Open centres the box, also set inline on the box.
    Control& SetSize(float width, float height);
    // Appends a button with the label to the button row; fn, when set, hears its clicks.
    Control& AddButton(const std::wstring& label, dom::EventListener fn);
    // Appends a button that detaches the frame around the target.
    Control& AddCloseButton(const std::wstring& label);
    // Centres the box in the body by the stored size, appends the frame to the parent while the parent
    // lives and focuses the box.
    Control& Open();
    // Detaches the frame around the target or else the stored frame. Calls and unbinds nothing.
    Control& Close();

private:
    Control& Self() { return static_cast<Control&>(*this); }

    std::unique_ptr<detail::TitledFrameState> impl_;
};

}  // namespace norvane::tessel::ui
