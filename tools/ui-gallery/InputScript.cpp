/*
 * Writes the input events that reach the page's body into a visible log and shows two further
 * effects, a box that lights up and a line that appears after a delay. OnLoad binds one handler
 * for each row of the event table; the handler builds a line from the event's name, its target and
 * any detail, and passes it to Log. The box has its own click handler, independent of the log.
 */
#include "tools/ui-gallery/InputScript.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;
namespace dom = tessel::dom;

// The event's target as "tag#id", or the tag alone.
std::wstring Describe(const ObjectLocalPtr<dom::Event>& event)
{
    // The cast gives null when the target is missing or is not an element, and the log then shows
    // "?" for it.
    const auto* element = dynamic_cast<const dom::Element*>(event->GetTarget().Get());
    if (element == nullptr) {
        return L"?";
    }
    const std::wstring id = element->GetId();
    return element->GetNodeName() + (id.empty() ? L"" : L"#" + id);
}

struct LoggedEvent {
    dom::EventType type;
    const wchar_t* name;
};

// OnLoad binds whatever stands here, so a new row is enough to log another event type. Only wheel
// and keyboard events get a further detail.
constexpr LoggedEvent kLoggedEvents[] = {
    {dom::EventType::MouseDown, L"mousedown"},     {dom::EventType::MouseUp, L"mouseup"},
    {dom::EventType::Click, L"click"},             {dom::EventType::ContextMenu, L"contextmenu"},
    {dom::EventType::Wheel, L"wheel"},             {dom::EventType::KeyDown, L"keydown"},
    {dom::EventType::KeyUp, L"keyup"},             {dom::EventType::Input, L"input"},
};

}  // namespace

void InputScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    for (const LoggedEvent& logged : kLoggedEvents) {
        // Each event once, as it bubbles through the body.
        Query(document, L"body").Bind(logged.type, [this, logged](ObjectLocalPtr<dom::Event> event) {
            std::wstring line = std::wstring(logged.name) + L" " + Describe(event);
            if (const auto* wheel = dynamic_cast<const dom::WheelEvent*>(event.Get())) {
                // The cast drops the fraction: a delta of 2.5 is logged as 2.
                line += L" " + std::to_wstring(static_cast<int>(wheel->GetDeltaY()));
            } else if (const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get())) {
                line += L" " + key->GetCode();
            }
            Log(line);
        });
    }
    Query(document, L"#box").Click([](ObjectLocalPtr<dom::Event> event) {
        // The current target is the element the handler is bound to, so a click on something
        // inside the box still lights the box itself.
        Query(event->GetCurrentTarget()).AddClass(L"lit");
    });
    // The document is fetched again when the timer fires, so the callback needs only the script.
    SetTimeout([this] { Query(GetDocument(), L"#late").Text(L"100 ms passed"); }, 100);
}

void InputScript::Log(const std::wstring& line)
{
    Query entry(L"<div class=\"entry\"></div>");
    entry.Text(line);
    // Each entry goes after the earlier ones, so the log reads in the order of the events.
    Query(GetDocument(), L"#log").Append(entry);
}

}  // namespace norvane::tools::gallery
