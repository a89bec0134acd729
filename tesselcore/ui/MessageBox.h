#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/AttachableControl.h"

#include <memory>
#include <string>

namespace norvane::tessel::ui {

// A message or a question in a box floating over the page ("tessel-ui-message-box"): a content area
// that receives the target, a split bar and a row of buttons. The whole box is its drag handle, except
// its buttons; it has no title, no close glyph and no resize, and closes through its buttons or Close.
// The object is a builder and a handle: the frame, its drag and its buttons live in the document.
//
// Build and Close throw "StatusError: have not attached target" on an empty target; the other
// operations throw "StatusError: have not built control" before a Build.
class MessageBox : public AttachableControl<MessageBox> {
public:
    MessageBox();
    explicit MessageBox(Query& target);
    explicit MessageBox(Query&& target);
    ~MessageBox() override;

    // Build with the document's body as the parent.
    MessageBox& Build(const ObjectLocalPtr<dom::Document>& document);
    // Makes a new frame, moves the target's nodes into its content and binds the drag; an empty parent
    // keeps the parent given before. The stored size becomes 300 x 180. Inserts nothing.
    MessageBox& Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent);
    // Marks the frame modal; how a modal frame looks and what it covers comes from the style sheets.
    MessageBox& SetModal(bool modal);
    // The size by which Open centres the box, also set inline on the box.
    MessageBox& SetSize(float width, float height);
    // Shows the split and appends a button with the label to the row; fn, when set, hears its clicks.
    MessageBox& AddButton(const std::wstring& label, dom::EventListener fn);
    // Appends a button whose click calls fn, when set, and then detaches the frame around the target.
    MessageBox& AddCloseButton(const std::wstring& label, dom::EventListener fn);
    // Centres the box in the body by the stored size, appends the frame to the parent while the parent
    // lives and focuses the box.
    MessageBox& Open();
    // Detaches the frame around the target, if there is one; needs no Build.
    MessageBox& Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
