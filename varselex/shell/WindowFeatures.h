#pragma once

#include "platform/win32/HostWindow.h"

#include <string>

// Where and how a page's open-window request puts its window: the features text
// ("left=10,top=20,width=400,height=300,resizable=yes,maxmized=1") read against the screen's size.
struct WindowFeatures {
    win32::RECT rect;
    bool resizable = false;
    bool maximized = false;

    // Parts without exactly one '=' and unknown keys are ignored, keys and values compare exactly,
    // numbers are clamped to the int range and negative ones count as absent; the window spans 5 % to
    // 95 % of the screen unless placed, and is centred on each axis where no edge is given.
    static WindowFeatures Read(const std::wstring& features, int screenWidth, int screenHeight);
};
