#pragma once

#include "tesselcore/render/RenderingContext.h"

namespace norvane::tessel {

// The base of every concrete rendering context: keeps the base depth that a canvas raises around the
// page code it draws for, so that page code cannot restore below it. An implementation reports the
// depth of its state stack and lets its Restore pop only while MayRestore says so.
class RenderingContextImpl : public RenderingContext {
public:
    // Save, then the new depth becomes the base depth: Restore pops neither it nor any state below.
    virtual void SaveBase();
    // The base depth drops back to the bottom state, then Restore.
    virtual void RestoreBase();

    // The number of states Restore does not pop, at least 1.
    int GetBaseDepth() const { return baseDepth_; }

protected:
    // The number of states on the stack, at least 1.
    virtual int GetStateDepth() const = 0;
    // Whether the stack holds more states than the base depth.
    bool MayRestore() const { return GetStateDepth() > baseDepth_; }

private:
    int baseDepth_ = 1;
};

}  // namespace norvane::tessel
