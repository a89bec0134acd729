#pragma once

namespace norvane::tessel::ui {

// What a hint shows: its size, its icon glyph and the icon's class. Any other value gets the 250 x 80
// box with no icon.
enum class HintType : int {
    // 268 x 40, without the detail area.
    CenterInfo = 0,
    Info = 1,
    InfoRevocation = 2,
    Warning = 3,
    Error = 4,
};

// Where hints appear, where they slide in from and which way the older ones move. Every value forms a
// stack of its own; any other value is placed as TopRight.
enum class HintPosition : int {
    TopRight = 0,
    BottomRight = 1,
    TopCenter = 2,
};

}  // namespace norvane::tessel::ui
