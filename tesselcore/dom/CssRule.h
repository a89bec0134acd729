#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <memory>

namespace norvane::tessel::cssom {

class StyleSheet;

enum class CssRuleType : std::int32_t { Style = 0 };

// A rule of a style sheet.
class CssRule : public Object {
public:
    CssRule();
    ~CssRule() override;

    virtual CssRuleType GetType() const = 0;
    // Null unless a live sheet was set.
    ObjectLocalPtr<StyleSheet> GetParentStyleSheet() const;
    void SetParentStyleSheet(const ObjectLocalPtr<StyleSheet>& sheet);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
