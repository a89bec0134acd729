#pragma once

#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/Rect.h"

namespace norvane::tessel::dom {

// The parsed box shadow of an element and the rectangles the layout pass derives from it.
class NodeBoxShadow : public Object {
public:
    cssom::Length offsetX;
    cssom::Length offsetY;
    cssom::Length blur;
    cssom::Length spread;
    Color color;
    // Relative to the element's box origin: the shadow rectangle (the box grown by the spread and moved
    // by the offsets) and the area its blur reaches.
    Rect shadowRect;
    Rect blurRect;
};

}  // namespace norvane::tessel::dom
