/*
 * Carries out the calls that dialogs, toasts and message boxes share on their frame: sizing, modal
 * class, opening and buttons. SetSize stores the numbers that Open later centres by, so the size
 * has to be set before the box is opened.
 */
#include "tesselcore/ui/detail/FrameState.h"

#include "tesselcore/dom/HtmlBodyElement.h"

#include <cmath>

namespace norvane::tessel::ui::detail {

void FrameState::SetSize(float boxWidth, float boxHeight)
{
    width = boxWidth;
    height = boxHeight;
    element.Children().Width(boxWidth).Height(boxHeight);
}

void FrameState::SetModal(const std::wstring& modalClass, bool modal)
{
    if (modal) {
        element.AddClass(modalClass);
    } else {
        element.RemoveClass(modalClass);
    }
}

void FrameState::Open(const std::wstring& boxClass) const
{
    // A body 801 wide and a box 300 wide give 250.5, rounded to 251. A box wider than the body
    // gets a negative left.
    const Query body = BodyOf(document);
    // std::round takes halves away from zero.
    const tessel::Offset centred(std::round((body.Width() - width) * 0.5f), std::round((body.Height() - height) * 0.5f));
    element.Children().Offset(centred);
    Insert();
    // Comes after Insert because an element outside the document can't take the focus.
    element.Find(ClassSelector(boxClass)).Eq(0).Focus();
}

void FrameState::AddButton(const std::wstring& rowClass, const std::wstring& buttonClass, const std::wstring& label,
                           const dom::EventListener& fn) const
{
    Query button(L"<div class=\"" + buttonClass + L"\"></div>");
    button.Text(label);
    if (fn) {
        button.Click(fn);
    }
    // The frame's own row is its last one: rows of boxes nested in the content come before it.
    element.Find(ClassSelector(rowClass)).Eq(-1).Append(button);
}

void DetachClosest(const Query& node, const std::wstring& className)
{
    node.Closest(ClassSelector(className)).Detach();
}

}  // namespace norvane::tessel::ui::detail
