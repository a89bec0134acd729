#pragma once

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/render/NodeRenderState.h"
#include "tesselcore/runtime/Rect.h"

#include <cstdint>
#include <optional>

namespace norvane::tessel {
class Variant;
}

namespace norvane::tessel::dom {
class Element;
class Node;
}

namespace norvane::tessel::detail {

// The marks of a node that the measure and layout passes consume.
inline constexpr std::uint64_t kLayoutMarks = dom::NodeState::LayoutDirty | dom::NodeState::ChildLayoutDirty |
                                              dom::NodeState::StyleDirty | dom::NodeState::ChildStyleDirty |
                                              dom::NodeState::PositionDirty | dom::NodeState::ChildPositionDirty |
                                              dom::NodeState::ChildMeasured | dom::NodeState::ChildListChanged;
// The marks that only say that something below the node changed.
inline constexpr std::uint64_t kDescendantMarks =
    dom::NodeState::ChildLayoutDirty | dom::NodeState::ChildStyleDirty | dom::NodeState::ChildPositionDirty;

// How an element treats content that does not fit along one axis.
enum class OverflowMode { Visible, Hidden, Scroll, Auto };

// The size a `width`, `height` or `flex-basis` value gives: a percentage p of the base becomes
// floorf(p × base / 100), any other length its number; nothing for a value that is no length.
std::optional<float> ResolveSize(const Variant& value, float base);
// The number of a length (`top`, `right`, `bottom`, `left` are never resolved); nothing otherwise.
std::optional<float> LengthNumber(const Variant& value);
// `overflow-x` (horizontal) or `overflow-y`.
OverflowMode ReadOverflow(const dom::Element& element, cssom::CssPropertyName axis);
bool IsPercentage(const Variant& value);
// An element sized in percent: its parent resolves the size when it lays its children out, so the
// measured size does not show that it changed.
bool HasPercentageSize(const dom::Node& node);

inline bool IsRowDirection(std::int32_t direction)
{
    return direction == static_cast<std::int32_t>(cssom::FlexDirection::Row) ||
           direction == static_cast<std::int32_t>(cssom::FlexDirection::RowReverse);
}

// Absolutely and fixed positioned elements leave their parent's flow.
inline bool IsOutOfFlow(const dom::NodeRenderState& state)
{
    return state.Style().position == static_cast<std::int32_t>(cssom::Position::Absolute) ||
           state.Style().position == static_cast<std::int32_t>(cssom::Position::Fixed);
}

inline bool IsDisplayNone(const dom::NodeRenderState& state)
{
    return state.Style().display == static_cast<std::int32_t>(cssom::Display::None);
}

// The padding box in the node's own coordinates: the border box less all four borders and less the
// scrollbars' reserve. It is what a clipping element clips its children to.
inline Rect PaddingBox(const dom::NodeRenderState& s)
{
    return Rect(s.Style().borderLeftWidth, s.Style().borderTopWidth,
                s.width - s.Style().borderRightWidth - s.verticalScrollbarWidth,
                s.height - s.Style().borderBottomWidth - s.horizontalScrollbarHeight);
}

// A clip rectangle whose right edge lies left of its left edge clips nothing.
inline bool IsClipSet(const Rect& clip)
{
    return !(clip.right < clip.left);
}

}  // namespace norvane::tessel::detail
