/*
 * Turns the name and value text of a CSS declaration into typed property values. SetCssDeclaration
 * puts custom variables into the parse context and hands other names to a short-lived
 * DeclarationWriter, which tries its special names before the plain property table. Shorthand
 * handlers split the text at spaces and pass the pieces to Store, which picks the parser from the
 * property's row. Keyword parsing goes back to the loader's keyword map, so InitCssKeywords has to
 * run before declarations are parsed.
 */
#include "tesselcore/dom/CssParseContext.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CssVocabulary.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <vector>

namespace norvane::tessel {

namespace {

using cssom::CssPropertyName;
using cssom::CssStyleDeclaration;
using cssom::CssValueKind;
using N = CssPropertyName;

// Top, right, bottom and left of each box property that takes one to four pieces.
using Sides = N[4];
// The order has to match Side and the columns of kPieceOfSide, since Box and Border use a side's
// number as the index here.
constexpr Sides kMargins = {N::MarginTop, N::MarginRight, N::MarginBottom, N::MarginLeft};
constexpr Sides kPaddings = {N::PaddingTop, N::PaddingRight, N::PaddingBottom, N::PaddingLeft};
// Corners take the four side slots clockwise from top left, so two pieces give the first to top
// left and bottom right, and the second to the other corners.
constexpr Sides kRadii = {N::BorderTopLeftRadius, N::BorderTopRightRadius, N::BorderBottomRightRadius,
                          N::BorderBottomLeftRadius};
constexpr Sides kBorderWidths = {N::BorderTopWidth, N::BorderRightWidth, N::BorderBottomWidth, N::BorderLeftWidth};
constexpr Sides kBorderStyles = {N::BorderTopStyle, N::BorderRightStyle, N::BorderBottomStyle, N::BorderLeftStyle};
constexpr Sides kBorderColors = {N::BorderTopColor, N::BorderRightColor, N::BorderBottomColor, N::BorderLeftColor};

enum Side : std::size_t { Top = 0, Right = 1, Bottom = 2, Left = 3 };

std::vector<std::wstring> Pieces(const std::wstring& value, int maxPieces = INT_MAX)
{
    std::vector<std::wstring> pieces;
    Utility::Split(value, L' ', pieces, maxPieces);
    return pieces;
}

// Looks at the first character only, which is enough to tell rgb(, rgba( and # forms from a length
// that starts with a digit, sign or point.
bool StartsShadowColour(const std::wstring& piece)
{
    return !piece.empty() && (piece.front() == L'r' || piece.front() == L'#');
}

// Writes one declaration's value under the property numbers that its name sets.
class DeclarationWriter {
public:
    // Keeps references to the three arguments, so they must outlive the writer; SetCssDeclaration
    // uses it as a temporary within one statement.
    DeclarationWriter(const ResourceLoader& loader, const ObjectLocalPtr<CssStyleDeclaration>& declaration,
                      const std::wstring& source)
        : loader_(loader), declaration_(declaration), source_(source)
    {
    }

    // Nothing is stored for a name that is neither a property nor a shorthand.
    void Write(const std::wstring& name, const std::wstring& value) const;

private:
    struct SpecialName {
        const wchar_t* name;
        void (*write)(const DeclarationWriter& writer, const std::wstring& value);
    };
    static const SpecialName kSpecialNames[];

    // The text read as its number's kind, with that number's "inherit" and "auto".
    void Store(N number, const std::wstring& text) const
    {
        // The row is found by position, not by search, so the table must hold its rows in the
        // order of the property numbers.
        const cssom::CssPropertyRow& row = cssom::CssPropertyTable()[static_cast<std::size_t>(number)];
        switch (row.kind) {
        case CssValueKind::Keyword:
            // row.keywords names the property whose keyword list applies, which need not be number
            // itself. An unknown word gives null, and that null is still handed to Put.
            Put(number, loader_.ParseKeywordValue(row.keywords, text, row.inheritAllowed, row.autoAllowed));
            break;
        case CssValueKind::Number:
            Put(number, ResourceLoader::ParseNumberValue(text, row.inheritAllowed, row.autoAllowed));
            break;
        case CssValueKind::Length:
            Put(number, ResourceLoader::ParseLengthValue(text, row.inheritAllowed, row.autoAllowed));
            break;
        case CssValueKind::Colour:
            Put(number, ResourceLoader::ParseColorValue(text, row.inheritAllowed));
            break;
        case CssValueKind::Text:
            Put(number, Variant(text));
            break;
        case CssValueKind::None:
            break;
        }
    }

    void Put(N number, Variant value) const { declaration_->SetProperty(number, std::move(value)); }

    // One piece for all sides; two for top and bottom, then right and left; three for top, right and
    // left, bottom; four or more for top, right, bottom, left.
    void Box(const Sides& sides, const std::wstring& value) const
    {
        // The row is the piece count less one, capped at 3, and the column is the side. For 1px
        // 2px 3px, row 2 reads 0, 1, 2, 1: top 1px, right 2px, bottom 3px, and left repeats 2px.
        static constexpr std::size_t kPieceOfSide[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
        const std::vector<std::wstring> pieces = Pieces(value);
        const std::size_t count = std::min<std::size_t>(pieces.size(), 4);
        for (std::size_t side = Top; side <= Left; ++side) {
            Store(sides[side], pieces[kPieceOfSide[count - 1][side]]);
        }
    }

    // Width, style and colour, each for the sides from first to last; the colour keeps its spaces.
    void Border(const std::wstring& value, std::size_t first, std::size_t last) const
    {
        // The limit of 3 leaves the rest of the text in the last piece: 1px solid rgb(0, 0, 0)
        // gives 1px, solid and rgb(0, 0, 0), where a full split would break up the colour.
        const std::vector<std::wstring> pieces = Pieces(value, 3);
        for (std::size_t side = first; side <= last; ++side) {
            Store(kBorderWidths[side], pieces[0]);
            // A missing style or colour is not reset, so a border of just 1px writes the widths
            // and leaves the style and colour set earlier.
            if (pieces.size() > 1) {
                Store(kBorderStyles[side], pieces[1]);
            }
            if (pieces.size() > 2) {
                Store(kBorderColors[side], pieces[2]);
            }
        }
    }

    void Overflow(const std::wstring& value) const
    {
        const std::vector<std::wstring> pieces = Pieces(value);
        Store(N::OverflowX, pieces[0]);
        Store(N::OverflowY, pieces.size() > 1 ? pieces[1] : pieces[0]);
    }

    // Numbers the value leaves out keep what they hold.
    void Flex(const std::wstring& value) const
    {
        const std::vector<std::wstring> pieces = Pieces(value);
        Store(N::FlexGrow, pieces[0]);
        if (pieces.size() > 1) {
            Store(N::FlexShrink, pieces[1]);
        }
        if (pieces.size() > 2) {
            Store(N::FlexBasis, pieces[2]);
        }
    }

    void FlexFlow(const std::wstring& value) const
    {
        const std::vector<std::wstring> pieces = Pieces(value);
        Store(N::FlexDirection, pieces[0]);
        if (pieces.size() > 1) {
            Store(N::FlexWrap, pieces[1]);
        }
    }

    // A keyword of the axis, or the axis's length mark with the piece as its offset.
    void BackgroundAxis(N position, N offset, std::int32_t lengthMark, const std::wstring& piece) const
    {
        // Both flags are false, so auto and inherit come back null like an unknown word and go on
        // to the length path, where the offset's own row decides whether they are allowed.
        const Variant keyword = loader_.ParseKeywordValue(position, piece, false, false);
        if (!keyword.IsNull()) {
            Put(position, keyword);
            return;
        }
        // The mark says that the real value is in the offset, so the two must be written together.
        Put(position, cssom::CssPropertyEnum(lengthMark));
        Store(offset, piece);
    }

    void BackgroundPosition(const std::wstring& value) const
    {
        const std::vector<std::wstring> pieces = Pieces(value);
        BackgroundAxis(N::BackgroundPositionX, N::BackgroundOffsetX,
                       static_cast<std::int32_t>(cssom::BackgroundPositionX::Length), pieces[0]);
        if (pieces.size() > 1) {
            BackgroundAxis(N::BackgroundPositionY, N::BackgroundOffsetY,
                           static_cast<std::int32_t>(cssom::BackgroundPositionY::Length), pieces[1]);
        }
    }

    void BackgroundSize(const std::wstring& value) const
    {
        // The whole text is tried as one keyword before it is split. A value such as 50px auto
        // matches none, so the property is marked Lengths, the width gets 50px and the height gets
        // auto.
        const Variant keyword = loader_.ParseKeywordValue(N::BackgroundSize, value, false, false);
        if (!keyword.IsNull()) {
            Put(N::BackgroundSize, keyword);
            return;
        }
        Put(N::BackgroundSize, cssom::CssPropertyEnum(static_cast<std::int32_t>(cssom::BackgroundSize::Lengths)));
        const std::vector<std::wstring> pieces = Pieces(value);
        Store(N::BackgroundWidth, pieces[0]);
        if (pieces.size() > 1) {
            Store(N::BackgroundHeight, pieces[1]);
        }
    }

    // "none" is no image; a url is resolved against the sheet; anything else (a gradient) is kept.
    void BackgroundImage(const std::wstring& value) const
    {
        if (value == L"none") {
            Put(N::BackgroundImage, Variant(L""));
        } else if (value.starts_with(L"url")) {
            Put(N::BackgroundImage, Variant(L"url(" + ResourceLoader::ResolveUrl(value, source_) + L")"));
        } else {
            Put(N::BackgroundImage, Variant(value));
        }
    }

    void FontFamily(const std::wstring& value) const
    {
        // Quotes go before spaces so that padding inside them is reached: ' Open Sans ' loses its
        // quotes, then its outer spaces, and keeps the inner one.
        const std::wstring unquoted = Utility::Trim(Utility::Trim(value, L'"', true, true), L'\'', true, true);
        Put(N::FontFamily, Variant(Utility::Trim(unquoted, L' ', true, true)));
    }

    // The font file of an "@font-face" rule, resolved against the sheet.
    void Src(const std::wstring& value) const
    {
        Put(N::Src, Variant(value.empty() ? std::wstring() : ResourceLoader::ResolveUrl(value, source_)));
    }

    // Offsets, blur, an optional spread and a colour whose text may hold spaces.
    void BoxShadow(const std::wstring& value) const
    {
        std::vector<std::wstring> pieces = Pieces(value);
        // Beyond four pieces the colour may have been split: 1px 2px 3px rgba(0, 0, 0, 0.5) gives
        // seven, piece 3 starts the colour, and pieces 4 to 6 are joined back onto it, leaving
        // four. With a spread the colour starts at piece 4 and five are left.
        if (pieces.size() > 4) {
            std::size_t colour = pieces.size();
            if (StartsShadowColour(pieces[3])) {
                colour = 3;
            } else if (StartsShadowColour(pieces[4])) {
                colour = 4;
            }
            // Without a colour everything folds into the first piece, and the count stores nothing.
            const std::size_t into = colour < pieces.size() ? colour : 0;
            for (std::size_t piece = into + 1; piece < pieces.size(); ++piece) {
                pieces[into] += L" " + pieces[piece];
            }
            pieces.resize(into + 1);
        }
        // The count alone now tells the forms apart: four pieces have no spread, five have one.
        // Without one the spread is set to zero, so that a value from an earlier declaration does
        // not remain.
        if (pieces.size() == 4) {
            Store(N::BoxShadowOffsetX, pieces[0]);
            Store(N::BoxShadowOffsetY, pieces[1]);
            Store(N::BoxShadowBlur, pieces[2]);
            Put(N::BoxShadowSpread, cssom::Length(0, cssom::Unit::Pixels));
            Store(N::BoxShadowColor, pieces[3]);
        } else if (pieces.size() == 5) {
            Store(N::BoxShadowOffsetX, pieces[0]);
            Store(N::BoxShadowOffsetY, pieces[1]);
            Store(N::BoxShadowBlur, pieces[2]);
            Store(N::BoxShadowSpread, pieces[3]);
            Store(N::BoxShadowColor, pieces[4]);
        }
    }

    const ResourceLoader& loader_;
    const ObjectLocalPtr<CssStyleDeclaration>& declaration_;
    const std::wstring& source_;
};

using Writer = DeclarationWriter;
using Value = const std::wstring&;

// The names that expand into several numbers or treat their text specially.
const DeclarationWriter::SpecialName DeclarationWriter::kSpecialNames[] = {
    {L"overflow", [](const Writer& writer, Value value) { writer.Overflow(value); }},
    {L"flex", [](const Writer& writer, Value value) { writer.Flex(value); }},
    {L"flex-flow", [](const Writer& writer, Value value) { writer.FlexFlow(value); }},
    {L"margin", [](const Writer& writer, Value value) { writer.Box(kMargins, value); }},
    {L"padding", [](const Writer& writer, Value value) { writer.Box(kPaddings, value); }},
    {L"border", [](const Writer& writer, Value value) { writer.Border(value, Top, Left); }},
    {L"border-top", [](const Writer& writer, Value value) { writer.Border(value, Top, Top); }},
    {L"border-right", [](const Writer& writer, Value value) { writer.Border(value, Right, Right); }},
    {L"border-bottom", [](const Writer& writer, Value value) { writer.Border(value, Bottom, Bottom); }},
    {L"border-left", [](const Writer& writer, Value value) { writer.Border(value, Left, Left); }},
    {L"border-color",
     [](const Writer& writer, Value value) {
         // The text is not split, so a colour with spaces such as rgb(0, 0, 0) reaches each side
         // whole.
         for (const N side : kBorderColors) {
             writer.Store(side, value);
         }
     }},
    {L"border-radius", [](const Writer& writer, Value value) { writer.Box(kRadii, value); }},
    {L"background", [](const Writer& writer, Value value) { writer.Store(N::BackgroundColor, value); }},
    {L"background-position", [](const Writer& writer, Value value) { writer.BackgroundPosition(value); }},
    {L"background-size", [](const Writer& writer, Value value) { writer.BackgroundSize(value); }},
    {L"background-image", [](const Writer& writer, Value value) { writer.BackgroundImage(value); }},
    {L"font-family", [](const Writer& writer, Value value) { writer.FontFamily(value); }},
    {L"src", [](const Writer& writer, Value value) { writer.Src(value); }},
    {L"box-shadow", [](const Writer& writer, Value value) { writer.BoxShadow(value); }},
};

// Compares names exactly, without folding case, and stops at the first match. A name that is in
// both tables goes to its special handler.
void DeclarationWriter::Write(const std::wstring& name, const std::wstring& value) const
{
    for (const SpecialName& special : kSpecialNames) {
        if (name == special.name) {
            special.write(*this, value);
            return;
        }
    }
    for (const cssom::CssPropertyRow& row : cssom::CssPropertyTable()) {
        // A row can lack a name, and comparing a string with a null pointer is undefined, so the
        // null test has to come first.
        if (row.name != nullptr && name == row.name) {
            Store(row.number, value);
            return;
        }
    }
}

// Null, or auto or inherit, for those two words; false when the text is neither.
bool ReadAutoOrInherit(const std::wstring& text, bool inheritAllowed, bool autoAllowed, Variant& value)
{
    // A word that is not allowed still returns true, with value null. The callers then stop
    // instead of parsing it, which for a number would turn auto into 0.
    if (text == L"auto") {
        value = autoAllowed ? Variant(Variant::AutoValue) : Variant();
        return true;
    }
    if (text == L"inherit") {
        value = inheritAllowed ? Variant(Variant::InheritValue) : Variant();
        return true;
    }
    return false;
}

}  // namespace

void ResourceLoader::InitCssKeywords()
{
    // Fills a map from property number to keywords and their values. The cursor rows come second,
    // so they would replace an earlier entry with the same property and keyword.
    for (const auto& rows : {cssom::CssKeywordTable(), cssom::CssCursorTable()}) {
        for (const cssom::CssKeywordRow& row : rows) {
            cssKeywords_[static_cast<std::int32_t>(row.property)][row.keyword] = row.value;
        }
    }
}

void ResourceLoader::RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory)
{
    objectFactories_.insert(std::move(factory));
}

void ResourceLoader::SetCssDeclaration(const ObjectLocalPtr<CssStyleDeclaration>& declaration,
                                       const std::wstring& name, const std::shared_ptr<const std::wstring>& value,
                                       const std::wstring& source, cssom::CssParseContext& context) const
{
    if (cssom::CssCustomVariables::IsCustomName(name)) {
        // The raw text is kept unparsed; a later declaration of the same name in this context
        // replaces it.
        context.customVariables[name] = value;
        return;
    }
    // value is dereferenced here, so it must not be null for an ordinary property.
    DeclarationWriter(*this, declaration, source).Write(name, *value);
}

Variant ResourceLoader::ParseKeywordValue(CssPropertyName property, const std::wstring& text, bool inheritAllowed,
                                          bool autoAllowed) const
{
    Variant value;
    // These two words are settled before the map is searched, so a table entry spelled auto or
    // inherit is not reached through this method.
    if (ReadAutoOrInherit(text, inheritAllowed, autoAllowed, value)) {
        return value;
    }
    // A property without keywords and a word not in its list both end as null, which
    // BackgroundAxis and BackgroundSize use to tell a keyword from a length.
    const auto keywords = cssKeywords_.find(static_cast<std::int32_t>(property));
    if (keywords == cssKeywords_.end()) {
        return value;
    }
    const auto keyword = keywords->second.find(text);
    if (keyword != keywords->second.end()) {
        value = cssom::CssPropertyEnum(keyword->second);
    }
    return value;
}

Variant ResourceLoader::ParseNumberValue(const std::wstring& text, bool inheritAllowed, bool autoAllowed)
{
    Variant value;
    if (!ReadAutoOrInherit(text, inheritAllowed, autoAllowed, value)) {
        // wcstof reads the longest leading number and ignores the rest, so 1.5x gives 1.5, and
        // text with no number gives 0 rather than null.
        value = std::wcstof(text.c_str(), nullptr);
    }
    return value;
}

Variant ResourceLoader::ParseLengthValue(const std::wstring& text, bool inheritAllowed, bool autoAllowed)
{
    Variant value;
    if (!ReadAutoOrInherit(text, inheritAllowed, autoAllowed, value)) {
        value = cssom::Length(text);
    }
    return value;
}

Variant ResourceLoader::ParseColorValue(const std::wstring& text, bool inheritAllowed)
{
    Variant value;
    // The auto flag is fixed to false, so the word auto yields null instead of reaching Color.
    if (!ReadAutoOrInherit(text, inheritAllowed, false, value)) {
        value = Color(text);
    }
    return value;
}

}  // namespace norvane::tessel
