/*
 * Pairs a saved state with a restore floor.
 */
#include "tesselcore/render/RenderingContextImpl.h"

namespace norvane::tessel {

void RenderingContextImpl::SaveBase()
{
    Save();
    baseDepth_ = GetStateDepth();
}

void RenderingContextImpl::RestoreBase()
{
    // Lowered first, because MayRestore refuses a pop at the base depth.
    baseDepth_ = 1;
    Restore();
}

}  // namespace norvane::tessel
