/*
 * Plays the server's side of one simulated client connection without touching a socket: bytes go
 * in through receive(), and the frames to send, with the close decision and its reason, come back
 * in an Output. Each decoded frame goes to onFrame(), which answers greetings and pings itself and
 * passes requests and subscriptions to the handler. A handler's answer may name a fault, which
 * sendSpoiled() applies to the encoded reply. Closing and muting are remembered between calls, so
 * later input gets no answer.
 */
#include "wirro/sim/ServerSession.h"

#include <kestu/Charset.h>

namespace wirro::sim {

namespace {

std::string gbk(const std::string& utf8) {
    std::string text = utf8;
    kestu::safeUtf82Gbk(text);
    return text;
}

}  // namespace

ServerSession::ServerSession(long long connection, Handler handler, RefusalSource refusal)
    : m_connection(connection), m_handler(std::move(handler)), m_refusal(std::move(refusal)) {}

ServerSession::Output ServerSession::receive(const char* data, std::size_t size) {
    Output output;
    if (m_closing) {
        return output;
    }
    // Frames decoded before a malformed one are still answered; broken() is checked only after the
    // loop. A frame that closes the session discards those behind it in the same chunk.
    for (const Frame& frame : m_frames.receive(data, size)) {
        onFrame(frame, output);
        if (output.close) {
            m_closing = true;
            return output;
        }
    }
    if (m_frames.broken()) {
        m_closing = true;
        output.close = true;
        output.lost = true;
        output.why = "the client sent " + m_frames.failure();
    }
    return output;
}

void ServerSession::onFrame(const Frame& frame, Output& output) {
    Frame answer;
    switch (frame.kind) {
    case FrameKind::Hello: {
        // The refusal source is asked first, so its text wins over a version mismatch.
        std::optional<std::string> refusal = m_refusal ? m_refusal() : std::nullopt;
        if (!refusal && frame.version != protocolVersion) {
            refusal = gbk("客户端版本不兼容");
        }
        if (refusal) {
            answer.kind = FrameKind::Refuse;
            answer.text = *refusal;
            output.sends.push_back({encodeFrame(answer)});
            output.close = true;
            output.why = "refused";
            return;
        }
        m_greeted = true;
        answer.kind = FrameKind::Welcome;
        output.sends.push_back({encodeFrame(answer)});
        return;
    }
    case FrameKind::Request:
    case FrameKind::Subscribe: {
        const Request request{m_connection, frame.id, frame.kind == FrameKind::Subscribe, frame.name, frame.body};
        const Answer reply = m_handler ? m_handler(request) : Answer::none();
        // The handler has already run by now, so a muted session still has the request's side
        // effects and withholds only the reply.
        if (reply.kind == Answer::Kind::None || m_mute) {
            return;
        }
        answer.kind = FrameKind::Reply;
        answer.id = frame.id;
        if (reply.kind == Answer::Kind::Error) {
            // A reply's error is never the empty document: that would read as a result.
            answer.error = reply.document.isEmpty() ? BSON("code" << -1) : reply.document;
        } else {
            answer.body = reply.document;
        }
        sendSpoiled(answer, reply, output);
        return;
    }
    case FrameKind::Ping:
        if (m_mute) {
            return;
        }
        answer.kind = FrameKind::Pong;
        output.sends.push_back({encodeFrame(answer)});
        return;
    case FrameKind::Bye:
        output.close = true;
        output.why = "the client said bye";
        return;
    default:
        return;
    }
}

void ServerSession::sendSpoiled(Frame reply, const Answer& answer, Output& output) {
    std::string frame = encodeFrame(reply);
    switch (answer.fault) {
    case ReplyFault::None: break;
    case ReplyFault::DropMidFrame:
        // A 40-byte frame goes out as its first 20 bytes, followed by the close.
        frame.resize(frame.size() / 2);
        output.close = true;
        output.why = "dropped mid-frame";
        break;
    case ReplyFault::CutShort:
        frame.resize(frame.size() / 2);
        // The connection stays open here, so the client is left waiting for the rest of the frame;
        // muting keeps later replies and pongs from filling the gap.
        m_mute = true;
        break;
    case ReplyFault::BadLength: frame.replace(0, 4, "\xff\xff\xff\x7f", 4); break;
    case ReplyFault::BadType:
        reply.kind = FrameKind::Welcome;
        frame = encodeFrame(reply);
        break;
    case ReplyFault::BadCount:
        output.sends.push_back({frame, answer.delay});
        // The intact reply is already queued, so the client gets two: for id 7, one with id 7 and
        // one with id 1000007.
        reply.id += 1000000;
        frame = encodeFrame(reply);
        break;
    }
    output.sends.push_back({std::move(frame), answer.delay});
}

}  // namespace wirro::sim
