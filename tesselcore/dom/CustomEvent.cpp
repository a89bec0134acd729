/*
 * Keeps an event's uri, parameter, text and bytes in a private block, with setters that take over
 * their argument and getters that hand out copies, so changing a returned string leaves the event
 * as it was.
 */
#include "tesselcore/dom/CustomEvent.h"

namespace norvane::tessel::dom {

struct CustomEvent::Impl {
    std::wstring uri;
    std::wstring param;
    std::wstring text;
    std::string data;
};

CustomEvent::CustomEvent(EventType type, bool bubbles, bool cancelable)
    : UiEvent(type, bubbles, cancelable), impl_(new Impl)
{
}

// Defaulted here, where Impl is complete, because the unique_ptr needs the full type to delete it.
CustomEvent::~CustomEvent() = default;

std::wstring CustomEvent::GetUri() const
{
    return impl_->uri;
}

std::wstring CustomEvent::GetParam() const
{
    return impl_->param;
}

std::wstring CustomEvent::GetString() const
{
    return impl_->text;
}

std::string CustomEvent::GetData() const
{
    return impl_->data;
}

void CustomEvent::SetUri(std::wstring uri)
{
    impl_->uri = std::move(uri);
}

void CustomEvent::SetParam(std::wstring param)
{
    impl_->param = std::move(param);
}

void CustomEvent::SetString(std::wstring text)
{
    impl_->text = std::move(text);
}

void CustomEvent::SetData(std::string data)
{
    impl_->data = std::move(data);
}

}  // namespace norvane::tessel::dom
