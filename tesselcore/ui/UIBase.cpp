/*
 * Keeps the target by copy or by move and backs the two checks that stop an operation early: each
 * throws when its condition fails and otherwise returns with nothing changed.
 */
#include "tesselcore/ui/UIBase.h"

#include "tesselcore/runtime/Exception.h"

#include <utility>

namespace norvane::tessel::ui {

UIBase::UIBase() = default;

UIBase::UIBase(Query& target)
    : target_(target)
{
}

UIBase::UIBase(Query&& target)
    : target_(std::move(target))
{
}

UIBase::~UIBase() = default;

void UIBase::AttachTarget(const Query& target)
{
    target_ = target;
}

void UIBase::AttachTarget(Query&& target)
{
    target_ = std::move(target);
}

void UIBase::RequireTarget() const
{
    if (!target_) {
        throw Exception(L"StatusError: have not attached target");
    }
}

// Static, with the flag passed in, because the base keeps no built state of its own.
void UIBase::RequireBuilt(bool built)
{
    if (!built) {
        throw Exception(L"StatusError: have not built control");
    }
}

}  // namespace norvane::tessel::ui
