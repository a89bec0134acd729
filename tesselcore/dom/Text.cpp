#include "tesselcore/dom/Text.h"

#include "tesselcore/render/RenderingContext.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::dom {

namespace {

// The baseline code that puts the top of a line at y, and the left text alignment.
constexpr int kTopBaseline = 1;
constexpr int kLeftAlignment = 3;

// A guess of how many characters fit on a line, at least 1 and at most the length of the text.
std::size_t EstimateCharacters(float maxWidth, float fontSize, std::size_t length)
{
    if (!(fontSize > 0)) {
        return 1;
    }
    const double guess = std::floor(static_cast<double>(maxWidth) / fontSize);
    if (!(guess >= 1)) {
        return 1;
    }
    return guess >= static_cast<double>(length) ? length : static_cast<std::size_t>(guess);
}

// One line being fitted: its characters from start, and its running width and height.
struct LineFit {
    RenderingContext& context;
    const std::wstring& data;
    std::size_t start;
    std::wstring text;
    float width = 0;
    float height = 0;

    LineFit(RenderingContext& context, const std::wstring& data, std::size_t start, std::size_t count)
        : context(context), data(data), start(start), text(data.substr(start, count))
    {
        const tessel::Size measured = context.MeasureText(text);
        width = measured.width;
        height = measured.height;
    }

    float CharacterWidth(wchar_t c) { return context.MeasureText(std::wstring(1, c)).width; }

    // Adds the following characters while they fit.
    void Grow(float maxWidth)
    {
        while (start + text.size() < data.size()) {
            const wchar_t c = data[start + text.size()];
            const tessel::Size measured = context.MeasureText(std::wstring(1, c));
            if (width + measured.width > maxWidth) {
                return;
            }
            width += measured.width;
            height = std::max(height, measured.height);
            text.push_back(c);
        }
    }

    // Drops characters from the end until the line fits, keeping at least `minimum` of them.
    void Shrink(float maxWidth, std::size_t minimum)
    {
        while (text.size() > minimum) {
            width -= CharacterWidth(text.back());
            text.pop_back();
            if (width <= maxWidth) {
                return;
            }
        }
    }

    // Grows into the room left or shrinks out of the overflow.
    void Fit(float maxWidth, std::size_t minimum)
    {
        if (maxWidth > width) {
            Grow(maxWidth);
        } else if (width > maxWidth) {
            Shrink(maxWidth, minimum);
        }
    }
};

tessel::Size WholeLine(RenderingContext& context, const std::wstring& data, std::vector<Text::Line>& lines)
{
    const tessel::Size measured = context.MeasureText(data);
    lines.push_back(Text::Line{Rect(0, 0, measured.width, measured.height), data});
    return measured;
}

// One line that ends in "..." when the text does not fit; cut tells whether it did not.
tessel::Size EllipsisLine(RenderingContext& context, const std::wstring& data, float maxWidth, std::size_t estimate,
                          std::vector<Text::Line>& lines, bool& cut)
{
    LineFit line(context, data, 0, estimate);
    line.Fit(maxWidth, 0);
    if (line.text.size() == data.size() && line.width <= maxWidth) {
        lines.push_back(Text::Line{Rect(0, 0, line.width, line.height), line.text});
        return tessel::Size(line.width, line.height);
    }
    const tessel::Size dots = context.MeasureText(std::wstring(L"..."));
    const float room = maxWidth - dots.width;
    if (!line.text.empty()) {
        do {
            line.width -= line.CharacterWidth(line.text.back());
            line.text.pop_back();
        } while (!line.text.empty() && line.width > room);
    }
    const float width = dots.width + (line.text.empty() ? 0 : line.width);
    lines.push_back(Text::Line{Rect(0, 0, width, line.height), line.text + L"..."});
    cut = true;
    return tessel::Size(width, line.height);
}

// Lines no wider than maxWidth, broken between any two characters; each holds at least one.
tessel::Size WrappedLines(RenderingContext& context, const std::wstring& data, float maxWidth, std::size_t estimate,
                          std::vector<Text::Line>& lines)
{
    tessel::Size size;
    for (std::size_t start = 0; start < data.size();) {
        LineFit line(context, data, start, std::min(estimate, data.size() - start));
        line.Fit(maxWidth, 1);
        lines.push_back(Text::Line{Rect(0, size.height, line.width, size.height + line.height), line.text});
        size.width = std::max(size.width, line.width);
        size.height += line.height;
        start += line.text.size();
    }
    return size;
}

}  // namespace

struct Text::Impl {
    std::wstring data;
    bool changed = false;
    std::wstring family;
    float size = 0;
    float maxWidth = 0;
    bool singleLine = false;
    bool ellipsisRequested = false;
    bool truncated = false;
    tessel::Size layoutSize;
    std::vector<Line> lines;
};

Text::Text()
    : impl_(new Impl)
{
}

Text::Text(std::wstring data)
    : impl_(new Impl)
{
    impl_->data = std::move(data);
}

Text::~Text() = default;

void Text::Draw(ObjectLocalPtr<RenderingContext>& context)
{
    const NodeRenderState& state = GetRenderState();
    context->SetFillStyle(state.Style().textColor);
    context->SetTextBaseline(kTopBaseline);
    context->SetTextAlign(kLeftAlignment);
    context->SetFont(state.Style().fontFamily, state.Style().fontSize,
                     static_cast<cssom::FontWeight>(state.Style().fontWeight), cssom::FontStyle::Normal);
    for (const Line& line : impl_->lines) {
        context->FillText(line.text, state.absoluteX, state.absoluteY + line.box.top, 0);
    }
}

std::wstring Text::GetNodeName() const
{
    return L"#text";
}

NodeType Text::GetNodeType() const
{
    return NodeType::Text;
}

ObjectLocalPtr<Node> Text::CloneNode(bool, bool, bool) const
{
    ObjectLocalPtr<Text> clone(new Text);
    *clone->impl_ = *impl_;
    return clone;
}

std::wstring Text::GetData() const
{
    return impl_->data;
}

void Text::SetData(std::wstring data)
{
    if (data == impl_->data) {
        return;
    }
    impl_->data = std::move(data);
    impl_->changed = true;
    InvalidateStyle();
}

tessel::Size Text::Layout(ObjectLocalPtr<RenderingContext>& context, const std::wstring& family, float size,
                          float maxWidth, bool singleLine, bool& ellipsis)
{
    Impl& text = *impl_;
    if (!text.changed && size == text.size && family == text.family && maxWidth == text.maxWidth &&
        singleLine == text.singleLine && ellipsis == text.ellipsisRequested) {
        ellipsis = text.truncated;
        return text.layoutSize;
    }
    text.changed = false;
    text.family = family;
    text.size = size;
    text.maxWidth = maxWidth;
    text.singleLine = singleLine;
    text.ellipsisRequested = ellipsis;
    const bool wantsEllipsis = ellipsis;
    ellipsis = false;

    RenderingContext& drawing = *context;
    drawing.SetTextBaseline(kTopBaseline);
    drawing.SetTextAlign(kLeftAlignment);
    drawing.SetFont(family, size, cssom::FontWeight::Normal, cssom::FontStyle::Normal);
    text.lines.clear();

    tessel::Size result;
    const std::size_t estimate = EstimateCharacters(maxWidth, size, text.data.size());
    if (text.data.empty()) {
        // Nothing to measure: no line and a size of 0 by 0.
    } else if (!singleLine && maxWidth != 0) {
        result = WrappedLines(drawing, text.data, maxWidth, estimate, text.lines);
    } else if (!wantsEllipsis || maxWidth == 0) {
        result = WholeLine(drawing, text.data, text.lines);
    } else {
        result = EllipsisLine(drawing, text.data, maxWidth, estimate, text.lines, ellipsis);
    }
    text.truncated = ellipsis;
    text.layoutSize = result;
    return result;
}

const std::vector<Text::Line>& Text::GetLines() const
{
    return impl_->lines;
}

tessel::Size Text::GetSize() const
{
    return impl_->layoutSize;
}

}  // namespace norvane::tessel::dom
