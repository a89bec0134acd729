/*
 * Builds the program's icon from PNG pictures in the resources and holds its handle until
 * destruction. Each size is loaded as bytes, decoded by cairo from memory and turned into plain
 * ARGB pixels, and the pictures that succeed go into a single icon. A size that fails is left out
 * without stopping the others.
 */
#include "varselex/shell/ProgramIcon.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace tessel = norvane::tessel;

// The sizes drawn: the large icon's and the small one's.
constexpr int kSizes[] = {32, 16};

// The PNG's pixels with their colour no longer multiplied by alpha; none when it is no PNG of colour.
std::optional<win32::IconImage> Decode(const std::string& png)
{
    std::string_view left = png;
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto& rest = *static_cast<std::string_view*>(closure);
            // cairo asks for an exact number of bytes, so a truncated file ends in a read error
            // instead of a read past the end of the string.
            if (rest.size() < length) {
                return CAIRO_STATUS_READ_ERROR;
            }
            std::memcpy(data, rest.data(), length);
            rest.remove_prefix(length);
            return CAIRO_STATUS_SUCCESS;
        },
        &left);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    std::optional<win32::IconImage> image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
        // cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        image.emplace();
        image->width = cairo_image_surface_get_width(surface);
        image->height = cairo_image_surface_get_height(surface);
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < image->height; ++y) {
            // The stride counts bytes and may include padding, so rows are stepped on the byte
            // pointer and not by width.
            const auto* row = reinterpret_cast<const std::uint32_t*>(rows + y * stride);
            for (int x = 0; x < image->width; ++x) {
                const std::uint32_t pixel = row[x];
                // In RGB24 the top byte is undefined, so such a picture counts as opaque.
                const std::uint32_t alpha = format == CAIRO_FORMAT_RGB24 ? 255 : pixel >> 24;
                const auto channel = [&](int shift) {
                    const std::uint32_t value = (pixel >> shift) & 0xFF;
                    // Divides by alpha with rounding: a stored 64 at alpha 128 gives (16320 + 64)
                    // / 128 = 128. Alpha 0 would divide by zero and yields 0, and the cap keeps a
                    // value above its alpha from spilling into the next channel.
                    return alpha == 0 ? 0u : std::min(255u, (value * 255 + alpha / 2) / alpha);
                };
                image->pixels.push_back(alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0));
            }
        }
    }
    // Needed after a failed decode as well, since cairo then returns an error surface rather than
    // null.
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

ProgramIcon::ProgramIcon()
{
    std::vector<win32::IconImage> images;
    for (const int size : kSizes) {
        try {
            const std::string png =
                tessel::ResourceLoader::GetInstance()->LoadBinary(L"/icon/program-" + std::to_wstring(size) + L".png");
            if (std::optional<win32::IconImage> image = Decode(png)) {
                images.push_back(std::move(*image));
            }
        } catch (const tessel::Exception&) {
            // A missing size leaves the window manager to scale the other one.
        }
    }
    icon_ = win32::CreateIcon(std::move(images));
}

ProgramIcon::~ProgramIcon()
{
    win32::DestroyIcon(icon_);
}
