#pragma once

#include "norvane/graphics/Brush.h"
#include "norvane/graphics/StrokeStyle.h"
#include "norvane/graphics/TextFormat.h"
#include "norvane/graphics/Types.h"
#include "tesselcore/dom/CssPropertyEnum.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel {

// How a clip was pushed on the render target, which pops it the same way.
enum class ClipKind { AxisAligned, Layer };

// One entry of a D2DRenderingContext's state stack. Save copies it: the copy shares the brushes, the
// stroke style and the text format, and starts without clips.
struct DrawingState {
    // Built from cap, join, miter limit and dashes by the first stroke that needs it; emptied when one
    // of them changes.
    std::optional<graphics::StrokeStyle> strokeStyle;
    // Opaque black is made when a stroke or fill finds none.
    std::shared_ptr<const graphics::Brush> strokeBrush;
    std::shared_ptr<const graphics::Brush> fillBrush;
    int lineCap = 0;
    int lineJoin = 2;
    float lineWidth = 1;
    float miterLimit = 10;
    std::vector<float> lineDash;
    float lineDashOffset = 0;
    // Made on first use from the font and the alignment codes; emptied when the font changes.
    std::shared_ptr<graphics::TextFormat> textFormat;
    std::wstring fontFamily = L"微软雅黑";
    float fontSize = 10;
    cssom::FontWeight fontWeight = cssom::FontWeight::Normal;
    cssom::FontStyle fontStyle = cssom::FontStyle::Normal;
    int textAlign = 0;
    int textBaseline = 0;
    // The clips made in this state, in push order; they are undone backwards.
    std::vector<ClipKind> clips;
    graphics::Matrix transform;
};

}  // namespace norvane::tessel
