#pragma once
// The server side of one connection of the wire (wirro/Frame.h), without the socket: what the
// server sends in answer to the bytes it reads. The simulated servers run one per connection.

#include <wirro/Frame.h>

#include <bsoncompat/bson.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wirro::sim {

// A request or subscription as a connection read it.
struct Request {
    long long connection = 0;
    long long id = 0;
    bool subscription = false;
    std::string name;
    bson::BSONObj body;
};

// How a reply goes wrong on the wire.
enum class ReplyFault {
    None,
    DropMidFrame,  // half of its frame, then the connection closes
    CutShort,      // half of its frame, then the connection says nothing more but stays open
    BadLength,     // a length prefix far over the largest document
    BadType,       // a welcome where the reply belongs
    BadCount,      // sent twice, the second time for an id no request has
};

// What the server sends back to a request, and after how long.
struct Answer {
    enum class Kind { Result, Error, None };
    Kind kind = Kind::Result;
    bson::BSONObj document;
    std::chrono::milliseconds delay{0};
    ReplyFault fault = ReplyFault::None;

    static Answer result(bson::BSONObj document) { return {Kind::Result, document.getOwned()}; }
    static Answer error(bson::BSONObj document) { return {Kind::Error, document.getOwned()}; }
    static Answer none() { return {Kind::None, bson::BSONObj()}; }
};

// Answers one request; runs on the thread that reads the connection.
using Handler = std::function<Answer(const Request&)>;
// The GBK text with which to refuse the next hello, if any.
using RefusalSource = std::function<std::optional<std::string>()>;

// The protocol of one server connection.
class ServerSession {
public:
    // A frame to send, now or after the delay.
    struct Send {
        std::string frame;
        std::chrono::milliseconds delay{0};
    };
    // What the bytes read asked of the connection.
    struct Output {
        std::vector<Send> sends;
        // Close once the sends are out; lost when the client broke the rules.
        bool close = false;
        bool lost = false;
        std::string why;
    };

    ServerSession(long long connection, Handler handler, RefusalSource refusal);

    Output receive(const char* data, std::size_t size);
    bool greeted() const { return m_greeted; }

private:
    void onFrame(const Frame& frame, Output& output);
    void sendSpoiled(Frame reply, const Answer& answer, Output& output);

    long long m_connection;
    Handler m_handler;
    RefusalSource m_refusal;
    FrameStream m_frames{FrameStream::Side::Server};
    bool m_greeted = false;
    bool m_closing = false;
    // After a reply cut short nothing more is sent.
    bool m_mute = false;
};

}  // namespace wirro::sim
