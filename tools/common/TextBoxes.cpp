/*
 * Walks a laid-out document and writes one line for each text that shows. Children sends every
 * child node to Text or Element according to its type, and Element goes back into Children with
 * the clip that its overflow leaves. The clip is passed down as an argument, so one branch does
 * not affect its siblings, while the lines gather in out_ in document order.
 */
#include "tools/common/TextBoxes.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/detail/BoxStyle.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>

namespace norvane::tools {

namespace {

using namespace tessel;

// Walks the laid-out tree with the clip that its clipping ancestors make, writing a line per text.
class TextBoxWriter {
public:
    std::string Write(const ObjectLocalPtr<dom::Node>& root)
    {
        out_ = "== text boxes\n";
        // The inverted rectangle stands for no clip; IsClipSet tells it from a real one.
        Children(*root, Rect(0, 0, -1, -1));
        return out_;
    }

private:
    void Children(const dom::Node& parent, const Rect& clip)
    {
        for (ObjectLocalPtr<dom::Node> child = parent.GetFirstChild(); child; child = child->GetNextSibling()) {
            if (child->GetNodeType() == dom::NodeType::Text) {
                Text(static_cast<const dom::Text&>(*child), parent.GetRenderState(), clip);
            } else if (child->GetNodeType() == dom::NodeType::Element) {
                Element(static_cast<const dom::Element&>(*child), clip);
            }
        }
    }

    void Element(const dom::Element& element, const Rect& clip)
    {
        const dom::NodeRenderState& s = element.GetRenderState();
        if (detail::IsDisplayNone(s) || s.Style().visibility != static_cast<std::int32_t>(cssom::Visibility::Visible)) {
            return;
        }
        // One axis that is not visible is enough, and the element then clips to its padding box on
        // both axes.
        const bool clips = detail::ReadOverflow(element, cssom::CssPropertyName::OverflowX) != detail::OverflowMode::Visible ||
                           detail::ReadOverflow(element, cssom::CssPropertyName::OverflowY) != detail::OverflowMode::Visible;
        if (!clips) {
            Children(element, clip);
            return;
        }
        Rect inner = detail::PaddingBox(s);
        // Moves the box to the element's place on the page, since the clip passed down is in page
        // coordinates.
        inner.Offset(s.absoluteX, s.absoluteY);
        if (detail::IsClipSet(clip)) {
            inner.Intersect(clip);
        }
        // Clipped away: an empty clip would read as none.
        if (inner.right > inner.left && inner.bottom > inner.top) {
            Children(element, inner);
        }
    }

    void Text(const dom::Text& text, const dom::NodeRenderState& parent, const Rect& clip)
    {
        std::wstring data = text.GetData();
        // Also true for an empty string, so an empty text gets no line either, like the blanks
        // between tags.
        if (std::all_of(data.begin(), data.end(), [](wchar_t c) { return std::iswspace(c) != 0; })) {
            return;
        }
        const dom::NodeRenderState& s = text.GetRenderState();
        const Rect box(s.absoluteX, s.absoluteY, s.absoluteX + s.width, s.absoluteY + s.height);
        Rect shown = box;
        if (detail::IsClipSet(clip)) {
            shown.Intersect(clip);
        }
        // A box from 10 to 110 across under a clip from 0 to 50 shows 10 to 50. One that merely
        // touches the clip's edge has no width left and is dropped.
        if (shown.right <= shown.left || shown.bottom <= shown.top) {
            return;
        }
        // The content box of the parent: at x 20, 100 wide, with borders of 1 and paddings of 4,
        // it runs from 25 to 115.
        const Rect cell(parent.absoluteX + parent.Style().borderLeftWidth + parent.Style().paddingLeft,
                        parent.absoluteY + parent.Style().borderTopWidth + parent.Style().paddingTop,
                        parent.absoluteX + parent.width - parent.Style().borderRightWidth - parent.Style().paddingRight,
                        parent.absoluteY + parent.height - parent.Style().borderBottomWidth -
                            parent.Style().paddingBottom);
        // Keeps each text on one line of the listing; data is a copy, so the document is not
        // changed.
        for (wchar_t& c : data) {
            c = c == L'\n' || c == L'\r' || c == L'\t' ? L' ' : c;
        }
        char size[32];
        std::snprintf(size, sizeof size, "%g", s.Style().fontSize);
        out_ += Coordinates(box) + " | " + Coordinates(shown) + " | " + Coordinates(cell) + " | " + size + " | \"" +
                Utility::ConvertString(data) + "\"\n";
    }

    static std::string Coordinates(const Rect& rect)
    {
        std::string text;
        for (const float value : {rect.left, rect.top, rect.right, rect.bottom}) {
            char number[32];
            // Rounds to hundredths, so 12.3456 is written as 12.35; %g drops trailing zeros and
            // keeps six significant digits.
            std::snprintf(number, sizeof number, "%s%g", text.empty() ? "" : " ", std::round(value * 100) / 100);
            text += number;
        }
        return text;
    }

    std::string out_;
};

}  // namespace

std::string DescribeTextBoxes(const ObjectLocalPtr<dom::Document>& document)
{
    // Without a document the result is the heading alone, the same as for a page that shows no
    // text.
    if (!document) {
        return "== text boxes\n";
    }
    return TextBoxWriter().Write(document);
}

}  // namespace norvane::tools
