// Fuzz target of what the client decodes from the service's answers: the bytes as a Base64 text,
// as a chunk checked as the chunked download checks it, and as a bond-name list decoded and split.

#include "AnswerInput.h"

#include "skylift/Base64.h"
#include "skylift/BondNames.h"
#include "skylift/DownloadChunk.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

void decodeBondList(const std::string& text) {
    try {
        skylift::BondNames::parse(skylift::Base64::decode(text));
    } catch (const std::invalid_argument&) {
        // Not a Base64 text under the client's rule.
    }
}

void checkChunk(const skylift::fuzz::ChunkInput& input) {
    try {
        const skylift::DownloadChunk chunk(input.bEof, input.readSize, input.buffer, 0);
        if (chunk.bytes().size() != static_cast<std::size_t>(input.readSize) || chunk.totalAfter() != input.readSize) {
            std::fprintf(stderr, "a chunk of readSize %lld took %zu bytes\n", input.readSize, chunk.bytes().size());
            std::abort();
        }
    } catch (const std::invalid_argument&) {
        // Not a Base64 text.
    } catch (const std::range_error&) {
        // A readSize the chunk cannot back.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    decodeBondList(text);
    skylift::BondNames::parse(text);
    checkChunk(skylift::fuzz::ChunkInput::read(data, size));
    return 0;
}
