/*
 * Draws an input field's inner content on top of the box painted by the base element. Each drawing
 * measures afresh, then derives the text position, caret x and scroll from those widths, and only
 * then paints, so the three stages cannot be reordered. Positions are kept unscrolled in page
 * coordinates, and each painting step subtracts the scroll itself. The scroll of the previous
 * drawing feeds into the next one, which keeps the text still while the caret moves inside the
 * visible part.
 */
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/HtmlInputElementImpl.h"
#include "tesselcore/render/RenderingContext.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::dom {

// Draws one field's content over its box: measures the text character by character, places it in the
// content box by the computed justify-content and align-items with the scroll that keeps the caret in
// view, and paints selection, text or dots, and caret. Leaves the boundaries, text box and scroll in
// the field for hit testing and the next drawing.
class HtmlInputElement::Painter {
public:
    Painter(HtmlInputElement& field, RenderingContext& context)
        : field_(field), impl_(*field.impl_), state_(field.GetRenderState()), context_(context)
    {
    }

    void Paint()
    {
        // Placeholder mode has to be settled before measuring, because it decides which string
        // gives the text width.
        MeasureContentBox();
        placeholderMode_ = impl_.value.empty();
        color_ = state_.Style().textColor;
        // One test covers both cases, so a disabled field showing its placeholder is halved once,
        // to 0.5 of the style's alpha, not to 0.25.
        if (placeholderMode_ || impl_.disabled) {
            color_.a *= 0.5f;
        }
        MeasureText();
        PlaceText();
        // Compares the unscrolled text with the content box, so text that fits is drawn without
        // the cost of a clip.
        const bool clip = impl_.textBox.left < left_ || impl_.textBox.right > right_ || textTop_ < top_ ||
                          top_ + lineHeight_ > bottom_;
        if (clip) {
            context_.Save();
            context_.BeginPath();
            // One pixel more on the right keeps a caret at the right edge visible.
            context_.Rect(left_, top_, width_ + 1, height_);
            context_.Clip();
        }
        const bool focused = !impl_.disabled && state_.Has(NodeState::Focused);
        if (focused) {
            // Painted before the text so that the glyphs or dots lie over the highlight.
            PaintSelection();
        }
        PaintText();
        if (focused && state_.Has(NodeState::CaretShown)) {
            PaintCaret();
        }
        if (clip) {
            context_.Restore();
        }
    }

private:
    void MeasureContentBox()
    {
        left_ = state_.absoluteX + state_.Style().borderLeftWidth + state_.Style().paddingLeft;
        top_ = state_.absoluteY + state_.Style().borderTopWidth + state_.Style().paddingTop;
        width_ = state_.width - state_.Style().borderLeftWidth - state_.Style().borderRightWidth -
                 state_.Style().paddingLeft - state_.Style().paddingRight - state_.verticalScrollbarWidth;
        height_ = state_.height - state_.Style().borderTopWidth - state_.Style().borderBottomWidth -
                  state_.Style().paddingTop - state_.Style().paddingBottom - state_.horizontalScrollbarHeight;
        right_ = left_ + width_;
        bottom_ = top_ + height_;
    }

    void MeasureText()
    {
        context_.SetFont(state_.Style().fontFamily, state_.Style().fontSize,
                         static_cast<cssom::FontWeight>(state_.Style().fontWeight), cssom::FontStyle::Normal);
        // The height comes from one fixed character, so the line does not change height with what
        // is typed and is defined for an empty value too.
        lineHeight_ = context_.MeasureText(std::wstring(1, L'\u3000')).height;
        std::vector<float>& boundaries = impl_.boundaries;
        // The leading 0 stays alone in placeholder mode, so caret index 0 still has a boundary to
        // read.
        boundaries.assign(1, 0.0f);
        if (placeholderMode_) {
            textWidth_ = context_.MeasureText(impl_.placeholder).width;
            return;
        }
        const bool password = impl_.type == HtmlInputElementType::Password;
        for (const wchar_t character : impl_.value) {
            // Every dot takes the same cell whatever the character, so the widths reveal nothing
            // but the length; at font size 20 a cell is 16 wide.
            const float cell =
                password ? state_.Style().fontSize * 0.8f : context_.MeasureText(std::wstring(1, character)).width;
            boundaries.push_back(boundaries.back() + cell);
        }
        textWidth_ = boundaries.back();
    }

    void PlaceText()
    {
        const float t = textWidth_;
        // Needs the boundaries just rebuilt: a value of n characters has n + 1 of them, so a caret
        // after the last character is a valid index.
        const float at = impl_.boundaries[static_cast<std::size_t>(field_.Caret())];
        const float previous = impl_.scroll;
        float x0 = left_;
        float scroll = 0;
        switch (static_cast<cssom::JustifyContent>(state_.Style().justifyContent)) {
        case cssom::JustifyContent::FlexStart:
            caretX_ = std::round(x0 + at);
            // Keeps the previous scroll unless the caret would leave the box or a gap would open
            // after the text. With left 0, width 100, text 150 and the caret at 150, a scroll of 0
            // becomes 50; moving the caret to 80 leaves 50, and moving it to 30 gives 30.
            scroll = std::min(std::min(caretX_ - left_, std::max(0.0f, x0 + t - right_)),
                              std::max(std::max(0.0f, caretX_ - right_), previous));
            break;
        case cssom::JustifyContent::FlexEnd: {
            // Text wider than the box starts left of it, so scrolling back to its beginning takes
            // a negative scroll: width 100 and text 150 give an offset of -50, and a caret at
            // index 0 gives a scroll of -50.
            x0 = left_ + std::round(width_ - t);
            const float pw = placeholderMode_ ? std::round(t) : 0.0f;
            caretX_ = std::round(pw + x0 + at);
            scroll = std::min(std::min(0.0f, caretX_ - left_),
                              std::max(std::max(caretX_ - (x0 + t), std::min(0.0f, x0 - left_)), previous));
            break;
        }
        default: {
            x0 = left_ + std::round((width_ - t) * 0.5f);
            // The caret of an empty field belongs where typed text would appear, not at the
            // placeholder's left edge: width 100 and placeholder 60 give an offset of 20 plus 30,
            // the middle of the box.
            const float pw = placeholderMode_ ? std::round(t * 0.5f) : 0.0f;
            caretX_ = std::round(pw + x0 + at);
            scroll = std::min(std::min(caretX_ - left_, std::max(0.0f, x0 + t - right_)),
                              std::max(std::max(caretX_ - right_, std::min(0.0f, x0 - left_)), previous));
            break;
        }
        }
        impl_.scroll = scroll;

        switch (static_cast<cssom::AlignItems>(state_.Style().alignItems)) {
        case cssom::AlignItems::FlexStart:
            textTop_ = top_;
            break;
        case cssom::AlignItems::FlexEnd:
            textTop_ = top_ + std::round(height_ - lineHeight_);
            break;
        default:
            textTop_ = top_ + std::round((height_ - lineHeight_) * 0.5f);
            break;
        }
        impl_.textBox = Rect(x0, textTop_, x0 + t, textTop_ + lineHeight_);
    }

    void PaintSelection()
    {
        int start = 0;
        int end = 0;
        field_.SelectedRange(start, end);
        if (start == end) {
            return;
        }
        const float origin = impl_.textBox.left - impl_.scroll;
        const float x1 = std::round(origin + impl_.boundaries[static_cast<std::size_t>(start)]);
        const float x2 = std::round(origin + impl_.boundaries[static_cast<std::size_t>(end)]);
        const float y1 = std::round(textTop_);
        const float y2 = std::round(textTop_ + lineHeight_);
        // A range that rounds to no width paints nothing; otherwise the highlight reaches one
        // pixel past both ends, so 10 to 30 is filled from 9 to 31.
        if (x1 != x2) {
            context_.SetFillStyle(Color(0.0f, 0.47843137f, 0.80392158f, 1.0f));
            context_.FillRect(x1 - 1, y1, x2 - x1 + 2, y2 - y1);
        }
    }

    void PaintText()
    {
        const float origin = impl_.textBox.left - impl_.scroll;
        context_.SetFillStyle(color_);
        if (impl_.type == HtmlInputElementType::Password && !placeholderMode_) {
            const std::vector<float>& b = impl_.boundaries;
            // There is one boundary more than there are cells, hence the i + 1 bound.
            for (std::size_t i = 0; i + 1 < b.size(); ++i) {
                // The radius is 0.4 of the cell, so a cell of 16 holds a dot 12.8 across with 1.6
                // free on either side.
                const float radius = (b[i + 1] - b[i]) * 0.4f;
                context_.FillEllipse(origin + (b[i] + b[i + 1]) * 0.5f, textTop_ + lineHeight_ * 0.5f, radius, radius);
            }
            return;
        }
        const std::wstring& text = placeholderMode_ ? impl_.placeholder : impl_.value;
        if (text.empty()) {
            return;
        }
        context_.SetTextBaseline(1);
        context_.SetTextAlign(3);
        context_.FillText(text, origin, textTop_, 0);
    }

    void PaintCaret()
    {
        // For a whole x, the half pixel centres the one-wide stroke on a single pixel column
        // instead of straddling two.
        const float x = caretX_ - impl_.scroll + 0.5f;
        context_.SetStrokeStyle(color_);
        context_.SetLineWidth(1.0f);
        context_.BeginPath();
        context_.MoveTo(x, std::round(textTop_));
        context_.LineTo(x, std::round(textTop_ + lineHeight_));
        context_.Stroke();
    }

    HtmlInputElement& field_;
    Impl& impl_;
    const NodeRenderState& state_;
    RenderingContext& context_;
    // The content box: inside borders, paddings and scrollbars.
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    float right_ = 0;
    float bottom_ = 0;
    bool placeholderMode_ = false;
    Color color_;
    float lineHeight_ = 0;
    float textWidth_ = 0;
    float textTop_ = 0;
    // Before scrolling.
    float caretX_ = 0;
};

void HtmlInputElement::Draw(ObjectLocalPtr<RenderingContext>& context)
{
    // Runs first, since the content is painted over the box; without a context the boundaries and
    // scroll of the last drawing stay as they were.
    Element::Draw(context);
    if (context) {
        Painter(*this, *context).Paint();
    }
}

}  // namespace norvane::tessel::dom
