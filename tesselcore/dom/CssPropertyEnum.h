/*
 * Gives each keyword-valued style property an enum of fixed 32-bit numbers, and one union that
 * carries any of them as a plain integer. The keyword tables turn a word into such a number, and a
 * reader gets the enum back through the union member of the property at hand. The union keeps no
 * record of which property its number belongs to, so the reader has to know that from elsewhere.
 * The numbers are not always contiguous: Display has no 2.
 */
#pragma once

#include <cstdint>

namespace norvane::tessel::cssom {

// The keyword values of the keyword-valued style properties; each number is the value stored.
enum class Display : std::int32_t { None = 0, Block = 1, InlineBlock = 3, Flex = 4 };
enum class Visibility : std::int32_t { Visible = 0, Hidden = 1 };
// Serves overflow, overflow-x and overflow-y alike, which is why three members of the union have
// this type.
enum class Overflow : std::int32_t { Visible = 0, Hidden = 1, Scroll = 2 };
enum class Position : std::int32_t { Absolute = 0, Fixed = 1, Relative = 2, Static = 3 };
enum class FlexDirection : std::int32_t { Row = 0, RowReverse = 1, Column = 2, ColumnReverse = 3 };
enum class FlexWrap : std::int32_t { NoWrap = 0, Wrap = 1, WrapReverse = 2 };
enum class JustifyContent : std::int32_t {
    FlexStart = 0,
    FlexEnd = 1,
    Center = 2,
    SpaceBetween = 3,
    SpaceAround = 4,
    SpaceEvenly = 5,
};
enum class AlignItems : std::int32_t { FlexStart = 0, FlexEnd = 1, Center = 2, Baseline = 3, Stretch = 4 };
// Agrees with JustifyContent only up to 4: 5 is Stretch here but SpaceEvenly there, so a number
// must not be carried from one property to the other.
enum class AlignContent : std::int32_t {
    FlexStart = 0,
    FlexEnd = 1,
    Center = 2,
    SpaceBetween = 3,
    SpaceAround = 4,
    Stretch = 5,
};
enum class BorderStyle : std::int32_t { None = 0, Hidden = 1, Dotted = 2, Dashed = 3, Solid = 4 };
// Length marks that the offset of the same axis holds a length.
enum class BackgroundPositionX : std::int32_t { Left = 0, Center = 1, Right = 2, Length = 3 };
enum class BackgroundPositionY : std::int32_t { Top = 0, Center = 1, Bottom = 2, Length = 3 };
// Lengths marks that the background width and height hold lengths.
enum class BackgroundSize : std::int32_t { Cover = 0, Contain = 1, Lengths = 2 };
enum class BackgroundRepeat : std::int32_t { Repeat = 0, RepeatX = 1, RepeatY = 2, NoRepeat = 3 };
enum class BackgroundAttachment : std::int32_t { Scroll = 0, Fixed = 1 };
enum class FontStyle : std::int32_t { Normal = 0, Italic = 1, Oblique = 2 };
enum class FontVariant : std::int32_t { Normal = 0, SmallCaps = 1 };
// The numbers are neither weights nor in order of boldness: Bold is 1 and Light is 2. Bold and
// W700 are also distinct values, 1 and 9, so code that asks for a weight has to map each
// enumerator itself.
enum class FontWeight : std::int32_t {
    Normal = 0,
    Bold = 1,
    Light = 2,
    W100 = 3,
    W200 = 4,
    W300 = 5,
    W400 = 6,
    W500 = 7,
    W600 = 8,
    W700 = 9,
    W800 = 10,
    W900 = 11,
};
enum class TextAlign : std::int32_t { Start = 0, End = 1, Center = 2, Left = 3, Right = 4 };
// With None as the sole keyword and stored as 0, a zero here already means None; that the property
// is unset must be told by its absence.
enum class PointerEvents : std::int32_t { None = 0 };
// Also the cursor numbers a renderer hands to its host window.
enum class Cursor : std::int32_t {
    Default = 0,
    None = 1,
    ContextMenu = 2,
    Help = 3,
    Pointer = 4,
    Progress = 5,
    Wait = 6,
    Cell = 7,
    Crosshair = 8,
    Text = 9,
    VerticalText = 10,
    Alias = 11,
    Copy = 12,
    Move = 13,
    NoDrop = 14,
    NotAllowed = 15,
    Grab = 16,
    Grabbing = 17,
    AllScroll = 18,
    ColResize = 19,
    RowResize = 20,
    NResize = 21,
    EResize = 22,
    SResize = 23,
    WResize = 24,
    NeResize = 25,
    NwResize = 26,
    SeResize = 27,
    SwResize = 28,
    EwResize = 29,
    NsResize = 30,
    NeswResize = 31,
    NwseResize = 32,
    ZoomIn = 33,
    ZoomOut = 34,
};
enum class WhiteSpace : std::int32_t { Normal = 0, NoWrap = 1 };
enum class TextOverflow : std::int32_t { Clip = 0, Ellipsis = 1 };

// A keyword value of a style property: one int, read through the member of the property it belongs to.
union CssPropertyEnum {
    std::int32_t value;
    Display display;
    Visibility visibility;
    Overflow overflow;
    Overflow overflowX;
    Overflow overflowY;
    Position position;
    FlexDirection flexDirection;
    FlexWrap flexWrap;
    JustifyContent justifyContent;
    AlignItems alignItems;
    AlignContent alignContent;
    BorderStyle borderStyle;
    BorderStyle borderTopStyle;
    BorderStyle borderRightStyle;
    BorderStyle borderBottomStyle;
    BorderStyle borderLeftStyle;
    BackgroundPositionX backgroundPositionX;
    BackgroundPositionY backgroundPositionY;
    BackgroundSize backgroundSize;
    BackgroundRepeat backgroundRepeat;
    BackgroundAttachment backgroundAttachment;
    FontStyle fontStyle;
    FontVariant fontVariant;
    FontWeight fontWeight;
    TextAlign textAlign;
    PointerEvents pointerEvents;
    Cursor cursor;
    WhiteSpace whiteSpace;
    TextOverflow textOverflow;

    // Zero is a real keyword in every enum above, such as Display::None or Position::Absolute, so
    // a default value is not an "unset" mark.
    CssPropertyEnum() : value(0) {}
    // Converts implicitly from a plain integer and checks no range. A scoped enumerator does not
    // convert by itself and needs a static_cast first.
    CssPropertyEnum(std::int32_t keyword) : value(keyword) {}
};

// Holds while each member is 32 bits wide; an enum added with a wider underlying type stops the
// build here.
static_assert(sizeof(CssPropertyEnum) == 4);

}  // namespace norvane::tessel::cssom
