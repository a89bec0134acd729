// Seeds of wirro-client: the first byte picks the greeting and the piece size, the rest are frames.

#include <SeedWriter.h>

#include <wirro/Frame.h>

namespace {

using wirro::Frame;
using wirro::FrameKind;

// There is no parameter for text, so main fills in the Refuse frame by hand.
std::string frame(FrameKind kind, long long id = 0, const std::string& name = std::string(),
                  const bson::BSONObj& body = bson::BSONObj(), const bson::BSONObj& error = bson::BSONObj()) {
    Frame made;
    made.kind = kind;
    made.id = id;
    made.name = name;
    made.body = body;
    made.error = error;
    return wirro::encodeFrame(made);
}

}  // namespace

int main(int argc, char** argv) {
    Frame refuse;
    refuse.kind = FrameKind::Refuse;
    refuse.text = "\xB7\xFE\xCE\xF1\xCD\xA3\xD6\xB9";
    // Reply 3 leaves error empty and so carries a result; reply 4 carries an error. Bye stands
    // last because its sender closes after it.
    const std::string replies =
        frame(FrameKind::Reply, 3, "", BSON("content" << "x" << "result" << 0)) +
        frame(FrameKind::Reply, 4, "", bson::BSONObj(), BSON("code" << 200002 << "error" << "\xC1\xAC")) +
        frame(FrameKind::Push, 0, "kickOut", BSON("reason" << "r")) + frame(FrameKind::Ping) + frame(FrameKind::Bye);
    // The harness greets when the first byte's low bit is set and cuts pieces of 1 + (byte >> 1):
    // 0xFE gives 128 ungreeted, so that seed brings its own Welcome; 0x01 gives single bytes. The
    // short-length text needs its explicit 5 to keep the zeros, and declares a length of 4, below
    // the minimum of 5.
    return kestu::fuzz::writeSeeds(argc, argv,
                                   {
                                       {"welcome-then-replies", std::string(1, '\xFE') + frame(FrameKind::Welcome) + replies},
                                       {"greeted-replies-bytewise", std::string(1, '\x01') + replies},
                                       {"refusal", std::string(1, '\x10') + wirro::encodeFrame(refuse)},
                                       {"short-length", std::string("\x01\x04\0\0\0", 5)},
                                       {"nested", std::string(1, '\x21') +
                                                      frame(FrameKind::Push, 0, "p", BSON("a" << BSON("b" << BSON("c" << 1))))},
                                   });
}
