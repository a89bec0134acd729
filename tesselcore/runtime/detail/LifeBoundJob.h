#pragma once

#include "tesselcore/runtime/Object.h"

#include <functional>
#include <utility>

namespace norvane::tessel::detail {

// The timer job of a script or custom element: it calls fn only while its owner still has live
// handles, so a timer of an object that is gone fires into nothing. A copy copies fn and the reference.
inline std::function<void()> BindToLife(const Object& owner, std::function<void()>&& fn)
{
    const ObjectLocalWeakPtr<Object> self = owner.GetObjectLocalPtr();
    return [self, fn = std::move(fn)] {
        if (const ObjectLocalPtr<Object> alive = self.Lock()) {
            fn();
        }
    };
}

}  // namespace norvane::tessel::detail
