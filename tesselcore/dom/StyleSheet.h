#pragma once

#include "tesselcore/runtime/Object.h"

#include <memory>
#include <string>

namespace norvane::tessel::cssom {

// A style sheet and the source it was read from.
class StyleSheet : public Object {
public:
    StyleSheet();
    ~StyleSheet() override;

    std::wstring GetHref() const;
    void SetHref(std::wstring href);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
