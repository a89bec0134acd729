#pragma once

#include "tesselcore/dom/EventType.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel {

class Window;

namespace dom {
class Document;
class Element;
class Event;
class MouseEvent;
class Node;
class NodeStackingContext;
}  // namespace dom

// Turns a window's raw input into DOM events of its document: device pixels become page pixels, the
// element under the pointer is found, hover transitions, clicks and double clicks are derived, the
// focus follows a press, and the tooltip follows the pointer. One per window, used only on the window
// thread; every operation does nothing while no document is set.
class EventProcessor : public Object {
public:
    EventProcessor();
    ~EventProcessor() override;

    // Kept weakly; an empty pointer forgets the window.
    void SetWindow(const std::shared_ptr<Window>& window);
    void SetDocument(ObjectLocalPtr<dom::Document> document);
    ObjectLocalPtr<dom::Document> GetDocument() const;
    // The window's size in device pixels and its device pixels per page pixel.
    void SetSize(float width, float height, float scale);
    float GetScale() const;
    // The time stamps of the events made here, milliseconds since 1970; empty restores the system clock.
    void SetClock(std::function<long long()> clock);

    // Device coordinates of the host window's client area.
    void OnMouseMove(float x, float y);
    void OnMouseDown(float x, float y);
    void OnMouseUp(float x, float y);
    void OnContextMenu(float x, float y);
    void OnWheel(float x, float y, float deltaX, float deltaY);
    // code is the virtual-key code in decimal, key the text the key makes; leftCtrl whether the left
    // Control key was down when the key was pressed, the editing fields' shortcut key.
    void OnKeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                   const std::wstring& code, const std::wstring& key, bool leftCtrl = false);
    void OnKeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                 const std::wstring& code, const std::wstring& key, bool leftCtrl = false);
    void OnInput(const std::wstring& text);
    // Marks the document for a new layout and queues the resize event as the task "#resize".
    void OnResize();

    // The element under page coordinates, found through the stacking contexts, else the body.
    ObjectLocalPtr<dom::Node> HitTest(float x, float y) const;
    // Propagates an event whose target is set; dropped while no document is set.
    void Dispatch(ObjectLocalPtr<dom::Event> event);

private:
    struct Impl;

    // A new event at the page position with the movement of the last move.
    template <typename Kind>
    ObjectLocalPtr<Kind> MakeMouseEvent(dom::EventType type, bool bubbles, bool cancelable, float x, float y) const;
    void DispatchAt(const ObjectLocalPtr<dom::Event>& event, const ObjectLocalPtr<dom::Node>& target);
    // The hovered element that a button or the wheel used at (x, y) acts on; when it has left the
    // document since the pointer last moved, the pointer is taken to have moved to (x, y) first.
    ObjectLocalPtr<dom::Element> PressTarget(float x, float y);
    void ChangeHover(const ObjectLocalPtr<dom::Element>& before, const ObjectLocalPtr<dom::Element>& hit,
                     const ObjectLocalPtr<dom::MouseEvent>& cause);
    void UpdateTooltip(const ObjectLocalPtr<dom::Element>& hit, float pageX, float pageY);
    void DispatchKey(dom::EventType type, bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing,
                     const std::wstring& code, const std::wstring& key, bool leftCtrl);
    // The active element, else the document.
    ObjectLocalPtr<dom::Node> KeyTarget() const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel
