#pragma once

#include "tesselcore/runtime/Object.h"

#include <memory>
#include <string>

namespace norvane::tessel::dom {

// One attribute of an element: a name and a value.
class Attr : public Object {
public:
    explicit Attr(const std::wstring& name);
    Attr(const std::wstring& name, const std::wstring& value);
    // A new attribute with the same name and value and a uuid of its own.
    Attr(const Attr& other);
    Attr& operator=(const Attr&) = delete;
    ~Attr() override;

    std::wstring GetName() const;
    std::wstring GetValue() const;
    void SetValue(std::wstring value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
