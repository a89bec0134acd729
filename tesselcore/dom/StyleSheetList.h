#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <memory>

namespace norvane::tessel::cssom {

class StyleSheet;

// A sequence of style sheets.
class StyleSheetList : public Object {
public:
    StyleSheetList();
    ~StyleSheetList() override;

    std::int32_t GetLength() const;
    // Null for an index out of range.
    ObjectLocalPtr<StyleSheet> operator[](int index) const;
    void Append(ObjectLocalPtr<StyleSheet> sheet);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::cssom
