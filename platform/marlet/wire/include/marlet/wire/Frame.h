#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

namespace marlet::wire {

inline constexpr std::uint32_t kProtocolVersion = 1;
// The longest message a frame may carry; a longer length breaks the stream.
inline constexpr std::size_t kMaxFrameBytes = 1024 * 1024;
inline constexpr std::size_t kFrameHeaderBytes = 4;

// Splits a byte stream into frames: a 4-byte little-endian length, then that many bytes of one
// message. Bytes are read straight into its buffer (prepare, then commit what arrived).
class FrameReader {
public:
    std::span<char> prepare(std::size_t minimum);
    void commit(std::size_t count);
    void append(std::string_view bytes);

    // The message bytes of the next whole frame, valid until the reader is used again; nothing
    // while the frame is incomplete or once the stream is broken.
    std::optional<std::string_view> next();

    // A frame claimed more than kMaxFrameBytes; nothing more is read.
    bool broken() const { return m_broken; }

private:
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_broken = false;
};

// Appends the frame of one message to out.
void appendFrame(std::string& out, const google::protobuf::MessageLite& message);
std::string frameOf(const google::protobuf::MessageLite& message);

}  // namespace marlet::wire
