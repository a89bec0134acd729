#pragma once

#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/runtime/Rect.h"

#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::dom {

struct HtmlInputElement::Impl {
    HtmlInputElementType type = HtmlInputElementType::Text;
    std::wstring value;
    // Unset: no length limit.
    std::optional<int> maxLength;
    bool disabled = false;
    std::wstring placeholder;
    // Indexes into the value; the selection runs between them and the caret is the end that moves.
    int anchor = 0;
    int caret = 0;
    // The text's box in page coordinates at the last drawing, before scrolling.
    Rect textBox;
    // The x offset of every boundary between characters from the text's left edge, at the last drawing:
    // 0 first, the text's width last; empty before the first drawing and after SetValue.
    std::vector<float> boundaries;
    // How far the text is shifted left to keep the caret in view; kept from one drawing to the next.
    float scroll = 0;
};

}  // namespace norvane::tessel::dom
