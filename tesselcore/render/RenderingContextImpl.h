#pragma once

#include "tesselcore/render/RenderingContext.h"

namespace norvane::tessel {

// The base of every concrete rendering context: adds the protected base state that a canvas puts
// around the page code it draws for, so that page code cannot restore below it.
class RenderingContextImpl : public RenderingContext {
public:
    // Save, then the new depth becomes the base depth: Restore pops neither it nor any state below.
    virtual void SaveBase() = 0;
    // The base depth drops back to the bottom state, then Restore.
    virtual void RestoreBase() = 0;
};

}  // namespace norvane::tessel
