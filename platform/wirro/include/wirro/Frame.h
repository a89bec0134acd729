#pragma once
// The wire of the RPC library. Each frame is one BSON document, its leading int32 being its
// length; its string "t" names the kind:
//     hello {v, service}   client -> server, first        welcome {v}     server -> client
//     refuse {error: GBK}  server -> client, then closes  bye             either side, then closes
//     req {id, name, body} and sub {id, name, body}       client -> server
//     rep {id, result} or rep {id, error}                 server -> client, for a req or a sub
//     push {name, body}    server -> client               ping, pong      either side
// A frame that breaks these rules is bad, and a bad frame ends the connection.

#include <bsoncompat/bson.h>

#include <cstddef>
#include <string>
#include <vector>

namespace wirro {

inline constexpr int protocolVersion = 1;
// The deepest a frame may nest, the frame itself being level 1: what the BSON library still
// prints and compares without running out of stack.
inline constexpr int maxFrameNesting = bson::BSONObj::maxToStringRecursionDepth;

// The kinds of frame, named on the wire by "t".
enum class FrameKind { Hello, Welcome, Refuse, Request, Subscribe, Reply, Push, Ping, Pong, Bye };

// One frame as read or to be sent; which fields count depends on its kind.
struct Frame {
    FrameKind kind = FrameKind::Ping;
    // Request, Subscribe, Reply.
    long long id = 0;
    // Request, Subscribe, Push; the service type of a Hello.
    std::string name;
    // The parameters of a Request, Subscribe or Push; the result of a Reply.
    bson::BSONObj body;
    // The error of a Reply, the empty document for a result.
    bson::BSONObj error;
    // The GBK text of a Refuse.
    std::string text;
    // Hello, Welcome.
    int version = protocolVersion;
};

// The bytes of the frame.
std::string encodeFrame(const Frame& frame);

// The frames that one side of a connection reads, checked as they arrive: the length before the
// rest is waited for (5 bytes to bson::maxDocumentSize), the document (bson::documentFromBytes),
// its nesting (maxFrameNesting), its fields, and whether that side takes that kind at that point.
class FrameStream {
public:
    enum class Side { Client, Server };

    explicit FrameStream(Side side);

    // The frames that the bytes complete, in order. The first bad frame breaks the stream: the
    // frames before it are returned, and nothing is read any more.
    std::vector<Frame> receive(const char* data, std::size_t size);

    bool broken() const { return !m_failure.empty(); }
    // Why the stream broke, for the log; it never quotes the frame.
    const std::string& failure() const { return m_failure; }

private:
    bool accept(const Frame& frame);

    Side m_side;
    bool m_greeted = false;
    std::string m_buffer;
    std::size_t m_start = 0;
    std::string m_failure;
};

}  // namespace wirro
