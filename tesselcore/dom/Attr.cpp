/*
 * Stores an attribute's name and value in a heap-held Impl owned by one object; only the value can
 * change later.
 */
#include "tesselcore/dom/Attr.h"

namespace norvane::tessel::dom {

struct Attr::Impl {
    std::wstring name;
    std::wstring value;
};

Attr::Attr(const std::wstring& name)
    : impl_(new Impl{name, std::wstring()})
{
}

Attr::Attr(const std::wstring& name, const std::wstring& value)
    : impl_(new Impl{name, value})
{
}

// The base is default constructed, not copied, and Impl is duplicated, so SetValue on one leaves
// the other alone.
Attr::Attr(const Attr& other)
    : Object(), impl_(new Impl(*other.impl_))
{
}

Attr::~Attr() = default;

std::wstring Attr::GetName() const
{
    return impl_->name;
}

std::wstring Attr::GetValue() const
{
    return impl_->value;
}

void Attr::SetValue(std::wstring value)
{
    impl_->value = std::move(value);
}

}  // namespace norvane::tessel::dom
