/*
 * Turns frames into BSON documents and a received byte stream back into frames. encodeFrame writes
 * the kind under "t" and then the fields that kind carries. FrameStream::receive buffers bytes,
 * finds the end of a document by its leading length, decodes it and asks accept() whether this
 * side may get such a frame at this point. The first bad frame sets m_failure and stops the
 * reading. A stream belongs to one connection, since it keeps the unread bytes and whether the
 * greeting has passed.
 */
#include "wirro/Frame.h"

#include <bsoncompat/peer.h>

#include <cstdint>
#include <optional>

namespace wirro {

namespace {

struct KindName {
    FrameKind kind;
    const char* name;
};

// The wire names, used in both directions. A new FrameKind needs an entry here: without one nameOf
// gives "", which kindNamed on the other side does not find, so the frame is refused.
constexpr KindName kindNames[] = {
    {FrameKind::Hello, "hello"}, {FrameKind::Welcome, "welcome"}, {FrameKind::Refuse, "refuse"},
    {FrameKind::Request, "req"},  {FrameKind::Subscribe, "sub"},  {FrameKind::Reply, "rep"},
    {FrameKind::Push, "push"},    {FrameKind::Ping, "ping"},      {FrameKind::Pong, "pong"},
    {FrameKind::Bye, "bye"},
};

const char* nameOf(FrameKind kind) {
    for (const KindName& entry : kindNames) {
        if (entry.kind == kind) {
            return entry.name;
        }
    }
    return "";
}

std::optional<FrameKind> kindNamed(const std::string& name) {
    for (const KindName& entry : kindNames) {
        if (name == entry.name) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

bool readString(const bson::BSONObj& document, const char* key, std::string& out) {
    const bson::BSONElement element = document.getField(key);
    if (element.type() != mongo::String) {
        return false;
    }
    out = bson::stringValue(element);
    return true;
}

bool readObject(const bson::BSONObj& document, const char* key, bson::BSONObj& out) {
    const bson::BSONElement element = document.getField(key);
    if (element.type() != mongo::Object) {
        return false;
    }
    // The embedded object points into the bytes of the document around it; the owned copy lets the
    // frame outlive that document.
    out = element.embeddedObject().getOwned();
    return true;
}

bool readInt(const bson::BSONObj& document, const char* key, int& out) {
    const bson::BSONElement element = document.getField(key);
    // Only a 32-bit integer passes; the same number in a 64-bit field makes the frame invalid.
    if (element.type() != mongo::NumberInt) {
        return false;
    }
    out = element._numberInt();
    return true;
}

bool readId(const bson::BSONObj& document, long long& out) {
    const bson::BSONElement element = document.getField("id");
    // Unlike readInt, either integer width passes, so an id of 7 reads the same from both.
    if (element.type() != mongo::NumberLong && element.type() != mongo::NumberInt) {
        return false;
    }
    out = bson::numberLong(element);
    return true;
}

// The frame the document holds, or nothing when a field is missing or of another type.
std::optional<Frame> decodeFrame(const bson::BSONObj& document) {
    std::string kindText;
    if (!readString(document, "t", kindText)) {
        return std::nullopt;
    }
    const std::optional<FrameKind> kind = kindNamed(kindText);
    if (!kind) {
        return std::nullopt;
    }
    Frame frame;
    frame.kind = *kind;
    // Stays true for ping, pong and bye, which have no fields to check.
    bool sound = true;
    switch (frame.kind) {
    case FrameKind::Hello:
        sound = readInt(document, "v", frame.version) && readString(document, "service", frame.name);
        break;
    case FrameKind::Welcome:
        sound = readInt(document, "v", frame.version);
        break;
    case FrameKind::Refuse:
        sound = readString(document, "error", frame.text);
        break;
    case FrameKind::Request:
    case FrameKind::Subscribe:
        sound = readId(document, frame.id) && readString(document, "name", frame.name) &&
                readObject(document, "body", frame.body);
        break;
    case FrameKind::Reply: {
        // Both fields are read before the test, which demands exactly one of them. A result alone
        // gives true != false and passes; both or neither gives equal values and the frame is
        // refused. An empty object still counts as present.
        const bool hasResult = readObject(document, "result", frame.body);
        const bool hasError = readObject(document, "error", frame.error);
        sound = readId(document, frame.id) && hasResult != hasError;
        break;
    }
    case FrameKind::Push:
        sound = readString(document, "name", frame.name) && readObject(document, "body", frame.body);
        break;
    case FrameKind::Ping:
    case FrameKind::Pong:
    case FrameKind::Bye:
        break;
    }
    if (!sound) {
        return std::nullopt;
    }
    return frame;
}

// The first byte is the lowest: 05 01 00 00 gives 5 + 1 * 256 = 261. Reading through unsigned char
// keeps bytes of 128 and above from being sign-extended.
std::uint32_t littleEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

}  // namespace

std::string encodeFrame(const Frame& frame) {
    bson::BSONObjBuilder builder;
    builder.append("t", nameOf(frame.kind));
    switch (frame.kind) {
    case FrameKind::Hello:
        builder.append("v", frame.version);
        builder.append("service", frame.name);
        break;
    case FrameKind::Welcome:
        builder.append("v", frame.version);
        break;
    case FrameKind::Refuse:
        builder.append("error", frame.text);
        break;
    case FrameKind::Request:
    case FrameKind::Subscribe:
        builder.append("id", frame.id);
        builder.append("name", frame.name);
        builder.append("body", frame.body);
        break;
    case FrameKind::Reply:
        builder.append("id", frame.id);
        // An empty error means success, so exactly one of the two fields is written, as
        // decodeFrame demands. An error without any fields would go out as a result.
        if (frame.error.isEmpty()) {
            builder.append("result", frame.body);
        } else {
            builder.append("error", frame.error);
        }
        break;
    case FrameKind::Push:
        builder.append("name", frame.name);
        builder.append("body", frame.body);
        break;
    case FrameKind::Ping:
    case FrameKind::Pong:
    case FrameKind::Bye:
        break;
    }
    const bson::BSONObj document = builder.obj();
    // No extra framing is added: a BSON document begins with its own total length, which receive()
    // uses to find its end.
    return std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

FrameStream::FrameStream(Side side) : m_side(side) {}

std::vector<Frame> FrameStream::receive(const char* data, std::size_t size) {
    std::vector<Frame> frames;
    if (broken()) {
        return frames;
    }
    m_buffer.append(data, size);
    // The length takes four bytes. m_start is the first unread byte and never passes the end of
    // the buffer, so the subtraction cannot wrap.
    while (m_buffer.size() - m_start >= 4) {
        const char* next = m_buffer.data() + m_start;
        const std::uint32_t length = littleEndian32(next);
        // The length includes its own four bytes, and with the closing zero byte the smallest
        // document has five. Testing it before waiting for the body means an oversized length
        // fails at once instead of letting the buffer fill up towards it.
        if (length < 5 || length > bson::maxDocumentSize) {
            m_failure = "a frame length of " + std::to_string(length) + " bytes";
            break;
        }
        // The rest of this frame has not arrived; its bytes stay buffered for the next call.
        if (m_buffer.size() - m_start < length) {
            break;
        }
        const std::optional<bson::BSONObj> document = bson::documentFromBytes(next, length);
        if (!document) {
            m_failure = "a frame that is no valid BSON document";
            break;
        }
        if (bson::nestingDepth(*document, maxFrameNesting) > maxFrameNesting) {
            m_failure = "a frame nested deeper than " + std::to_string(maxFrameNesting) + " levels";
            break;
        }
        std::optional<Frame> frame = decodeFrame(*document);
        if (!frame) {
            m_failure = "a frame of an unknown kind or with a missing field";
            break;
        }
        if (!accept(*frame)) {
            m_failure = std::string("a \"") + nameOf(frame->kind) + "\" frame out of place";
            break;
        }
        m_start += length;
        frames.push_back(std::move(*frame));
    }
    // Read bytes are erased when nothing is left or once 65536 or more have piled up, so that not
    // every call shifts the remainder. On a failure the remainder is dropped, but the frames
    // decoded before the bad one are still returned.
    if (broken() || m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start >= (std::size_t{1} << 16)) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    return frames;
}

bool FrameStream::accept(const Frame& frame) {
    const FrameKind kind = frame.kind;
    if (m_side == Side::Client) {
        // Before the greeting a client takes only a welcome with its own protocolVersion, or a
        // refusal, which leaves m_greeted false.
        if (!m_greeted) {
            m_greeted = kind == FrameKind::Welcome;
            return (kind == FrameKind::Welcome && frame.version == protocolVersion) || kind == FrameKind::Refuse;
        }
        return kind == FrameKind::Reply || kind == FrameKind::Push || kind == FrameKind::Ping ||
               kind == FrameKind::Pong || kind == FrameKind::Bye;
    }
    // A server needs a hello first and takes it with any version number; a second hello is out of
    // place.
    if (!m_greeted) {
        m_greeted = kind == FrameKind::Hello;
        return m_greeted;
    }
    return kind == FrameKind::Request || kind == FrameKind::Subscribe || kind == FrameKind::Ping ||
           kind == FrameKind::Pong || kind == FrameKind::Bye;
}

}  // namespace wirro
