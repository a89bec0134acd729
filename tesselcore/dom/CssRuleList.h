#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <memory>

namespace norvane::tessel::cssom {

class CssRule;

// The rules of a style sheet in order; the sheet changes it.
class CssRuleList : public Object {
public:
    CssRuleList();
    ~CssRuleList() override;

    std::int32_t GetLength() const;
    // Null for an index out of range.
    ObjectLocalPtr<CssRule> operator[](int index) const;

private:
    friend class CssStyleSheet;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
