/*
 * Feeds bytes to a FrameStream and checks the frames that come out. The bytes come either from
 * encodeFrame or from BSON documents built by hand, since a frame on the wire is a bare BSON
 * document whose own length prefix marks its end. A stream keeps state: it expects the greeting of
 * its side first and, once broken, stays broken. So each case starts with a new stream, and cases
 * about later frames greet it through readGreeted.
 */
#include <wirro/Frame.h>

#include <bsoncompat/peer.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using wirro::Frame;
using wirro::FrameKind;
using wirro::FrameStream;

Frame frameOf(FrameKind kind) {
    Frame frame;
    frame.kind = kind;
    return frame;
}

// The copy holds the whole document, length prefix and final zero included, so it can be sent as a
// frame or damaged at a chosen byte.
std::string bytesOf(const bson::BSONObj& document) {
    return std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

// The four bytes are in host order, which matches BSON on a little-endian machine.
std::string lengthOnly(std::uint32_t length) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

// The innermost document counts as a level, so the loop starts at 1: nested(1) is {leaf: 1} and
// nested(3) is {n: {n: {leaf: 1}}}.
bson::BSONObj nested(int levels) {
    bson::BSONObj inner = BSON("leaf" << 1);
    for (int level = 1; level < levels; ++level) {
        inner = BSON("n" << inner);
    }
    return inner;
}

// The frames a greeted side reads: a client after the welcome, a server after the hello.
std::vector<Frame> readGreeted(FrameStream::Side side, const std::string& bytes, FrameStream& stream) {
    const Frame greeting = frameOf(side == FrameStream::Side::Client ? FrameKind::Welcome : FrameKind::Hello);
    const std::string first = wirro::encodeFrame(greeting);
    // The greeting's frame is checked here and dropped, so callers count only the frames read from
    // their own bytes.
    EXPECT_EQ(stream.receive(first.data(), first.size()).size(), 1u);
    return stream.receive(bytes.data(), bytes.size());
}

TEST(Frames, RoundTripEveryKindThroughTheSideThatReadsIt) {
    Frame request = frameOf(FrameKind::Request);
    request.id = 7;
    request.name = "proxy";
    request.body = BSON("function" << "login" << "param" << BSON("user" << "u"));
    Frame reply = frameOf(FrameKind::Reply);
    // Needs more than 32 bits, so an id cut to an int on the way would show.
    reply.id = 1LL << 40;
    reply.body = BSON("result" << 0);
    Frame refusal = frameOf(FrameKind::Reply);
    refusal.id = 8;
    // The body stays unset: a reply carries either a result or an error.
    refusal.error = BSON("code" << 200002);
    Frame push = frameOf(FrameKind::Push);
    push.name = "kickOut";
    push.body = BSON("reason" << "r");

    FrameStream server(FrameStream::Side::Server);
    Frame hello = frameOf(FrameKind::Hello);
    hello.name = "dornservice";
    std::string bytes = wirro::encodeFrame(hello) + wirro::encodeFrame(request) + wirro::encodeFrame(frameOf(FrameKind::Ping)) +
                        wirro::encodeFrame(frameOf(FrameKind::Bye));
    // Byte by byte: every frame waits for its last byte.
    std::vector<Frame> read;
    for (char byte : bytes) {
        // One call returns only the frames that its byte completes, so for nearly every byte the
        // list is empty.
        for (Frame& frame : server.receive(&byte, 1)) {
            read.push_back(std::move(frame));
        }
    }
    ASSERT_FALSE(server.broken()) << server.failure();
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].name, "dornservice");
    // The test never sets a version on the hello, so this checks the value a frame gets by
    // default.
    EXPECT_EQ(read[0].version, wirro::protocolVersion);
    EXPECT_EQ(read[1].kind, FrameKind::Request);
    EXPECT_EQ(read[1].id, 7);
    EXPECT_EQ(read[1].name, "proxy");
    // Comparing raw bytes also catches a changed field order or number type, which a comparison
    // field by field could miss.
    EXPECT_EQ(bytesOf(read[1].body), bytesOf(request.body));
    EXPECT_EQ(read[2].kind, FrameKind::Ping);
    EXPECT_EQ(read[3].kind, FrameKind::Bye);

    FrameStream client(FrameStream::Side::Client);
    // The opposite of the byte-wise feed above: four frames arrive in one buffer and one call has
    // to split them. The welcome comes first because a client stream takes no reply before it,
    // hence the checks start at read[1].
    const std::string answers = wirro::encodeFrame(frameOf(FrameKind::Welcome)) + wirro::encodeFrame(reply) +
                                wirro::encodeFrame(refusal) + wirro::encodeFrame(push);
    read = client.receive(answers.data(), answers.size());
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1].id, 1LL << 40);
    EXPECT_EQ(bytesOf(read[1].body), bytesOf(reply.body));
    // The part that a reply lacks reads as an empty object, which is how a result and an error are
    // told apart.
    EXPECT_TRUE(read[1].error.isEmpty());
    EXPECT_TRUE(read[2].body.isEmpty());
    EXPECT_EQ(read[2].error["code"].Int(), 200002);
    EXPECT_EQ(read[3].name, "kickOut");

    Frame refuse = frameOf(FrameKind::Refuse);
    // Bytes above 0x7F have to come back unchanged.
    refuse.text = "\xCD\xA3\xD6\xB9";
    // A refusal takes the place of the welcome as the first frame, so it needs a client stream
    // that has not been greeted.
    FrameStream refused(FrameStream::Side::Client);
    const std::string refuseBytes = wirro::encodeFrame(refuse);
    read = refused.receive(refuseBytes.data(), refuseBytes.size());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, refuse.text);
}

TEST(Frames, BadFramesBreakTheStream) {
    // The push document is a level of its own around the body. With the limit of 100, a body of
    // 100 levels makes 101 and is refused, while a body of 99 makes exactly 100 and is read.
    const bson::BSONObj tooDeep = BSON("t" << "push" << "name" << "p" << "body" << nested(wirro::maxFrameNesting));
    ASSERT_GT(bson::nestingDepth(tooDeep, 200), wirro::maxFrameNesting);
    const bson::BSONObj deepEnough = BSON("t" << "push" << "name" << "p" << "body" << nested(wirro::maxFrameNesting - 1));
    std::string badType = bytesOf(BSON("t" << "ping"));
    // Bytes 0 to 3 hold the document's length, so byte 4 is the type of the first element.
    badType[4] = 0x42;  // no BSON type
    std::string unterminated = bytesOf(BSON("t" << "ping"));
    // The length stays right and only the terminator is wrong, so the frame is complete but
    // invalid.
    unterminated.back() = 'x';
    const std::string overLimit = lengthOnly(static_cast<std::uint32_t>(bson::maxDocumentSize + 1));

    struct Case {
        const char* name;
        FrameStream::Side side;
        std::string bytes;
        // Otherwise a part of the text that failure() has to contain.
        const char* failure;  // null: the frame is read
    };
    // The smallest BSON document has 5 bytes, four of length and a final zero, so 4 is the largest
    // length that is too small. 0xFFFFFFF0 is -16 when read as a signed 32-bit number. The
    // documents are written out by hand because they include fields and kinds that a Frame cannot
    // express or that belong to the other side.
    const Case cases[] = {
        {"a length below 5", FrameStream::Side::Client, lengthOnly(4), "frame length of 4"},
        {"a negative length", FrameStream::Side::Server, lengthOnly(0xFFFFFFF0u), "frame length"},
        {"a length over the limit is refused before its bytes", FrameStream::Side::Client, overLimit, "frame length"},
        {"an element of no type", FrameStream::Side::Client, badType, "no valid BSON"},
        {"a last byte that is not 0", FrameStream::Side::Server, unterminated, "no valid BSON"},
        {"nested too deep", FrameStream::Side::Client, bytesOf(tooDeep), "nested deeper than 100"},
        {"nested as deep as allowed", FrameStream::Side::Client, bytesOf(deepEnough), nullptr},
        {"an unknown kind", FrameStream::Side::Client, bytesOf(BSON("t" << "wat")), "unknown kind"},
        {"a kind that is not a string", FrameStream::Side::Client, bytesOf(BSON("t" << 1)), "unknown kind"},
        {"a request without a body", FrameStream::Side::Server, bytesOf(BSON("t" << "req" << "id" << 1LL << "name" << "n")),
         "missing field"},
        {"a reply with a result and an error", FrameStream::Side::Client,
         bytesOf(BSON("t" << "rep" << "id" << 1LL << "result" << bson::BSONObj() << "error" << BSON("code" << 1))),
         "missing field"},
        {"a request read by a client", FrameStream::Side::Client,
         bytesOf(BSON("t" << "req" << "id" << 1LL << "name" << "n" << "body" << bson::BSONObj())), "out of place"},
        {"a push read by a server", FrameStream::Side::Server,
         bytesOf(BSON("t" << "push" << "name" << "n" << "body" << bson::BSONObj())), "out of place"},
        {"a second hello", FrameStream::Side::Server, bytesOf(BSON("t" << "hello" << "v" << 1 << "service" << "s")),
         "out of place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStream stream(c.side);
        // A valid ping follows each case in the same buffer. It must be read after a good frame
        // and must not be read after a bad one, which shows that the stream does not skip ahead to
        // the next frame.
        const std::string tail = wirro::encodeFrame(frameOf(FrameKind::Ping));
        const std::vector<Frame> read = readGreeted(c.side, c.bytes + tail, stream);
        if (!c.failure) {
            EXPECT_FALSE(stream.broken()) << stream.failure();
            // The case's own frame and the ping behind it.
            EXPECT_EQ(read.size(), 2u);
            continue;
        }
        EXPECT_TRUE(stream.broken());
        EXPECT_NE(stream.failure().find(c.failure), std::string::npos) << stream.failure();
        EXPECT_TRUE(read.empty());
        // A broken stream reads nothing more.
        EXPECT_TRUE(stream.receive(tail.data(), tail.size()).empty());
    }
}

TEST(Frames, EachSideTakesOnlyItsGreetingFirst) {
    struct Case {
        const char* name;
        FrameStream::Side side;
        bson::BSONObj first;
        bool taken;
    };
    // The sides differ on versions: a client breaks on a welcome whose version is not its own,
    // while a server stream hands over a hello of version 9 like any other.
    const Case cases[] = {
        {"a client takes a welcome", FrameStream::Side::Client, BSON("t" << "welcome" << "v" << 1), true},
        {"a client takes a refusal", FrameStream::Side::Client, BSON("t" << "refuse" << "error" << "x"), true},
        {"a client refuses a welcome of another version", FrameStream::Side::Client, BSON("t" << "welcome" << "v" << 2),
         false},
        {"a client refuses a reply before the welcome", FrameStream::Side::Client,
         BSON("t" << "rep" << "id" << 1LL << "result" << bson::BSONObj()), false},
        {"a server takes a hello of any version", FrameStream::Side::Server,
         BSON("t" << "hello" << "v" << 9 << "service" << "s"), true},
        {"a server refuses a ping before the hello", FrameStream::Side::Server, BSON("t" << "ping"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStream stream(c.side);
        const std::string bytes = bytesOf(c.first);
        // There are just two outcomes: one frame and a usable stream, or no frame and a broken
        // one. A greeting that was silently ignored would fail one of the two checks.
        EXPECT_EQ(stream.receive(bytes.data(), bytes.size()).size(), c.taken ? 1u : 0u);
        EXPECT_EQ(stream.broken(), !c.taken);
    }
}

}  // namespace
