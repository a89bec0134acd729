#pragma once

#include "tesselcore/runtime/Color.h"

namespace norvane::tessel {

// One colour stop of a gradient a rendering context made: its offset along the gradient and its colour.
struct ColorStop {
    float offset = 0;
    Color color;
};

}  // namespace norvane::tessel
