/*
 * Paints nothing and turns drawing calls into text lines in call order, such as "FillRect(0, 0,
 * 10, 20)". The context's methods go through Record, which keeps a line only while recording is on
 * and no quiet section is open. Gradients and images carry generated names by which later lines
 * refer to them, and gradients share the context's list, so their colour stops fall among its
 * lines. Text is measured from a width table and a stack of font sizes, which SetFont, Save and
 * Restore maintain whether or not lines are kept.
 */
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include "tesselcore/runtime/Utility.h"

#include <cstdio>

namespace norvane::tessel::test {

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 10.0 becomes "10", 0.1f becomes
// "0.1", and 1234567 becomes "1.23457e+06". Values that differ only beyond the sixth digit read
// alike.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A null text and an empty one both give a pair of quotes. Quotes inside the text are not escaped.
std::string Quoted(const wchar_t* text)
{
    std::string quoted(1, '"');
    quoted += Utility::ConvertString(std::wstring(text != nullptr ? text : L""));
    quoted += '"';
    return quoted;
}

// Channels are written as the Color stores them, without scaling.
std::string ColorText(const Color& color)
{
    return "rgba(" + Number(color.r) + ", " + Number(color.g) + ", " + Number(color.b) + ", " + Number(color.a) + ")";
}

// No arguments give "Fill()"; two give "MoveTo(1, 2)".
std::string Join(const std::string& name, const std::vector<std::string>& arguments)
{
    std::string line = name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        line += (i == 0 ? "" : ", ") + arguments[i];
    }
    return line + ")";
}

// What every recorded object shares: its name in the call lines.
class Named {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    // The virtual destructor makes the class polymorphic, as the dynamic_cast in NameOf needs.
    virtual ~Named() = default;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// Named is not related to Object, so the cast goes sideways through the object's real type. A null
// pointer, or an object that is not one of the recording types, gives "null".
std::string NameOf(const Object* object)
{
    const auto* named = dynamic_cast<const Named*>(object);
    return named != nullptr ? named->Name() : std::string("null");
}

// A gradient that records its colour stops into the context's calls.
template <typename Gradient>
class RecordingGradient : public Gradient, public Named {
public:
    // Sharing ownership of the list lets a gradient outlive the context that created it.
    RecordingGradient(std::string name, std::shared_ptr<std::vector<std::string>> calls)
        : Named(std::move(name)), calls_(std::move(calls))
    {
    }

    void AddColorStop(float offset, const Color& color) override
    {
        // The gradient's name comes first, so that stops of several gradients can be told apart.
        calls_->push_back(Join("AddColorStop", {Name(), Number(offset), ColorText(color)}));
    }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
};

// A picture of the size the test gave its path.
class RecordingImage : public Image, public Named {
public:
    // The size is fixed here; a later SetImageSize does not reach an existing image.
    RecordingImage(std::string name, int width, int height) : Named(std::move(name)), width_(width), height_(height) {}

    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

}  // namespace

RecordingRenderingContext::RecordingRenderingContext() = default;

RecordingRenderingContext::~RecordingRenderingContext() = default;

std::vector<std::string> RecordingRenderingContext::CallsNamed(const std::vector<std::string>& names) const
{
    std::vector<std::string> found;
    for (const std::string& call : *calls_) {
        // The whole name before the bracket is compared, so "Rect" does not pick up
        // "FillRect(...)".
        const std::string name = call.substr(0, call.find('('));
        for (const std::string& wanted : names) {
            if (name == wanted) {
                found.push_back(call);
                // Stops at the first match, so a name listed twice does not return the call twice.
                break;
            }
        }
    }
    return found;
}

// The arguments come as a callable so that they are formatted only when the line is kept. The
// template is defined in this source file, so only code here can instantiate it.
template <typename MakeArguments>
void RecordingRenderingContext::Record(const std::string& name, MakeArguments makeArguments)
{
    if (quiet_ == 0 && recording_) {
        calls_->push_back(Join(name, makeArguments()));
    }
}

void RecordingRenderingContext::SetImageSize(const std::wstring& path, int width, int height)
{
    // Must come before the first LoadImage of the path, because LoadImage keeps the image it
    // makes. Setting a path again replaces the size.
    imageSizes_[path] = {width, height};
}


std::string RecordingRenderingContext::NextName(const char* kind)
{
    // One counter serves all kinds: if it stands at 4, a linear gradient becomes "linear#4" and
    // the image after it "image#5". A number therefore identifies one object across kinds.
    return kind + std::string("#") + std::to_string(nextName_++);
}

void RecordingRenderingContext::SetFillStyle(ObjectLocalPtr<RadialGradient> gradient)
{
    // The three overloads record under one name; the argument tells them apart, a gradient's name
    // here or "rgba(...)" for a plain colour.
    Record("SetFillStyle", [&] { return Arguments{NameOf(gradient.Get())}; });
}

void RecordingRenderingContext::SetFillStyle(ObjectLocalPtr<LinearGradient> gradient)
{
    Record("SetFillStyle", [&] { return Arguments{NameOf(gradient.Get())}; });
}

void RecordingRenderingContext::SetFillStyle(const Color& color)
{
    Record("SetFillStyle", [&] { return Arguments{ColorText(color)}; });
}

void RecordingRenderingContext::SetStrokeStyle(const Color& color)
{
    Record("SetStrokeStyle", [&] { return Arguments{ColorText(color)}; });
}

// The line ends with the result, as in "CreateLinearGradient(0, 0, 0, 10) -> linear#4", which ties
// later SetFillStyle and AddColorStop lines to this call.
ObjectLocalPtr<LinearGradient> RecordingRenderingContext::CreateLinearGradient(float x0, float y0, float x1, float y1)
{
    auto* gradient = new RecordingGradient<LinearGradient>(NextName("linear"), calls_);
    Record("CreateLinearGradient", [&] { return Arguments{Number(x0), Number(y0), Number(x1), Number(y1)}; });
    calls_->back() += " -> " + gradient->Name();
    return ObjectLocalPtr<LinearGradient>(gradient);
}

ObjectLocalPtr<RadialGradient> RecordingRenderingContext::CreateRadialGradient(float x0, float y0, float rx0, float ry0,
                                                                               float x1, float y1, float rx1, float ry1)
{
    auto* gradient = new RecordingGradient<RadialGradient>(NextName("radial"), calls_);
    Record("CreateRadialGradient", [&] {
        return Arguments{Number(x0), Number(y0), Number(rx0), Number(ry0), Number(x1), Number(y1), Number(rx1),
                         Number(ry1)};
    });
    calls_->back() += " -> " + gradient->Name();
    return ObjectLocalPtr<RadialGradient>(gradient);
}

void RecordingRenderingContext::SetLineCap(int cap)
{
    // Cap, join, alignment and baseline are recorded as the bare integers passed in.
    Record("SetLineCap", [&] { return Arguments{std::to_string(cap)}; });
}

void RecordingRenderingContext::SetLineJoin(int join)
{
    Record("SetLineJoin", [&] { return Arguments{std::to_string(join)}; });
}

void RecordingRenderingContext::SetLineWidth(float width)
{
    Record("SetLineWidth", [&] { return Arguments{Number(width)}; });
}

void RecordingRenderingContext::SetMiterLimit(float limit)
{
    Record("SetMiterLimit", [&] { return Arguments{Number(limit)}; });
}

void RecordingRenderingContext::SetLineDash(const std::vector<float>& pattern)
{
    // The pattern becomes a single bracketed argument: 4 and 2 give "SetLineDash([4, 2])", and an
    // empty pattern gives "SetLineDash([])".
    std::string list = "[";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        list += (i == 0 ? "" : ", ") + Number(pattern[i]);
    }
    Record("SetLineDash", [&] { return Arguments{list + "]"}; });
}

void RecordingRenderingContext::SetLineDashOffset(float offset)
{
    Record("SetLineDashOffset", [&] { return Arguments{Number(offset)}; });
}

void RecordingRenderingContext::Rect(float x, float y, float width, float height)
{
    Record("Rect", [&] { return Arguments{Number(x), Number(y), Number(width), Number(height)}; });
}

void RecordingRenderingContext::FillRect(float x, float y, float width, float height)
{
    Record("FillRect", [&] { return Arguments{Number(x), Number(y), Number(width), Number(height)}; });
}

void RecordingRenderingContext::StrokeRect(float x, float y, float width, float height)
{
    Record("StrokeRect", [&] { return Arguments{Number(x), Number(y), Number(width), Number(height)}; });
}

void RecordingRenderingContext::ClearRect(float x, float y, float width, float height)
{
    Record("ClearRect", [&] { return Arguments{Number(x), Number(y), Number(width), Number(height)}; });
}

void RecordingRenderingContext::Fill()
{
    // An empty argument list still leaves the brackets, which CallsNamed uses to find the end of
    // the name.
    Record("Fill", [] { return Arguments{}; });
}

void RecordingRenderingContext::Stroke()
{
    Record("Stroke", [] { return Arguments{}; });
}

void RecordingRenderingContext::BeginPath()
{
    Record("BeginPath", [] { return Arguments{}; });
}

void RecordingRenderingContext::MoveTo(float x, float y)
{
    Record("MoveTo", [&] { return Arguments{Number(x), Number(y)}; });
}

void RecordingRenderingContext::ClosePath()
{
    Record("ClosePath", [] { return Arguments{}; });
}

void RecordingRenderingContext::LineTo(float x, float y)
{
    Record("LineTo", [&] { return Arguments{Number(x), Number(y)}; });
}

void RecordingRenderingContext::Clip()
{
    Record("Clip", [] { return Arguments{}; });
}

void RecordingRenderingContext::Arc(float x, float y, float radius, float startAngle, float endAngle, bool anticlockwise)
{
    // Angles are written as passed, neither normalised nor converted, and the direction as a word.
    Record("Arc", [&] {
        return Arguments{Number(x), Number(y), Number(radius), Number(startAngle), Number(endAngle), anticlockwise ?
                         "true" : "false"};
    });
}

void RecordingRenderingContext::ArcTo(float x1, float y1, float x2, float y2, float radius)
{
    Record("ArcTo", [&] { return Arguments{Number(x1), Number(y1), Number(x2), Number(y2), Number(radius)}; });
}

void RecordingRenderingContext::Scale(float x, float y)
{
    // This class applies no matrix to what it records: after Scale(2, 2), a FillRect line still
    // shows the coordinates the caller gave, and MeasureText does not change.
    Record("Scale", [&] { return Arguments{Number(x), Number(y)}; });
}

void RecordingRenderingContext::Rotate(float angle)
{
    Record("Rotate", [&] { return Arguments{Number(angle)}; });
}

void RecordingRenderingContext::Translate(float x, float y)
{
    Record("Translate", [&] { return Arguments{Number(x), Number(y)}; });
}

void RecordingRenderingContext::Transform(float a, float b, float c, float d, float e, float f)
{
    Record("Transform", [&] { return Arguments{Number(a), Number(b), Number(c), Number(d), Number(e), Number(f)}; });
}

void RecordingRenderingContext::SetTransform(float a, float b, float c, float d, float e, float f)
{
    Record("SetTransform", [&] { return Arguments{Number(a), Number(b), Number(c), Number(d), Number(e), Number(f)}; });
}

void RecordingRenderingContext::SetFont(const wchar_t* family, float size, cssom::FontWeight weight,
                                        cssom::FontStyle style)
{
    // Only the top entry changes, so Restore can bring back the size from before Save. The size is
    // held at 1 or more for measuring, while the line keeps the value passed: 0.5 is recorded as
    // 0.5 but measured as 1.
    fonts_.back() = size < 1 ? 1 : size;
    Record("SetFont", [&] {
        return Arguments{Quoted(family), Number(size), std::to_string(static_cast<int>(weight)),
                         std::to_string(static_cast<int>(style))};
    });
}

void RecordingRenderingContext::SetTextAlign(int align)
{
    Record("SetTextAlign", [&] { return Arguments{std::to_string(align)}; });
}

void RecordingRenderingContext::SetTextBaseline(int baseline)
{
    Record("SetTextBaseline", [&] { return Arguments{std::to_string(baseline)}; });
}

void RecordingRenderingContext::FillText(const wchar_t* text, float x, float y, float maxWidth)
{
    // maxWidth is recorded but nothing is fitted to it.
    Record("FillText", [&] { return Arguments{Quoted(text), Number(x), Number(y), Number(maxWidth)}; });
}

void RecordingRenderingContext::StrokeText(const wchar_t* text, float x, float y, float maxWidth)
{
    Record("StrokeText", [&] { return Arguments{Quoted(text), Number(x), Number(y), Number(maxWidth)}; });
}

tessel::Size RecordingRenderingContext::MeasureText(const wchar_t* text)
{
    // Measuring is itself recorded, so layout work shows up among the drawing lines.
    Record("MeasureText", [&] { return Arguments{Quoted(text)}; });
    float width = 0;
    // Adds one width per wchar_t, with defaultWidth_ for characters not in the table. If 'i' is 3
    // and the default 8, "iW" measures 11. A null text measures 0 wide.
    for (const wchar_t* c = text; c != nullptr && *c != 0; ++c) {
        const auto found = widths_.find(*c);
        width += found != widths_.end() ? found->second : defaultWidth_;
    }
    // The height is the current font size, but the width does not depend on it: the same "iW" is
    // 11 wide at size 12 and at size 24.
    return tessel::Size(width, fonts_.back());
}

void RecordingRenderingContext::DrawImage(ObjectLocalPtr<Image>& image, float sx, float sy, float sw, float sh,
                                          float dx, float dy, float dw, float dh)
{
    Record("DrawImage", [&] {
        // The source rectangle comes first, then the destination.
        return Arguments{NameOf(image.Get()), Number(sx), Number(sy), Number(sw), Number(sh), Number(dx), Number(dy),
                         Number(dw), Number(dh)};
    });
}

ObjectLocalPtr<ImageData> RecordingRenderingContext::CreateImageData(int width, int height)
{
    Record("CreateImageData", [&] {
        // Converted to float only to share Number's formatting.
        return Arguments{Number(static_cast<float>(width)), Number(static_cast<float>(height))};
    });
    // No pixels exist to hand out, so callers must cope with a null result.
    return nullptr;
}

void RecordingRenderingContext::Save()
{
    Record("Save", [] { return Arguments{}; });
    // Duplicates the top entry so that SetFont changes only the copy. From [16], Save gives [16,
    // 16], SetFont at 24 gives [16, 24], and Restore returns to [16].
    fonts_.push_back(fonts_.back());
}

void RecordingRenderingContext::Restore()
{
    Record("Restore", [] { return Arguments{}; });
    // The Restore line is recorded either way; the font stack shrinks only when MayRestore agrees,
    // since SetFont, Save and MeasureText all need an entry at the top.
    if (MayRestore()) {
        fonts_.pop_back();
    }
}

void RecordingRenderingContext::RoundRect(float x, float y, float width, float height, float radius)
{
    Record("RoundRect", [&] { return Arguments{Number(x), Number(y), Number(width), Number(height), Number(radius)}; });
}

void RecordingRenderingContext::FillRoundRect(float x, float y, float width, float height, float radius)
{
    // Kept as one line under its own name, not broken into path calls followed by Fill.
    Record("FillRoundRect", [&] {
        return Arguments{Number(x), Number(y), Number(width), Number(height), Number(radius)};
    });
}

void RecordingRenderingContext::StrokeRoundRect(float x, float y, float width, float height, float radius)
{
    Record("StrokeRoundRect", [&] {
        return Arguments{Number(x), Number(y), Number(width), Number(height), Number(radius)};
    });
}

void RecordingRenderingContext::Ellipse(float cx, float cy, float rx, float ry)
{
    Record("Ellipse", [&] { return Arguments{Number(cx), Number(cy), Number(rx), Number(ry)}; });
}

void RecordingRenderingContext::FillEllipse(float cx, float cy, float rx, float ry)
{
    Record("FillEllipse", [&] { return Arguments{Number(cx), Number(cy), Number(rx), Number(ry)}; });
}

void RecordingRenderingContext::StrokeEllipse(float cx, float cy, float rx, float ry)
{
    Record("StrokeEllipse", [&] { return Arguments{Number(cx), Number(cy), Number(rx), Number(ry)}; });
}

void RecordingRenderingContext::DrawShadow(float x, float y, float width, float height, float blur, const Color& color)
{
    // The colour comes last, as a single "rgba(...)" argument after the box and the blur.
    Record("DrawShadow", [&] {
        return Arguments{Number(x), Number(y), Number(width), Number(height), Number(blur), ColorText(color)};
    });
}

ObjectLocalPtr<Image> RecordingRenderingContext::LoadImage(std::wstring path)
{
    // Indexing adds an empty slot for a new path, which is filled below through the reference.
    // Later loads of the path return the same image under the same name.
    ObjectLocalPtr<Image>& image = images_[path];
    if (!image) {
        const auto size = imageSizes_.find(path);
        // A path without a set size gives an image of 0 by 0.
        const std::pair<int, int> pixels = size != imageSizes_.end() ? size->second : std::pair<int, int>(0, 0);
        image.Reset(new RecordingImage(NextName("image"), pixels.first, pixels.second));
    }
    // Recorded on every load, including one answered from images_, so repeated requests can be
    // counted.
    Record("LoadImage", [&] { return Arguments{Quoted(path.c_str())}; });
    calls_->back() += " -> " + NameOf(image.Get());
    return image;
}

void RecordingRenderingContext::SaveBase()
{
    // Recorded before quiet_ rises, or its own line would be dropped.
    Record("SaveBase", [] { return Arguments{}; });
    // While the base implementation runs, calls it makes back into this object leave no lines, but
    // their other effects, such as changes to the font stack, still happen. A counter rather than
    // a flag lets quiet sections nest.
    ++quiet_;
    RenderingContextImpl::SaveBase();
    --quiet_;
}

void RecordingRenderingContext::RestoreBase()
{
    Record("RestoreBase", [] { return Arguments{}; });
    // Quiet for the same reason as in SaveBase, so the pair shows as two lines whatever the base
    // does inside.
    ++quiet_;
    RenderingContextImpl::RestoreBase();
    --quiet_;
}

}  // namespace norvane::tessel::test
