#pragma once

#include "tesselcore/dom/HtmlElement.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel {
class Window;
}

namespace norvane::tessel::dom {

enum class HtmlInputElementType : std::int32_t { Text = 0, Password = 1 };

// The "input" element: a single-line text or password field that edits its own value (typing,
// deleting, caret keys, selection by mouse and keyboard, the clipboard through the host's native
// calls "Input-CtrlC", "Input-CtrlX" and "Input-CtrlV") and draws its text or dots, placeholder,
// selection and caret, scrolled so that the caret stays visible.
//
// The window reads its focused (0x1000000) and caret-shown (0x40000000) state bits for the caret
// blink, and its painted rectangle for placing the input-method window.
class HtmlInputElement : public HtmlElement {
public:
    // Focusable from the start: the tab index is 0.
    HtmlInputElement();
    ~HtmlInputElement() override;

    // Paints the box, then the text (or dots, or placeholder), the selection and the caret, and keeps
    // the character boundaries and text box that mouse hit testing uses.
    void Draw(ObjectLocalPtr<RenderingContext>& context) override;
    std::wstring GetNodeName() const override;
    // The same type, length limit, disabled state, placeholder and value; a fresh caret and scroll.
    ObjectLocalPtr<Element> CloneElement() const override;

    std::wstring GetValue() const;
    // Puts the caret and anchor at the end and repaints.
    void SetValue(std::wstring value);
    void SetInputType(HtmlInputElementType type);
    HtmlInputElementType GetInputType() const;
    // The longest value an insertion may make; 0 refuses every insertion.
    void SetMaxLength(int maxLength);
    // 0 while no length limit was set, when insertion is unlimited.
    int GetMaxLength() const;
    void SetPlaceholder(std::wstring placeholder);
    std::wstring GetPlaceholder() const;
    // A disabled field ignores editing and the mouse, and draws at half alpha.
    void SetDisabled(bool disabled);
    bool GetDisabled() const;
    // Both select nothing in an empty field; the range is clamped to the value.
    void Select();
    void Select(int start, int end);

    // Replaces the selection (or inserts at the caret) with text, unless the result would be longer than
    // the length limit or would not match the pattern (a regular expression of the whole value; an
    // empty pattern allows everything, an invalid one nothing). Returns whether the value changed.
    bool InsertText(const std::wstring& text, const std::wstring& pattern);
    // The character boundary of the last drawing nearest to a page x; 0 before the first drawing.
    int CaretIndexAt(float x) const;
    // The window of the document this field is in, having queued the field's painted rectangle for
    // repaint; empty outside a document or once the window is gone.
    std::shared_ptr<Window> GetWindowPtr();

protected:
    // Editing: keys, typed text and the mouse, for events that target this field.
    void ProcessEvent(ObjectLocalPtr<Event>& event) override;
    void ApplyDisabledAttribute(bool disabled) override;

private:
    struct Impl;
    class Painter;

    void OnKeyDown(Event& event);
    void OnControlKey(const std::wstring& code);
    void OnEditingKey(const std::wstring& code, bool shift);
    void OnMouseDown(Event& event);
    // Removes the selection from the value and collapses the caret and anchor at its start.
    void RemoveSelection();
    void SelectedRange(int& start, int& end) const;
    int Caret() const;
    int Anchor() const;
    int Clamp(int index) const;
    void Repaint();

    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
