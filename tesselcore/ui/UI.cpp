/*
 * Gives page code stateless helpers for drags, closing frames and popups, message boxes and hints.
 * A drag lives entirely in listeners on the document, which remove themselves at the mouse up; the
 * closing helpers walk outward from the given nodes and detach what they find, and the rest is
 * handed to the message box and hint classes.
 */
#include "tesselcore/ui/UI.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/detail/HintBox.h"
#include "tesselcore/ui/detail/PopupState.h"

#include <string>
#include <utility>

namespace norvane::tessel::ui {

void UI::StartDrag(const ObjectLocalPtr<dom::Document>& document, DragListener onDrag)
{
    if (!document) {
        return;
    }
    // A fresh name for each call, so that the unbinding at the mouse up removes the listeners of
    // this drag and leaves those of others.
    const std::wstring name = Utility::GetUuid();
    // Holds the document until the mouse up.
    const dom::EventListener handler = [document, name, onDrag = std::move(onDrag)](ObjectLocalPtr<dom::Event> event) {
        const bool up = event->GetType() == dom::EventType::MouseUp;
        if (up) {
            // Done before onDrag runs, so a callback that throws or starts another drag at the
            // mouse up leaves no listener of this one behind.
            Query(document).Unbind(dom::EventType::MouseMove, name, true).Unbind(dom::EventType::MouseUp, name, true);
        }
        if (onDrag && dynamic_cast<dom::MouseEvent*>(event.Get()) != nullptr) {
            onDrag(event.Cast<dom::MouseEvent>());
        }
        // Moves are held back even when onDrag is empty; the mouse up is let through.
        if (!up) {
            event->StopPropagation();
            event->PreventDefault();
        }
    };
    Query(document).Bind(dom::EventType::MouseMove, handler, true, name).Bind(dom::EventType::MouseUp, handler, true, name);
}

void UI::CloseDialog(Query from)
{
    from.Closest(L".tessel-ui-dialog-frame").Detach();
}

void UI::CloseDialogExtend(Query from)
{
    from.Closest(L".tessel-ui-dialog-extend-frame").Detach();
}

void UI::ClosePopup(Query from, int levels)
{
    detail::ClosePopupLevels(from, levels);
}

void UI::ClosePopup(const ObjectLocalPtr<dom::Document>& document, Query from, int levels)
{
    // The popups are detached first, and the returned set still gives access to their data, from
    // which the listener names are read below.
    const Query closed = detail::ClosePopupLevels(from, levels, L".wispui-popup");
    Query root(document);
    for (int i = 0; i < closed.GetLength(); ++i) {
        const std::wstring name = closed.Eq(i).Data(L"uuid").GetString();
        // An element without a stored name is passed over, and the loop goes on with the next.
        if (!name.empty()) {
            root.Unbind(dom::EventType::MouseDown, name, true)
                .Unbind(dom::EventType::Wheel, name, true)
                .Unbind(dom::EventType::ContextMenuDown, name, true);
        }
    }
}

void UI::Alert(const ObjectLocalPtr<dom::Document>& document, const std::wstring& text, bool modal, float width,
               float height)
{
    Query content(L"<div></div>");
    content.Text(text);
    MessageBox(content).Build(document).SetModal(modal).SetSize(width, height).AddCloseButton(L"关闭", nullptr).Open();
}

void UI::Hint(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title, const std::wstring& text,
              HintType type, HintPosition position)
{
    detail::HintBox::Show(document, title, text, type, position);
}

void UI::ShowDefaultToast(const ObjectLocalPtr<dom::Document>&) {}

}  // namespace norvane::tessel::ui
