#pragma once

#include <cstdint>

namespace norvane::tessel::dom {

// The event types; 0 to 4 name no event.
enum class EventType : std::int32_t {
    FocusIn = 5,
    FocusOut = 6,
    Focus = 7,
    Blur = 8,
    Select = 9,
    KeyDown = 10,
    KeyUp = 11,
    Input = 12,
    Click = 13,
    DblClick = 14,
    ContextMenu = 15,
    MouseMove = 16,
    MouseOver = 17,
    MouseOut = 18,
    MouseEnter = 19,
    MouseLeave = 20,
    MouseDown = 21,
    MouseUp = 22,
    Wheel = 23,
    ContextMenuDown = 24,
    ContextMenuUp = 25,
    Scroll = 26,
    Resize = 27,
    Redraw = 28,
    Custom = 29,
};

// Where a propagation stands: None for a new event.
enum class EventPhase : std::int32_t { None = 0, Capture = 1, AtTarget = 2, Bubble = 3 };

}  // namespace norvane::tessel::dom
