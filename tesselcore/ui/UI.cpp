#include "tesselcore/ui/UI.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"

#include <string>
#include <utility>

namespace norvane::tessel::ui {

void UI::StartDrag(const ObjectLocalPtr<dom::Document>& document, DragListener onDrag)
{
    if (!document) {
        return;
    }
    const std::wstring name = Utility::GetUuid();
    // Holds the document until the mouse up.
    const dom::EventListener handler = [document, name, onDrag = std::move(onDrag)](ObjectLocalPtr<dom::Event> event) {
        const bool up = event->GetType() == dom::EventType::MouseUp;
        if (up) {
            Query(document).Unbind(dom::EventType::MouseMove, name, true).Unbind(dom::EventType::MouseUp, name, true);
        }
        if (onDrag && dynamic_cast<dom::MouseEvent*>(event.Get()) != nullptr) {
            onDrag(event.Cast<dom::MouseEvent>());
        }
        if (!up) {
            event->StopPropagation();
            event->PreventDefault();
        }
    };
    Query(document).Bind(dom::EventType::MouseMove, handler, true, name).Bind(dom::EventType::MouseUp, handler, true, name);
}

}  // namespace norvane::tessel::ui
