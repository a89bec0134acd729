#include "tesselcore/render/RenderingContextImpl.h"

namespace norvane::tessel {

void RenderingContextImpl::SaveBase()
{
    Save();
    RaiseBaseDepth();
}

void RenderingContextImpl::RestoreBase()
{
    DropBaseDepth();
    Restore();
}

}  // namespace norvane::tessel
