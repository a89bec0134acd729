/*
 * Turns messages into length-prefixed frames and cuts an incoming byte stream back into them.
 * Unread bytes lie between m_begin and m_end: prepare makes room after m_end, commit moves m_end
 * forward, and next moves m_begin past each whole frame. Each prepare must be followed by a commit
 * of no more than the span it returned.
 */
#include "marlet/wire/Frame.h"

#include <google/protobuf/message_lite.h>

#include <cstring>

namespace marlet::wire {

std::span<char> FrameReader::prepare(std::size_t minimum) {
    // With everything read, the whole buffer is free again without moving a byte.
    if (m_begin > 0 && m_begin == m_end) {
        m_begin = m_end = 0;
    }
    if (m_buffer.size() - m_end < minimum) {
        // Move the unread tail to the front before growing, so the buffer stays near one frame.
        if (m_begin > 0) {
            if (m_end > m_begin) {
                // memmove, because the old and new places of the tail may overlap.
                std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
            }
            m_end -= m_begin;
            m_begin = 0;
        }
        if (m_buffer.size() - m_end < minimum) {
            m_buffer.resize(m_end + minimum);
        }
    }
    return {m_buffer.data() + m_end, m_buffer.size() - m_end};
}

void FrameReader::commit(std::size_t count) { m_end += count; }

void FrameReader::append(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    const std::span<char> room = prepare(bytes.size());
    std::memcpy(room.data(), bytes.data(), bytes.size());
    commit(bytes.size());
}

std::optional<std::string_view> FrameReader::next() {
    if (m_broken || m_end - m_begin < kFrameHeaderBytes) {
        return std::nullopt;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_begin);
    const std::size_t length = std::size_t(header[0]) | std::size_t(header[1]) << 8 | std::size_t(header[2]) << 16 |
                               std::size_t(header[3]) << 24;
    // Checked before waiting for the body, so an oversized length never makes the buffer grow to
    // hold it.
    if (length > kMaxFrameBytes) {
        m_broken = true;
        return std::nullopt;
    }
    // m_begin stays put, so the same header is read again once more bytes arrive.
    if (m_end - m_begin < kFrameHeaderBytes + length) {
        return std::nullopt;
    }
    const std::string_view message(m_buffer.data() + m_begin + kFrameHeaderBytes, length);
    m_begin += kFrameHeaderBytes + length;
    return message;
}

void appendFrame(std::string& out, const google::protobuf::MessageLite& message) {
    const std::size_t length = message.ByteSizeLong();
    const std::size_t start = out.size();
    out.resize(start + kFrameHeaderBytes + length);
    auto* header = reinterpret_cast<unsigned char*>(out.data() + start);
    for (std::size_t byte = 0; byte < kFrameHeaderBytes; ++byte) {
        header[byte] = static_cast<unsigned char>(length >> (8 * byte));
    }
    // Relies on the sizes cached by ByteSizeLong above, so the message must not change in between.
    message.SerializeWithCachedSizesToArray(header + kFrameHeaderBytes);
}

std::string frameOf(const google::protobuf::MessageLite& message) {
    std::string out;
    appendFrame(out, message);
    return out;
}

}  // namespace marlet::wire
