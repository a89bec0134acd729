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
        if (reply.kind == Answer::Kind::None) {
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
        output.sends.push_back({encodeFrame(answer), reply.delay});
        return;
    }
    case FrameKind::Ping:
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

}  // namespace wirro::sim
