/*
 * Holds the state of one key event as independent fields: a setter stores one value and the
 * matching getter hands it back, with no check of one field against another. All flags start false
 * and both strings empty, so the code that builds the event fills in what applies. The one derived
 * answer is GetModifierState, worked out anew on each call.
 */
#include "tesselcore/dom/KeyboardEvent.h"

namespace norvane::tessel::dom {

struct KeyboardEvent::Impl {
    bool altKey = false;
    std::wstring code;
    bool ctrlKey = false;
    // Independent of ctrlKey: setting this one alone leaves GetCtrlKey false, so a press of the
    // left key needs both setters.
    bool leftCtrlKey = false;
    bool isComposing = false;
    std::wstring key;
    bool metaKey = false;
    bool repeat = false;
    bool shiftKey = false;
};

KeyboardEvent::KeyboardEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

KeyboardEvent::~KeyboardEvent() = default;

bool KeyboardEvent::GetAltKey() const
{
    return impl_->altKey;
}

std::wstring KeyboardEvent::GetCode() const
{
    return impl_->code;
}

bool KeyboardEvent::GetCtrlKey() const
{
    return impl_->ctrlKey;
}

bool KeyboardEvent::GetLeftCtrlKey() const
{
    return impl_->leftCtrlKey;
}

bool KeyboardEvent::GetIsComposing() const
{
    return impl_->isComposing;
}

std::wstring KeyboardEvent::GetKey() const
{
    return impl_->key;
}

bool KeyboardEvent::GetMetaKey() const
{
    return impl_->metaKey;
}

bool KeyboardEvent::GetRepeat() const
{
    return impl_->repeat;
}

bool KeyboardEvent::GetShiftKey() const
{
    return impl_->shiftKey;
}

bool KeyboardEvent::GetModifierState() const
{
    // leftCtrlKey takes no part here; it counts only through ctrlKey.
    return impl_->altKey || impl_->shiftKey || impl_->ctrlKey || impl_->metaKey;
}

void KeyboardEvent::SetAltKey(bool down)
{
    impl_->altKey = down;
}

void KeyboardEvent::SetCode(std::wstring code)
{
    impl_->code = std::move(code);
}

void KeyboardEvent::SetCtrlKey(bool down)
{
    impl_->ctrlKey = down;
}

void KeyboardEvent::SetLeftCtrlKey(bool down)
{
    impl_->leftCtrlKey = down;
}

void KeyboardEvent::SetIsComposing(bool composing)
{
    impl_->isComposing = composing;
}

void KeyboardEvent::SetKey(std::wstring key)
{
    impl_->key = std::move(key);
}

void KeyboardEvent::SetMetaKey(bool down)
{
    impl_->metaKey = down;
}

void KeyboardEvent::SetRepeat(bool repeat)
{
    impl_->repeat = repeat;
}

void KeyboardEvent::SetShiftKey(bool down)
{
    impl_->shiftKey = down;
}

}  // namespace norvane::tessel::dom
