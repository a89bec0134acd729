// Arbitrary bytes through the picture decoder, at the default pixel budget and at one as small as the
// login's verification picture has. PNG chunks carry a CRC that almost every mutation breaks, and the
// decoder refuses a chunk whose CRC is wrong before it reads it: the bytes are decoded with the CRC of
// every whole chunk made right. A picture decoded past its budget, decoded at another size than its
// header declared, or refused for its size yet decoded, aborts the run as a finding; so does a decoding
// that takes longer than TESSEL_PICTURE_RUN_BOUND_MS milliseconds, 1000 unless set, since a picture is
// decoded on the window thread.

#include "norvane/graphics/Bitmap.h"

#include <zlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

using norvane::graphics::Bitmap;

const std::chrono::milliseconds bound{[] {
    const char* text = std::getenv("TESSEL_PICTURE_RUN_BOUND_MS");
    return text != nullptr ? std::atol(text) : 1000L;
}()};

std::uint32_t BigEndian(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

std::vector<std::uint8_t> WithChunkCrcs(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    // After the signature: length, type, data, CRC over type and data.
    for (std::size_t at = 8; at + 12 <= copy.size();) {
        const std::uint32_t length = BigEndian(&copy[at]);
        if (length > copy.size() - at - 12) {
            break;
        }
        const uLong crc = crc32(0, &copy[at + 4], length + 4);
        for (int i = 0; i < 4; ++i) {
            copy[at + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
    return copy;
}

void Check(std::span<const std::uint8_t> bytes, std::uint64_t budget)
{
    const auto start = std::chrono::steady_clock::now();
    const Bitmap::Decoding decoding = Bitmap::Decode(bytes, budget);
    const auto spent = std::chrono::steady_clock::now() - start;
    if (spent > bound) {
        std::fprintf(stderr, "decoding %zu bytes at a budget of %llu pixels took %lld ms\n", bytes.size(),
                     static_cast<unsigned long long>(budget),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
        std::abort();
    }
    if (decoding.bitmap == nullptr) {
        return;
    }
    const int width = decoding.bitmap->Width();
    const int height = decoding.bitmap->Height();
    if (decoding.overBudget || std::uint64_t(width) * std::uint64_t(height) > budget ||
        width != decoding.declared.width || height != decoding.declared.height) {
        std::fprintf(stderr, "a picture of %d x %d pixels, declared %d x %d, decoded at a budget of %llu%s\n", width,
                     height, decoding.declared.width, decoding.declared.height,
                     static_cast<unsigned long long>(budget), decoding.overBudget ? " though refused" : "");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = WithChunkCrcs(std::span(data, size));
    Check(bytes, Bitmap::kPixelBudget);
    Check(bytes, 256 * 128);
    return 0;
}
