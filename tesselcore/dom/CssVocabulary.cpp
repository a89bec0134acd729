/*
 * Holds the constant vocabulary of the style language: one table of properties, one of keywords
 * and a separate one for cursor names. A property row gives the number, the name as written, the
 * kind of value, the property whose keywords it uses, and two flags. For a keyword property, that
 * fourth column is the key into the keyword rows, where the property and the word together yield
 * the stored number. For instance "overflow-x" leads to Overflow, and Overflow with "scroll" gives
 * 2. The tables are built at compile time and handed out as read-only spans.
 */
#include "tesselcore/dom/CssVocabulary.h"

#include "tesselcore/dom/CssPropertyEnum.h"

namespace norvane::tessel::cssom {

namespace {

using N = CssPropertyName;
using K = CssValueKind;
// Short forms for the two flag columns that end each row of kProperties, so the columns stay
// aligned and readable. The flags are independent of the name column: the border widths have no
// name here and still carry a yes. In the present rows the second flag is yes only where the first
// is yes too.
constexpr bool yes = true;
constexpr bool no = false;

// Names that a shorthand or a special treatment owns (background-size, background-image, font-family,
// src) are read by the loader's special names; their numbers still carry their kind and flags here.
constexpr CssPropertyRow kProperties[] = {
    {N::Display, L"display", K::Keyword, N::Display, yes, no},
    {N::Visibility, L"visibility", K::Keyword, N::Visibility, yes, no},
    {N::Overflow, nullptr, K::None, N::Overflow, no, no},
    {N::OverflowX, L"overflow-x", K::Keyword, N::Overflow, yes, yes},
    {N::OverflowY, L"overflow-y", K::Keyword, N::Overflow, yes, yes},
    {N::Position, L"position", K::Keyword, N::Position, yes, no},
    {N::ZIndex, L"z-index", K::Number, N::ZIndex, yes, yes},
    {N::Bottom, L"bottom", K::Length, N::Bottom, yes, yes},
    {N::Left, L"left", K::Length, N::Left, yes, yes},
    {N::Right, L"right", K::Length, N::Right, yes, yes},
    {N::Top, L"top", K::Length, N::Top, yes, yes},
    {N::Width, L"width", K::Length, N::Width, yes, yes},
    {N::Height, L"height", K::Length, N::Height, yes, yes},
    {N::FlexDirection, L"flex-direction", K::Keyword, N::FlexDirection, no, no},
    {N::FlexWrap, L"flex-wrap", K::Keyword, N::FlexWrap, no, no},
    {N::JustifyContent, L"justify-content", K::Keyword, N::JustifyContent, no, no},
    {N::AlignItems, L"align-items", K::Keyword, N::AlignItems, no, no},
    {N::AlignContent, L"align-content", K::Keyword, N::AlignContent, no, no},
    {N::FlexGrow, L"flex-grow", K::Number, N::FlexGrow, no, no},
    {N::FlexShrink, L"flex-shrink", K::Number, N::FlexShrink, no, no},
    {N::FlexBasis, L"flex-basis", K::Length, N::FlexBasis, no, no},
    {N::MarginTop, L"margin-top", K::Length, N::MarginTop, yes, yes},
    {N::MarginRight, L"margin-right", K::Length, N::MarginRight, yes, yes},
    {N::MarginBottom, L"margin-bottom", K::Length, N::MarginBottom, yes, yes},
    {N::MarginLeft, L"margin-left", K::Length, N::MarginLeft, yes, yes},
    {N::PaddingTop, L"padding-top", K::Length, N::PaddingTop, yes, no},
    {N::PaddingRight, L"padding-right", K::Length, N::PaddingRight, yes, no},
    {N::PaddingBottom, L"padding-bottom", K::Length, N::PaddingBottom, yes, no},
    {N::PaddingLeft, L"padding-left", K::Length, N::PaddingLeft, yes, no},
    {N::BorderTopWidth, nullptr, K::Length, N::BorderTopWidth, yes, no},
    {N::BorderRightWidth, nullptr, K::Length, N::BorderRightWidth, yes, no},
    {N::BorderBottomWidth, nullptr, K::Length, N::BorderBottomWidth, yes, no},
    {N::BorderLeftWidth, nullptr, K::Length, N::BorderLeftWidth, yes, no},
    {N::BorderStyle, nullptr, K::None, N::BorderStyle, no, no},
    {N::BorderTopStyle, nullptr, K::Keyword, N::BorderStyle, yes, no},
    {N::BorderRightStyle, nullptr, K::Keyword, N::BorderStyle, yes, no},
    {N::BorderBottomStyle, nullptr, K::Keyword, N::BorderStyle, yes, no},
    {N::BorderLeftStyle, nullptr, K::Keyword, N::BorderStyle, yes, no},
    {N::BorderTopColor, nullptr, K::Colour, N::BorderTopColor, yes, no},
    {N::BorderRightColor, nullptr, K::Colour, N::BorderRightColor, yes, no},
    {N::BorderBottomColor, nullptr, K::Colour, N::BorderBottomColor, yes, no},
    {N::BorderLeftColor, nullptr, K::Colour, N::BorderLeftColor, yes, no},
    {N::BorderTopLeftRadius, L"border-top-left-radius", K::Length, N::BorderTopLeftRadius, no, no},
    {N::BorderTopRightRadius, L"border-top-right-radius", K::Length, N::BorderTopRightRadius, no, no},
    {N::BorderBottomRightRadius, L"border-bottom-right-radius", K::Length, N::BorderBottomRightRadius, no, no},
    {N::BorderBottomLeftRadius, L"border-bottom-left-radius", K::Length, N::BorderBottomLeftRadius, no, no},
    {N::BackgroundColor, L"background-color", K::Colour, N::BackgroundColor, yes, no},
    // A keyword, or Length when the offset of the same axis holds a length.
    {N::BackgroundPositionX, nullptr, K::Keyword, N::BackgroundPositionX, no, no},
    {N::BackgroundPositionY, nullptr, K::Keyword, N::BackgroundPositionY, no, no},
    {N::BackgroundOffsetX, nullptr, K::Length, N::BackgroundOffsetX, no, no},
    {N::BackgroundOffsetY, nullptr, K::Length, N::BackgroundOffsetY, no, no},
    // A keyword, or Lengths when the background width and height hold lengths.
    {N::BackgroundSize, nullptr, K::Keyword, N::BackgroundSize, no, no},
    {N::BackgroundWidth, nullptr, K::Length, N::BackgroundWidth, no, no},
    {N::BackgroundHeight, nullptr, K::Length, N::BackgroundHeight, no, no},
    {N::BackgroundRepeat, L"background-repeat", K::Keyword, N::BackgroundRepeat, yes, no},
    {N::BackgroundAttachment, L"background-attachment", K::Keyword, N::BackgroundAttachment, yes, no},
    {N::BackgroundImage, nullptr, K::Text, N::BackgroundImage, no, no},
    {N::FontFamily, nullptr, K::Text, N::FontFamily, no, no},
    {N::FontSize, L"font-size", K::Length, N::FontSize, yes, no},
    {N::FontStyle, L"font-style", K::Keyword, N::FontStyle, yes, no},
    {N::FontVariant, nullptr, K::Keyword, N::FontVariant, no, no},
    {N::FontWeight, L"font-weight", K::Keyword, N::FontWeight, yes, no},
    {N::Src, nullptr, K::Text, N::Src, no, no},
    {N::Color, L"color", K::Colour, N::Color, yes, no},
    {N::TextAlign, L"text-align", K::Keyword, N::TextAlign, yes, no},
    {N::LineHeight, L"line-height", K::Length, N::LineHeight, yes, no},
    {N::PointerEvents, L"pointer-events", K::Keyword, N::PointerEvents, yes, yes},
    {N::Cursor, L"cursor", K::Keyword, N::Cursor, yes, yes},
    {N::WhiteSpace, L"white-space", K::Keyword, N::WhiteSpace, yes, yes},
    {N::TextOverflow, L"text-overflow", K::Keyword, N::TextOverflow, yes, yes},
    {N::BoxShadowOffsetX, nullptr, K::Length, N::BoxShadowOffsetX, no, no},
    {N::BoxShadowOffsetY, nullptr, K::Length, N::BoxShadowOffsetY, no, no},
    {N::BoxShadowBlur, nullptr, K::Length, N::BoxShadowBlur, no, no},
    {N::BoxShadowSpread, nullptr, K::Length, N::BoxShadowSpread, no, no},
    {N::BoxShadowColor, nullptr, K::Colour, N::BoxShadowColor, no, no},
};

// Checks during compilation that the position of a row in kProperties equals its property number,
// so that the table can be indexed by number without a search. A row left out, doubled or swapped
// makes the result false.
consteval bool InNumberOrder()
{
    // Counts the rows passed so far, which is also the number the next row must have.
    std::int32_t expected = 0;
    for (const CssPropertyRow& row : kProperties) {
        // Compares with the count before it is raised: the first row must be number 0, the second
        // number 1, and so on. If two neighbouring rows were swapped, say 5 and 6, the row at
        // position 5 would hold 6 and the check would end there.
        if (static_cast<std::int32_t>(row.number) != expected++) {
            return false;
        }
    }
    // The loop alone would accept a table that stops early, since its rows would still be in
    // order. After 75 rows numbered 0 to 74 the count stands at 75; without the last row it would
    // be 74 and the result false.
    return expected == 75;
}
// When a property is added, its row goes to the position of its number, and the 75 above and the
// range in this message grow with it. Renumbering a property means moving its row as well.
static_assert(InNumberOrder(), "one row per property number, 0 to 74, in order");

// Builds one keyword row from a typed enumerator, so the tables spell out Display::Flex rather
// than a bare 4, and a changed enum number reaches the table by itself. The enum type is deduced
// from the last argument and nothing ties it to the property, so whoever adds a row has to pair
// the two correctly.
template <typename Keyword>
constexpr CssKeywordRow Key(CssPropertyName property, const wchar_t* keyword, Keyword value)
{
    // The cast is needed because a scoped enum does not convert to an integer implicitly.
    // Key(N::Display, L"flex", Display::Flex) becomes the row Display, "flex", 4.
    return {property, keyword, static_cast<std::int32_t>(value)};
}

// Rows are grouped by property, in the order of kProperties. A word alone is not a key: "nowrap"
// is 0 for FlexWrap but 1 for WhiteSpace, and "scroll" is 2 for Overflow but 0 for
// BackgroundAttachment, so a lookup has to match property and word. Overflow and BorderStyle stand
// for their per-axis and per-side properties, which have no rows of their own.
// BackgroundPositionX::Length, its vertical twin and BackgroundSize::Lengths are left out, because
// they mark stored lengths and are not words of a sheet. The position of a row says nothing about
// its value: "inline-block" is the third Display row and stores 3, not 2.
constexpr CssKeywordRow kKeywords[] = {
    Key(N::Display, L"none", Display::None),
    Key(N::Display, L"block", Display::Block),
    Key(N::Display, L"inline-block", Display::InlineBlock),
    Key(N::Display, L"flex", Display::Flex),
    Key(N::Visibility, L"visible", Visibility::Visible),
    Key(N::Visibility, L"hidden", Visibility::Hidden),
    Key(N::Overflow, L"visible", Overflow::Visible),
    Key(N::Overflow, L"hidden", Overflow::Hidden),
    Key(N::Overflow, L"scroll", Overflow::Scroll),
    Key(N::Position, L"absolute", Position::Absolute),
    Key(N::Position, L"fixed", Position::Fixed),
    Key(N::Position, L"relative", Position::Relative),
    Key(N::Position, L"static", Position::Static),
    Key(N::FlexDirection, L"row", FlexDirection::Row),
    Key(N::FlexDirection, L"row-reverse", FlexDirection::RowReverse),
    Key(N::FlexDirection, L"column", FlexDirection::Column),
    Key(N::FlexDirection, L"column-reverse", FlexDirection::ColumnReverse),
    Key(N::FlexWrap, L"nowrap", FlexWrap::NoWrap),
    Key(N::FlexWrap, L"wrap", FlexWrap::Wrap),
    Key(N::FlexWrap, L"wrap-reverse", FlexWrap::WrapReverse),
    Key(N::JustifyContent, L"flex-start", JustifyContent::FlexStart),
    Key(N::JustifyContent, L"flex-end", JustifyContent::FlexEnd),
    Key(N::JustifyContent, L"center", JustifyContent::Center),
    Key(N::JustifyContent, L"space-between", JustifyContent::SpaceBetween),
    Key(N::JustifyContent, L"space-around", JustifyContent::SpaceAround),
    Key(N::JustifyContent, L"space-evenly", JustifyContent::SpaceEvenly),
    Key(N::AlignItems, L"flex-start", AlignItems::FlexStart),
    Key(N::AlignItems, L"flex-end", AlignItems::FlexEnd),
    Key(N::AlignItems, L"center", AlignItems::Center),
    Key(N::AlignItems, L"baseline", AlignItems::Baseline),
    Key(N::AlignItems, L"stretch", AlignItems::Stretch),
    Key(N::AlignContent, L"flex-start", AlignContent::FlexStart),
    Key(N::AlignContent, L"flex-end", AlignContent::FlexEnd),
    Key(N::AlignContent, L"center", AlignContent::Center),
    Key(N::AlignContent, L"space-between", AlignContent::SpaceBetween),
    Key(N::AlignContent, L"space-around", AlignContent::SpaceAround),
    Key(N::AlignContent, L"stretch", AlignContent::Stretch),
    Key(N::BorderStyle, L"none", BorderStyle::None),
    Key(N::BorderStyle, L"hidden", BorderStyle::Hidden),
    Key(N::BorderStyle, L"dotted", BorderStyle::Dotted),
    Key(N::BorderStyle, L"dashed", BorderStyle::Dashed),
    Key(N::BorderStyle, L"solid", BorderStyle::Solid),
    Key(N::BackgroundPositionX, L"left", BackgroundPositionX::Left),
    Key(N::BackgroundPositionX, L"center", BackgroundPositionX::Center),
    Key(N::BackgroundPositionX, L"right", BackgroundPositionX::Right),
    Key(N::BackgroundPositionY, L"top", BackgroundPositionY::Top),
    Key(N::BackgroundPositionY, L"center", BackgroundPositionY::Center),
    Key(N::BackgroundPositionY, L"bottom", BackgroundPositionY::Bottom),
    Key(N::BackgroundSize, L"cover", BackgroundSize::Cover),
    Key(N::BackgroundSize, L"contain", BackgroundSize::Contain),
    Key(N::BackgroundRepeat, L"repeat", BackgroundRepeat::Repeat),
    Key(N::BackgroundRepeat, L"repeat-x", BackgroundRepeat::RepeatX),
    Key(N::BackgroundRepeat, L"repeat-y", BackgroundRepeat::RepeatY),
    Key(N::BackgroundRepeat, L"no-repeat", BackgroundRepeat::NoRepeat),
    Key(N::BackgroundAttachment, L"scroll", BackgroundAttachment::Scroll),
    Key(N::BackgroundAttachment, L"fixed", BackgroundAttachment::Fixed),
    Key(N::FontStyle, L"normal", FontStyle::Normal),
    Key(N::FontStyle, L"italic", FontStyle::Italic),
    Key(N::FontStyle, L"oblique", FontStyle::Oblique),
    Key(N::FontVariant, L"normal", FontVariant::Normal),
    Key(N::FontVariant, L"smallCaps", FontVariant::SmallCaps),
    Key(N::FontWeight, L"normal", FontWeight::Normal),
    Key(N::FontWeight, L"bold", FontWeight::Bold),
    Key(N::FontWeight, L"light", FontWeight::Light),
    Key(N::FontWeight, L"100", FontWeight::W100),
    Key(N::FontWeight, L"200", FontWeight::W200),
    Key(N::FontWeight, L"300", FontWeight::W300),
    Key(N::FontWeight, L"400", FontWeight::W400),
    Key(N::FontWeight, L"500", FontWeight::W500),
    Key(N::FontWeight, L"600", FontWeight::W600),
    Key(N::FontWeight, L"700", FontWeight::W700),
    Key(N::FontWeight, L"800", FontWeight::W800),
    Key(N::FontWeight, L"900", FontWeight::W900),
    Key(N::TextAlign, L"start", TextAlign::Start),
    Key(N::TextAlign, L"end", TextAlign::End),
    Key(N::TextAlign, L"center", TextAlign::Center),
    Key(N::TextAlign, L"left", TextAlign::Left),
    Key(N::TextAlign, L"right", TextAlign::Right),
    Key(N::PointerEvents, L"none", PointerEvents::None),
    Key(N::WhiteSpace, L"normal", WhiteSpace::Normal),
    Key(N::WhiteSpace, L"nowrap", WhiteSpace::NoWrap),
    Key(N::TextOverflow, L"clip", TextOverflow::Clip),
    Key(N::TextOverflow, L"ellipsis", TextOverflow::Ellipsis),
};

// Every row belongs to the Cursor property, so here the word alone identifies a row. The rows
// follow the enum from 0 to 34, which makes the position equal to the stored number, but no
// assertion guards that as one does for kProperties; a new cursor should go in at its number to
// keep it so.
constexpr CssKeywordRow kCursors[] = {
    Key(N::Cursor, L"default", Cursor::Default),
    Key(N::Cursor, L"none", Cursor::None),
    Key(N::Cursor, L"context-menu", Cursor::ContextMenu),
    Key(N::Cursor, L"help", Cursor::Help),
    Key(N::Cursor, L"pointer", Cursor::Pointer),
    Key(N::Cursor, L"progress", Cursor::Progress),
    Key(N::Cursor, L"wait", Cursor::Wait),
    Key(N::Cursor, L"cell", Cursor::Cell),
    Key(N::Cursor, L"crosshair", Cursor::Crosshair),
    Key(N::Cursor, L"text", Cursor::Text),
    Key(N::Cursor, L"vertical-text", Cursor::VerticalText),
    Key(N::Cursor, L"alias", Cursor::Alias),
    Key(N::Cursor, L"copy", Cursor::Copy),
    Key(N::Cursor, L"move", Cursor::Move),
    Key(N::Cursor, L"no-drop", Cursor::NoDrop),
    Key(N::Cursor, L"not-allowed", Cursor::NotAllowed),
    Key(N::Cursor, L"grab", Cursor::Grab),
    Key(N::Cursor, L"grabbing", Cursor::Grabbing),
    Key(N::Cursor, L"all-scroll", Cursor::AllScroll),
    Key(N::Cursor, L"col-resize", Cursor::ColResize),
    Key(N::Cursor, L"row-resize", Cursor::RowResize),
    Key(N::Cursor, L"n-resize", Cursor::NResize),
    Key(N::Cursor, L"e-resize", Cursor::EResize),
    Key(N::Cursor, L"s-resize", Cursor::SResize),
    Key(N::Cursor, L"w-resize", Cursor::WResize),
    Key(N::Cursor, L"ne-resize", Cursor::NeResize),
    Key(N::Cursor, L"nw-resize", Cursor::NwResize),
    Key(N::Cursor, L"se-resize", Cursor::SeResize),
    Key(N::Cursor, L"sw-resize", Cursor::SwResize),
    Key(N::Cursor, L"ew-resize", Cursor::EwResize),
    Key(N::Cursor, L"ns-resize", Cursor::NsResize),
    Key(N::Cursor, L"nesw-resize", Cursor::NeswResize),
    Key(N::Cursor, L"nwse-resize", Cursor::NwseResize),
    Key(N::Cursor, L"zoom-in", Cursor::ZoomIn),
    Key(N::Cursor, L"zoom-out", Cursor::ZoomOut),
};

}  // namespace

// The row of a property stands at the index of its number, as the assertion above ensures. A
// search by name has to expect null names, which mark rows that cannot be found by their text in
// this table. The span refers to a constant array that lives as long as the program, so it may be
// kept.
std::span<const CssPropertyRow> CssPropertyTable()
{
    return kProperties;
}

// Holds no cursor rows: the property table gives Cursor the keyword kind like the others, but a
// search for its words here finds nothing and has to go to CssCursorTable. Rows are to be searched
// with the property from the fourth column of the property row, so BorderTopStyle is looked up as
// BorderStyle.
std::span<const CssKeywordRow> CssKeywordTable()
{
    return kKeywords;
}

// Works in both directions: from a word of a sheet to its cursor number, and from a number back to
// the word. Like the other two, the span stays valid for the whole run of the program.
std::span<const CssKeywordRow> CssCursorTable()
{
    return kCursors;
}

}  // namespace norvane::tessel::cssom
