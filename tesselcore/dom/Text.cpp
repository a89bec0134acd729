#include "tesselcore/dom/Text.h"

#include "tesselcore/render/RenderingContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace norvane::tessel::dom {

namespace {

// The baseline code that puts the top of a line at y, and the left text alignment.
constexpr int kTopBaseline = 1;
constexpr int kLeftAlignment = 3;

// Texts longer than this are laid out from the widths of their characters: shaping one whole takes
// about a hundred bytes a character, and its glyphs' positions pass what the drawing device holds.
constexpr std::size_t kLongText = 4096;
// The most characters a piece of a long text's line holds; a piece ends after a blank where one lies
// in its second half.
constexpr std::size_t kPieceLength = 256;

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

// One line being fitted: its length characters from start, and its running width and height.
struct LineFit {
    RenderingContext& context;
    const std::wstring& data;
    std::size_t start;
    std::size_t length;
    float width = 0;
    float height = 0;

    LineFit(RenderingContext& context, const std::wstring& data, std::size_t start, std::size_t count)
        : context(context), data(data), start(start), length(count)
    {
        // The whole text is measured as it is: most lines of a page hold all of theirs.
        const tessel::Size measured =
            start == 0 && count == data.size() ? context.MeasureText(data) : context.MeasureText(Characters());
        width = measured.width;
        height = measured.height;
    }

    std::wstring Characters() const { return data.substr(start, length); }
    wchar_t Last() const { return data[start + length - 1]; }

    float CharacterWidth(wchar_t c) { return context.MeasureText(std::wstring(1, c)).width; }

    // Adds the following characters while they fit.
    void Grow(float maxWidth)
    {
        while (start + length < data.size()) {
            const wchar_t c = data[start + length];
            const tessel::Size measured = context.MeasureText(std::wstring(1, c));
            if (width + measured.width > maxWidth) {
                return;
            }
            width += measured.width;
            height = std::max(height, measured.height);
            ++length;
        }
    }

    // Drops characters from the end until the line fits, keeping at least `minimum` of them.
    void Shrink(float maxWidth, std::size_t minimum)
    {
        while (length > minimum) {
            width -= CharacterWidth(Last());
            --length;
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

// The font family names of every window's texts, each once with the number of texts holding it, so that
// a text holds a pointer to the name instead of a copy: pages use few families. Never destroyed, since
// texts may outlive the program's static objects.
struct Families {
    std::mutex lock;
    std::unordered_map<std::wstring, std::size_t> names;
};

Families& SharedFamilies()
{
    static Families* const families = new Families;
    return *families;
}

// The sizes of a long text's characters, each measured once: in a table for the basic plane, where a
// negative width stands for one not measured yet, and in a map beyond it.
class CharacterSizes {
public:
    explicit CharacterSizes(RenderingContext& context) : context_(context), plane_(kPlane, tessel::Size(-1, 0)) {}

    const tessel::Size& Of(wchar_t c)
    {
        if (static_cast<std::uint32_t>(c) < kPlane) {
            tessel::Size& size = plane_[static_cast<std::size_t>(c)];
            if (size.width < 0) {
                size = context_.MeasureText(std::wstring(1, c));
            }
            return size;
        }
        const auto [found, added] = beyond_.try_emplace(c);
        if (added) {
            found->second = context_.MeasureText(std::wstring(1, c));
        }
        return found->second;
    }

    // Where a line from start that is no wider than maxWidth ends: after at least one character.
    std::size_t FitLine(const std::wstring& data, std::size_t start, float maxWidth)
    {
        std::size_t end = start;
        for (float width = 0; end < data.size(); ++end) {
            width += Of(data[end]).width;
            if (width > maxWidth && end > start) {
                break;
            }
        }
        return end;
    }

    // Appends the characters from start to end as the pieces of one line at top; the line's size.
    tessel::Size AppendLine(const std::wstring& data, std::size_t start, std::size_t end, float top,
                            std::vector<Text::Line>& lines)
    {
        const std::size_t first = lines.size();
        tessel::Size line;
        while (start < end) {
            std::size_t stop = std::min(end, start + kPieceLength);
            if (stop < end) {
                for (std::size_t at = stop; at > start + kPieceLength / 2; --at) {
                    if (data[at - 1] == L' ') {
                        stop = at;
                        break;
                    }
                }
            }
            float width = 0;
            for (std::size_t at = start; at < stop; ++at) {
                const tessel::Size& size = Of(data[at]);
                width += size.width;
                line.height = std::max(line.height, size.height);
            }
            lines.push_back(Text::Line{Rect(line.width, top, line.width + width, top), start, stop - start});
            line.width += width;
            start = stop;
        }
        for (std::size_t index = first; index < lines.size(); ++index) {
            lines[index].box.bottom = top + line.height;
        }
        return line;
    }

private:
    static constexpr std::uint32_t kPlane = 0x10000;

    RenderingContext& context_;
    std::vector<tessel::Size> plane_;
    std::unordered_map<wchar_t, tessel::Size> beyond_;
};

// A long text: one line, or lines no wider than maxWidth when it is given, or one line cut to end in
// "..." within maxWidth when ellipsis asks for it; cut tells whether it was.
tessel::Size LongTextLines(RenderingContext& context, const std::wstring& data, float maxWidth, bool singleLine,
                           bool ellipsis, std::vector<Text::Line>& lines, bool& cut)
{
    CharacterSizes sizes(context);
    if (maxWidth == 0 || (singleLine && !ellipsis)) {
        return sizes.AppendLine(data, 0, data.size(), 0, lines);
    }
    if (singleLine) {
        if (sizes.FitLine(data, 0, maxWidth) == data.size()) {
            return sizes.AppendLine(data, 0, data.size(), 0, lines);
        }
        const tessel::Size dots = context.MeasureText(std::wstring(L"..."));
        std::size_t end = 0;
        for (float width = 0; end < data.size() && width + sizes.Of(data[end]).width <= maxWidth - dots.width; ++end) {
            width += sizes.Of(data[end]).width;
        }
        tessel::Size line = sizes.AppendLine(data, 0, end, 0, lines);
        if (lines.empty()) {
            lines.push_back(Text::Line{Rect(0, 0, 0, dots.height), 0, 0});
        }
        lines.back().ellipsis = true;
        lines.back().box.right += dots.width;
        line.width += dots.width;
        line.height = std::max(line.height, dots.height);
        cut = true;
        return line;
    }
    tessel::Size size;
    for (std::size_t start = 0; start < data.size();) {
        const std::size_t end = sizes.FitLine(data, start, maxWidth);
        const tessel::Size line = sizes.AppendLine(data, start, end, size.height, lines);
        size.width = std::max(size.width, line.width);
        size.height += line.height;
        start = end;
    }
    return size;
}

// The layouts below leave the one line of the whole text, boxed by the size they return, to be made
// when asked for, and set whole instead.

tessel::Size WholeLine(RenderingContext& context, const std::wstring& data, bool& whole)
{
    whole = true;
    return context.MeasureText(data);
}

// One line that ends in "..." when the text does not fit; cut tells whether it did not.
tessel::Size EllipsisLine(RenderingContext& context, const std::wstring& data, float maxWidth, std::size_t estimate,
                          std::vector<Text::Line>& lines, bool& cut, bool& whole)
{
    LineFit line(context, data, 0, estimate);
    line.Fit(maxWidth, 0);
    if (line.length == data.size() && line.width <= maxWidth) {
        whole = true;
        return tessel::Size(line.width, line.height);
    }
    const tessel::Size dots = context.MeasureText(std::wstring(L"..."));
    const float room = maxWidth - dots.width;
    if (line.length > 0) {
        do {
            line.width -= line.CharacterWidth(line.Last());
            --line.length;
        } while (line.length > 0 && line.width > room);
    }
    const float width = dots.width + (line.length == 0 ? 0 : line.width);
    lines.push_back(Text::Line{Rect(0, 0, width, line.height), 0, line.length, true});
    cut = true;
    return tessel::Size(width, line.height);
}

// Lines no wider than maxWidth, broken between any two characters; each holds at least one.
tessel::Size WrappedLines(RenderingContext& context, const std::wstring& data, float maxWidth, std::size_t estimate,
                          std::vector<Text::Line>& lines, bool& whole)
{
    tessel::Size size;
    for (std::size_t start = 0; start < data.size();) {
        LineFit line(context, data, start, std::min(estimate, data.size() - start));
        line.Fit(maxWidth, 1);
        if (start == 0 && line.length == data.size()) {
            whole = true;
            return tessel::Size(line.width, line.height);
        }
        lines.push_back(Text::Line{Rect(0, size.height, line.width, size.height + line.height), start, line.length});
        size.width = std::max(size.width, line.width);
        size.height += line.height;
        start += line.length;
    }
    return size;
}

}  // namespace

Text::Text() = default;

Text::Text(std::wstring data)
{
    fields_.data = std::move(data);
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
    // Glyphs may reach a little past their boxes.
    const float slack = std::max(state.Style().fontSize, 1.0f);
    Rect visible = context->GetVisibleBounds();
    visible.Offset(-state.absoluteX, -state.absoluteY);
    const std::vector<Line>& lines = GetLines();
    auto line = std::partition_point(lines.begin(), lines.end(),
                                     [&](const Line& each) { return each.box.bottom + slack < visible.top; });
    for (; line != lines.end() && line->box.top - slack <= visible.bottom; ++line) {
        if (line->box.right + slack >= visible.left && line->box.left - slack <= visible.right) {
            context->FillText(GetLineText(*line), state.absoluteX + line->box.left, state.absoluteY + line->box.top, 0);
        }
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
    clone->fields_ = fields_;
    return clone;
}

std::wstring Text::GetData() const
{
    return fields_.data;
}

void Text::SetData(std::wstring data)
{
    if (data == fields_.data) {
        return;
    }
    // The lines of the last layout hold the old text until the next layout.
    MakePendingLine();
    if (!fields_.changed) {
        fields_.laidOut = std::move(fields_.data);
    }
    fields_.data = std::move(data);
    fields_.changed = true;
    InvalidateStyle();
}

tessel::Size Text::Layout(ObjectLocalPtr<RenderingContext>& context, const std::wstring& family, float size,
                          float maxWidth, bool singleLine, bool& ellipsis)
{
    Fields& text = fields_;
    const bool sameFamily = text.family.Is(family);
    if (!text.changed && size == text.size && sameFamily && maxWidth == text.maxWidth &&
        singleLine == text.singleLine && ellipsis == text.ellipsisRequested) {
        ellipsis = text.truncated;
        return text.layoutSize;
    }
    text.changed = false;
    std::wstring().swap(text.laidOut);
    if (!sameFamily) {
        text.family.Set(family);
    }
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
    text.wholeLinePending = false;

    tessel::Size result;
    const std::size_t estimate = EstimateCharacters(maxWidth, size, text.data.size());
    if (text.data.empty()) {
        // Nothing to measure: no line and a size of 0 by 0.
    } else if (text.data.size() > kLongText) {
        result = LongTextLines(drawing, text.data, maxWidth, singleLine, wantsEllipsis, text.lines, ellipsis);
    } else if (!singleLine && maxWidth != 0) {
        result = WrappedLines(drawing, text.data, maxWidth, estimate, text.lines, text.wholeLinePending);
    } else if (!wantsEllipsis || maxWidth == 0) {
        result = WholeLine(drawing, text.data, text.wholeLinePending);
    } else {
        result = EllipsisLine(drawing, text.data, maxWidth, estimate, text.lines, ellipsis, text.wholeLinePending);
    }
    text.truncated = ellipsis;
    text.layoutSize = result;
    return result;
}

void Text::MakePendingLine() const
{
    if (fields_.wholeLinePending) {
        fields_.wholeLinePending = false;
        fields_.lines.push_back(Line{Rect(0, 0, fields_.layoutSize.width, fields_.layoutSize.height), 0,
                                     LaidOutText().size()});
    }
}

const std::vector<Text::Line>& Text::GetLines() const
{
    MakePendingLine();
    return fields_.lines;
}

std::size_t Text::GetSharedFamilyCount()
{
    Families& families = SharedFamilies();
    const std::lock_guard<std::mutex> held(families.lock);
    return families.names.size();
}

Text::SharedFamily::SharedFamily(const SharedFamily& other) : entry_(other.entry_)
{
    if (entry_ != nullptr) {
        const std::lock_guard<std::mutex> held(SharedFamilies().lock);
        ++entry_->second;
    }
}

Text::SharedFamily& Text::SharedFamily::operator=(const SharedFamily& other)
{
    SharedFamily copy(other);
    std::swap(entry_, copy.entry_);
    return *this;
}

Text::SharedFamily::~SharedFamily()
{
    if (entry_ == nullptr) {
        return;
    }
    Families& families = SharedFamilies();
    const std::lock_guard<std::mutex> held(families.lock);
    if (--entry_->second == 0) {
        families.names.erase(families.names.find(entry_->first));
    }
}

bool Text::SharedFamily::Is(const std::wstring& family) const
{
    return entry_ != nullptr ? entry_->first == family : family.empty();
}

void Text::SharedFamily::Set(const std::wstring& family)
{
    SharedFamily named;
    if (!family.empty()) {
        Families& families = SharedFamilies();
        const std::lock_guard<std::mutex> held(families.lock);
        named.entry_ = &*families.names.try_emplace(family, 0).first;
        ++named.entry_->second;
    }
    std::swap(entry_, named.entry_);
}

std::wstring Text::GetLineText(const Line& line) const
{
    std::wstring text = LaidOutText().substr(line.start, line.length);
    if (line.ellipsis) {
        text += L"...";
    }
    return text;
}

tessel::Size Text::GetSize() const
{
    return fields_.layoutSize;
}

}  // namespace norvane::tessel::dom
