#pragma once

#include "tesselcore/runtime/Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel::dom {

// The typed computed style of a node, as the style pass converts it from the matched rules, the inline
// style and the parent's style. Nodes that compute the same style share one record, which is never
// written once shared. Lengths are CSS pixels; keyword fields hold the CSS keyword numbers.
struct ComputedStyle {
    // The record of a node never styled; shared by every such node.
    static const std::shared_ptr<const ComputedStyle>& Initial();

    bool operator==(const ComputedStyle& other) const = default;

    std::int32_t display = 4;
    std::int32_t visibility = 0;
    std::int32_t position = 3;
    float zIndex = 0;
    float marginTop = 0;
    float marginRight = 0;
    float marginBottom = 0;
    float marginLeft = 0;
    float paddingTop = 0;
    float paddingRight = 0;
    float paddingBottom = 0;
    float paddingLeft = 0;
    float borderTopWidth = 0;
    float borderRightWidth = 0;
    float borderBottomWidth = 0;
    float borderLeftWidth = 0;
    float borderTopLeftRadius = 0;
    float borderTopRightRadius = 0;
    float borderBottomRightRadius = 0;
    float borderBottomLeftRadius = 0;
    Color borderTopColor;
    Color borderRightColor;
    Color borderBottomColor;
    Color borderLeftColor;
    std::int32_t borderTopStyle = 4;
    std::int32_t borderRightStyle = 4;
    std::int32_t borderBottomStyle = 4;
    std::int32_t borderLeftStyle = 4;
    Color backgroundColor;
    // The background colour is a colour value rather than the default.
    bool hasBackgroundColor = false;
    Color textColor;
    std::wstring fontFamily;
    float fontSize = 0;
    float lineHeight = 0;
    std::int32_t fontStyle = 0;
    std::int32_t fontWeight = 0;
    std::int32_t textAlign = 0;
    std::int32_t flexDirection = 0;
    std::int32_t flexWrap = 0;
    std::int32_t justifyContent = 0;
    std::int32_t alignItems = 4;
    std::int32_t alignContent = 5;
    float flexGrow = 0;
    float flexShrink = 1;
    std::int32_t cursor = 0;
    std::int32_t whiteSpace = 0;
    std::int32_t textOverflow = 0;
};

}  // namespace norvane::tessel::dom
