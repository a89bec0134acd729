/*
 * Carries the text of an input event in a privately defined struct; the text is empty until
 * SetData moves one in.
 */
#include "tesselcore/dom/InputEvent.h"

namespace norvane::tessel::dom {

struct InputEvent::Impl {
    std::wstring data;
};

InputEvent::InputEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

InputEvent::~InputEvent() = default;

std::wstring InputEvent::GetData() const
{
    return impl_->data;
}

void InputEvent::SetData(std::wstring data)
{
    impl_->data = std::move(data);
}

}  // namespace norvane::tessel::dom
