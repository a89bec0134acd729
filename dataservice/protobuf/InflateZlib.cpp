/*
 * Inflates a zlib stream held in memory whose output size is not known beforehand. InflateZlib
 * fills one chunk after another, counts the bytes and joins the chunks only once the end marker is
 * reached, while InflateStream releases the zlib state on every way out.
 */
#include "dataservice/protobuf/InflateZlib.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace norvane::tessel::comm {

namespace {

// Every output chunk has the same capacity: twice the input, at most this much.
constexpr std::size_t kMaxChunkLength = 0x500000;

struct Chunk {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t used;
};

// The inflate stream, ended however the inflation ends.
class InflateStream {
public:
    InflateStream() = default;
    // A copy would call inflateEnd a second time on the same zlib state.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    ~InflateStream()
    {
        if (started_) {
            inflateEnd(&stream);
        }
    }

    bool Start(const std::string& input)
    {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        started_ = inflateInit(&stream) == Z_OK;
        return started_;
    }

    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream stream{};

private:
    bool started_ = false;
};

}  // namespace

bool InflateZlib(const std::string& input, std::string& output)
{
    // avail_in is a uInt, so Start would cut a longer size to its low bits.
    if (input.empty() || input.size() > std::numeric_limits<uInt>::max()) {
        return false;
    }
    InflateStream inflater;
    if (!inflater.Start(input)) {
        return false;
    }
    z_stream& stream = inflater.stream;
    // An input of 1,000 bytes gives chunks of 2,000; from 2,621,440 bytes on, the cap of 5,242,880
    // applies.
    const std::size_t capacity = std::min(kMaxChunkLength, 2 * input.size());
    std::vector<Chunk> chunks;
    std::size_t total = 0;
    for (;;) {
        Chunk chunk{std::make_unique_for_overwrite<unsigned char[]>(capacity), 0};
        stream.next_out = chunk.bytes.get();
        stream.avail_out = static_cast<uInt>(capacity);
        const uInt inputBefore = stream.avail_in;
        const int result = inflate(&stream, Z_NO_FLUSH);
        chunk.used = capacity - stream.avail_out;
        total += chunk.used;
        const bool progressed = chunk.used > 0 || stream.avail_in != inputBefore;
        if (chunk.used > 0) {
            chunks.push_back(std::move(chunk));
        }
        // Checked after each chunk, so the output held passes the limit by at most one chunk.
        if (total > kMaxInflatedLength) {
            return false;
        }
        if (result == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR without progress: the input ended before the stream did.
        if (result != Z_OK || !progressed) {
            return false;
        }
    }
    if (total == 0) {
        return false;
    }
    std::string inflated(total, '\0');
    std::size_t at = 0;
    for (const Chunk& chunk : chunks) {
        std::memcpy(inflated.data() + at, chunk.bytes.get(), chunk.used);
        at += chunk.used;
    }
    // The caller's string is first touched here, after the last check that can fail.
    output = std::move(inflated);
    return true;
}

}  // namespace norvane::tessel::comm
