/*
 * Turns the raw style values of elements into the numbers and modes that layout works with. The
 * readers of lengths first ask whether the value is a length and give nothing otherwise, so a
 * caller can tell an unset size from a size of zero.
 */
#include "tesselcore/render/detail/BoxStyle.h"

#include "tesselcore/dom/Element.h"
#include "tesselcore/runtime/Variant.h"

#include <cmath>

namespace norvane::tessel::detail {

std::optional<float> ResolveSize(const Variant& value, float base)
{
    if (!value.IsCssLength()) {
        return std::nullopt;
    }
    const cssom::Length length = value.GetCssLength();
    if (length.unit == cssom::Unit::Percent) {
        // Rounded down to a whole number: 33% of 250 is 82.5 and gives 82.
        return std::floor(length.value * base / 100.0f);
    }
    return length.value;
}

std::optional<float> LengthNumber(const Variant& value)
{
    if (!value.IsCssLength()) {
        return std::nullopt;
    }
    return value.GetCssLength().value;
}

bool IsPercentage(const Variant& value)
{
    return value.IsCssLength() && value.GetCssLength().unit == cssom::Unit::Percent;
}

bool HasPercentageSize(const dom::Node& node)
{
    if (node.GetNodeType() != dom::NodeType::Element) {
        return false;
    }
    const auto& element = static_cast<const dom::Element&>(node);
    return IsPercentage(element.GetStyle(cssom::CssPropertyName::Width)) ||
           IsPercentage(element.GetStyle(cssom::CssPropertyName::Height)) ||
           IsPercentage(element.GetStyle(cssom::CssPropertyName::FlexBasis));
}

OverflowMode ReadOverflow(const dom::Element& element, cssom::CssPropertyName axis)
{
    const Variant value = element.GetStyle(axis);
    // Asked first because auto has a test of its own, apart from the enum values below; a value
    // that is neither counts as Visible.
    if (value.IsAuto()) {
        return OverflowMode::Auto;
    }
    if (!value.IsCssEnum()) {
        return OverflowMode::Visible;
    }
    switch (value.GetCssEnum().overflow) {
    case cssom::Overflow::Hidden:
        return OverflowMode::Hidden;
    case cssom::Overflow::Scroll:
        return OverflowMode::Scroll;
    default:
        return OverflowMode::Visible;
    }
}

}  // namespace norvane::tessel::detail
