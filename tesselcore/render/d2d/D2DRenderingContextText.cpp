/*
 * Handles the context's text, fonts and pictures. Font and alignment setters only record values in
 * the current state; the text format is made when text is first measured or drawn, and FillText
 * and MeasureText share one layout path, so measured and drawn text agree. Registering a font
 * stores a copy of its file, drops the layouts and formats that could name another font, and
 * rebuilds the font collection. Pictures are decoded on loading and kept by path, including those
 * that could not be read.
 */
#include "tesselcore/render/d2d/D2DImage.h"
#include "tesselcore/render/d2d/D2DRenderingContext.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/detail/Singletons.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

namespace norvane::tessel {

namespace {

// The source line by which the log knows the message of a picture that cannot be read.
constexpr int kLoadImageLogLine = 1326;

// Codes 3 to 11 stand for 100 to 900 in steps of 100: code 6 gives (6 - 2) * 100 = 400. Codes 1
// and 2 are shorthands for 700 and 300, and the rest, 0 included, give 400.
int DeviceWeight(cssom::FontWeight weight)
{
    switch (static_cast<int>(weight)) {
    case 1:
        return 700;
    case 2:
        return 300;
    case 3:
        return 100;
    case 4:
        return 200;
    case 5:
        return 300;
    case 6:
        return 400;
    case 7:
        return 500;
    case 8:
        return 600;
    case 9:
        return 700;
    case 10:
        return 800;
    case 11:
        return 900;
    default:
        return 400;
    }
}

graphics::FontStyle DeviceStyle(cssom::FontStyle style)
{
    switch (style) {
    case cssom::FontStyle::Italic:
        return graphics::FontStyle::italic;
    case cssom::FontStyle::Oblique:
        return graphics::FontStyle::oblique;
    default:
        return graphics::FontStyle::normal;
    }
}

// Two codes, 1 and 4, share the trailing side; codes without a case, such as 0 and 3, are leading.
graphics::TextAlignment DeviceTextAlignment(int align)
{
    switch (align) {
    case 1:
    case 4:
        return graphics::TextAlignment::trailing;
    case 2:
        return graphics::TextAlignment::center;
    default:
        return graphics::TextAlignment::leading;
    }
}

// Codes without a case, 0 included, give far and not near.
graphics::ParagraphAlignment DeviceParagraphAlignment(int baseline)
{
    switch (baseline) {
    case 1:
    case 2:
        return graphics::ParagraphAlignment::near;
    case 3:
        return graphics::ParagraphAlignment::center;
    default:
        return graphics::ParagraphAlignment::far;
    }
}

// 32 lowercase hexadecimal digits.
std::wstring Md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::wstring hex;
    for (unsigned char byte : std::span(digest, length)) {
        // Room for two digits and the terminating null. The padding keeps byte 5 as "05", without
        // which the length would vary.
        wchar_t pair[3];
        std::swprintf(pair, 3, L"%02x", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace

// The state must have a text format. The format is changed in place, so other states sharing it
// see the change as well, which is why Restore calls this again.
void D2DRenderingContext::ApplyTextAlignment(const DrawingState& state)
{
    state.textFormat->SetTextAlignment(DeviceTextAlignment(state.textAlign));
    state.textFormat->SetParagraphAlignment(DeviceParagraphAlignment(state.textBaseline));
}

void D2DRenderingContext::SetFont(const wchar_t* family, float size, cssom::FontWeight weight, cssom::FontStyle style)
{
    DrawingState& state = Current();
    const std::wstring name = family != nullptr ? family : L"";
    // Clamped before the comparison, so that a repeated size of 0 matches the stored 1 and keeps
    // the format.
    size = std::max(size, 1.0f);
    if (name == state.fontFamily && size == state.fontSize && weight == state.fontWeight && style == state.fontStyle) {
        return;
    }
    state.fontFamily = name;
    state.fontSize = size;
    state.fontWeight = weight;
    state.fontStyle = style;
    // Lets go of this state's reference only; a saved state that shares the format keeps it.
    state.textFormat.reset();
}

void D2DRenderingContext::SetTextAlign(int align)
{
    DrawingState& state = Current();
    if (state.textAlign == align) {
        return;
    }
    state.textAlign = align;
    // With a format present, the alignment is changed on it directly and no new one is needed.
    // Without one, EnsureTextFormat applies the stored code later.
    if (state.textFormat != nullptr) {
        state.textFormat->SetTextAlignment(DeviceTextAlignment(align));
    }
}

void D2DRenderingContext::SetTextBaseline(int baseline)
{
    DrawingState& state = Current();
    if (state.textBaseline == baseline) {
        return;
    }
    state.textBaseline = baseline;
    if (state.textFormat != nullptr) {
        state.textFormat->SetParagraphAlignment(DeviceParagraphAlignment(baseline));
    }
}

void D2DRenderingContext::EnsureTextFormat()
{
    DrawingState& state = Current();
    if (state.textFormat != nullptr || textFactory_ == nullptr) {
        return;
    }
    // Only families registered by LoadFont are looked up in the context's own collection; others
    // are requested with none.
    const auto collection = fontMap_.contains(state.fontFamily) ? fontCollection_ : nullptr;
    state.textFormat = textFactory_->CreateTextFormat(state.fontFamily, collection, DeviceWeight(state.fontWeight),
                                                      DeviceStyle(state.fontStyle), state.fontSize, "chs");
    if (state.textFormat == nullptr) {
        return;
    }
    ApplyTextAlignment(state);
    // Layouts get a box without size, in which wrapping text would break wherever it could.
    state.textFormat->SetWordWrapping(graphics::WordWrapping::noWrap);
}

std::shared_ptr<graphics::TextLayout> D2DRenderingContext::ShapedText(const wchar_t* text)
{
    EnsureTextFormat();
    const DrawingState& state = Current();
    if (state.textFormat == nullptr) {
        return nullptr;
    }
    const graphics::TextFormat& format = *state.textFormat;
    // The key must hold everything that changes a layout. The alignments are read from the format
    // itself, since it can be altered after its creation.
    textFont_.family.assign(state.fontFamily);
    textFont_.size = state.fontSize;
    textFont_.weight = static_cast<int>(state.fontWeight);
    textFont_.style = static_cast<int>(state.fontStyle);
    textFont_.textAlignment = static_cast<int>(format.GetTextAlignment());
    textFont_.paragraphAlignment = static_cast<int>(format.GetParagraphAlignment());
    textFont_.wordWrapping = static_cast<int>(format.GetWordWrapping());
    // textFactory_ cannot be null here, as a format is made only with a factory.
    return shapedText_.Get(*textFactory_, state.textFormat, textFont_, text != nullptr ? text : L"");
}

void D2DRenderingContext::FillText(const wchar_t* text, float x, float y, float maxWidth)
{
    if (maxWidth != 0 || text == nullptr || target_ == nullptr) {
        return;
    }
    const std::shared_ptr<graphics::TextLayout> layout = ShapedText(text);
    if (layout == nullptr) {
        return;
    }
    DrawingState& state = Current();
    if (state.fillBrush == nullptr) {
        state.fillBrush = graphics::Brush::Solid(graphics::Color{0, 0, 0, 1});
    }
    // Laid out on a box without size: the alignments place the text around the anchor point.
    target_->DrawTextLayout({x, y}, *layout, *state.fillBrush);
}

void D2DRenderingContext::StrokeText(const wchar_t*, float, float, float) {}

// Needs no target. Spaces at the end count towards the width, and a null text is measured as an
// empty one; without a text format the size is a default one.
tessel::Size D2DRenderingContext::MeasureText(const wchar_t* text)
{
    const std::shared_ptr<graphics::TextLayout> layout = ShapedText(text);
    if (layout == nullptr) {
        return tessel::Size();
    }
    const graphics::TextMetrics metrics = layout->GetMetrics();
    return tessel::Size(metrics.widthIncludingTrailingWhitespace, metrics.height);
}

void D2DRenderingContext::LoadFont(std::wstring family, std::wstring path)
{
    if (fontMap_.contains(family)) {
        return;
    }
    const std::shared_ptr<ResourceLoader> loader = detail::StartedLoader();
    const std::string bytes = loader->LoadBinary(path);
    // Family "A", path "b.ttf" and 100 bytes give "A;b.ttf:100". The size is part of the key, so
    // the file is read even when its copy already exists. Hashing turns the key into a name of
    // fixed length without path separators.
    const std::wstring key = family + L";" + path + L":" + std::to_wstring(bytes.size());
    const std::wstring cacheName = L"/cache/font-" + Md5Hex(Utility::ConvertString(key));
    const std::wstring file = loader->GetFilePath(cacheName, false);
    std::error_code error;
    // The overload with an error code does not throw; a failed check counts as a missing file and
    // the copy is written again.
    if (!std::filesystem::exists(std::filesystem::path(Utility::ConvertString(file)), error)) {
        try {
            loader->SaveBinary(cacheName, bytes, false);
        } catch (const std::filesystem::filesystem_error&) {
            // The cache folder cannot be made: reported as the save failure it is.
            throw Exception(L"IOError: Failed to save file '" + cacheName + L"': file open failure.");
        }
    }
    // Reached only once the copy is in place, so a failed load leaves the family unregistered and
    // a later call can try again.
    fontMap_[family] = file;
    // Cached layouts are keyed by family name and not by collection, so an old one could still
    // show the previous font.
    shapedText_.Clear();
    // Formats made for the family before it was registered name some other font.
    for (DrawingState& state : states_) {
        if (state.fontFamily == family) {
            state.textFormat.reset();
        }
    }

    // The collection is rebuilt from all registered files, not extended. Formats dropped above are
    // made from the new one at their next use.
    std::vector<graphics::FontFile> files;
    for (const auto& [name, location] : fontMap_) {
        files.push_back(graphics::FontFile{Utility::ConvertString(location), name});
    }
    fontCollection_ = textFactory_ != nullptr ? textFactory_->CreateFontCollection(files) : nullptr;
}

ObjectLocalPtr<Image> D2DRenderingContext::LoadImage(std::wstring path)
{
    if (ObjectLocalPtr<Image> cached = pictures_.Find(path)) {
        return cached;
    }
    std::string bytes;
    try {
        bytes = detail::StartedLoader()->LoadBinary(path);
    } catch (const Exception& failure) {
        // The failure is only logged; bytes stays empty and an image without a bitmap is made
        // below.
        LogRecord(Logger::Severity::Error, std::wstring()).Prefix(__PRETTY_FUNCTION__, kLoadImageLogLine)
            << failure.GetMessageAsString();
    }
    std::shared_ptr<const graphics::Bitmap> source;
    if (!bytes.empty()) {
        graphics::Bitmap::Decoding decoding =
            graphics::Bitmap::Decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (decoding.overBudget) {
            TESSEL_LOG(Error) << L"The picture '" << path << L"' is not drawn: it declares " << decoding.declared.width
                              << L" x " << decoding.declared.height << L" pixels, more than the "
                              << graphics::Bitmap::kPixelBudget << L" a picture may have";
        }
        source = std::move(decoding.bitmap);
    }
    // The image is made even without a bitmap, and DrawImage skips it. Keeping it means that a
    // broken picture is not read and logged again as long as the cache holds it.
    ObjectLocalPtr<Image> image(new D2DImage(std::move(source)));
    pictures_.Keep(path, image);
    return image;
}

void D2DRenderingContext::DrawImage(ObjectLocalPtr<Image>& image, float sx, float sy, float sw, float sh, float dx,
                                    float dy, float dw, float dh)
{
    // Images of another class and those whose picture could not be read draw nothing.
    const auto* picture = dynamic_cast<const D2DImage*>(image.Get());
    if (picture == nullptr || picture->GetSource() == nullptr || target_ == nullptr) {
        return;
    }
    // Both rectangles arrive as position and size and are passed on as edges: sx 10 and sw 20
    // select 10 to 30 of the source.
    target_->DrawBitmap(*picture->GetSource(), {dx, dy, dx + dw, dy + dh}, 1, graphics::Rect{sx, sy, sx + sw, sy + sh});
}

}  // namespace norvane::tessel
