#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/detail/PopupState.h"

#include <string>

namespace norvane::tessel::ui::detail {

// What a dialog, a toast and a message box keep between their calls: the floating state whose element
// is the frame, whose element child is the box, and the size by which Open centres the box.
struct FrameState : FloatingState {
    float width = 0;
    float height = 0;

    // Stores the size and sets it inline on the box: the one body of every control's SetSize.
    void SetSize(float boxWidth, float boxHeight);
    // Adds or removes the modal class on the frame element.
    void SetModal(const std::wstring& modalClass, bool modal);
    // Places the box in the middle of the body by the stored size, halves rounded away from zero,
    // appends the frame to the parent while it lives and focuses the frame's first element of the box
    // class.
    void Open(const std::wstring& boxClass) const;
    // Appends a button of the class, with the label as its text, to the frame's own row of the row
    // class; fn, when set, hears its clicks.
    void AddButton(const std::wstring& rowClass, const std::wstring& buttonClass, const std::wstring& label,
                    const dom::EventListener& fn) const;
};

// The selector of a class name.
inline std::wstring ClassSelector(const std::wstring& name)
{
    return L"." + name;
}

// The element of the class nearest to the node, the node itself included, taken out of its parent.
void DetachClosest(const Query& node, const std::wstring& className);

}  // namespace norvane::tessel::ui::detail
