// The frames a client reads: arbitrary bytes through the client's FrameStream, greeted first
// when the first byte's low bit is set, in pieces whose size the first byte picks. What a frame
// hands on (results, errors, pushes) is printed as the login SDK prints it and read as an error
// document; every frame read must encode to bytes that read back to the same frame.

#include <wirro/Frame.h>

#include <kestu/BsonText.h>
#include <kestu/RQError.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string welcomeBytes() {
    wirro::Frame welcome;
    welcome.kind = wirro::FrameKind::Welcome;
    return wirro::encodeFrame(welcome);
}

std::string bytesOf(const bson::BSONObj& document) {
    return std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

void expectStable(const wirro::Frame& frame) {
    const std::string bytes = wirro::encodeFrame(frame);
    wirro::FrameStream again(wirro::FrameStream::Side::Client);
    if (frame.kind != wirro::FrameKind::Welcome && frame.kind != wirro::FrameKind::Refuse) {
        const std::string welcome = welcomeBytes();
        again.receive(welcome.data(), welcome.size());
    }
    const std::vector<wirro::Frame> read = again.receive(bytes.data(), bytes.size());
    if (read.size() != 1 || read[0].kind != frame.kind || read[0].id != frame.id || read[0].name != frame.name ||
        read[0].text != frame.text || bytesOf(read[0].body) != bytesOf(frame.body) ||
        bytesOf(read[0].error) != bytesOf(frame.error)) {
        std::abort();
    }
}

void handOn(const wirro::Frame& frame) {
    kestu::bsonToString(frame.body);
    kestu::bsonToString(frame.error);
    kestu::RQError error;
    error.bsonValueFromObj(frame.error);
    frame.body.getOwned().objsize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    wirro::FrameStream stream(wirro::FrameStream::Side::Client);
    if (data[0] & 1) {
        const std::string welcome = welcomeBytes();
        stream.receive(welcome.data(), welcome.size());
    }
    const std::size_t piece = 1 + (data[0] >> 1);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    while (left > 0 && !stream.broken()) {
        const std::size_t take = left < piece ? left : piece;
        for (const wirro::Frame& frame : stream.receive(bytes, take)) {
            handOn(frame);
            expectStable(frame);
        }
        bytes += take;
        left -= take;
    }
    return 0;
}
