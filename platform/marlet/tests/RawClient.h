#pragma once

#include "marlet/wire/Frame.h"
#include "marlet_wire.pb.h"

#include <boost/asio.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace marlet::testing {

// A client of the simulated server that speaks the wire message by message, for tests that
// look at what the server sends or that send it what no real client would.
class RawClient {
public:
    explicit RawClient(int port) : m_socket(m_io) {
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    }

    void sendBytes(const std::string& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    void send(const wire::ClientMessage& message) { sendBytes(wire::frameOf(message)); }

    void hello(const std::string& site, std::uint32_t version = wire::kProtocolVersion) {
        wire::ClientMessage message;
        message.mutable_hello()->set_version(version);
        message.mutable_hello()->set_site(site);
        send(message);
    }

    void subscribe(std::int64_t id, const std::string& market, const std::string& code, std::int32_t type,
                   bool initial = false, std::int32_t firstCount = 1) {
        wire::ClientMessage message;
        wire::Subscribe& subscribe = *message.mutable_subscribe();
        subscribe.set_id(id);
        subscribe.set_market(market);
        subscribe.set_code(code);
        subscribe.set_type(type);
        subscribe.set_first_count(firstCount);
        subscribe.set_initial(initial);
        send(message);
    }

    void ping(std::int64_t nonce) {
        wire::ClientMessage message;
        message.mutable_ping()->set_nonce(nonce);
        send(message);
    }

    // The next message; nothing when the server closed the connection or sent nothing in time.
    std::optional<wire::ServerMessage> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        // One deadline covers the whole call, so a frame that arrives in many small pieces does
        // not get a fresh timeout for each read.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // Buffered frames are handed out before the socket is read: one read may have brought
            // several, and they can still be taken after the server has closed.
            if (const auto frame = m_reader.next()) {
                wire::ServerMessage message;
                if (!message.ParseFromArray(frame->data(), static_cast<int>(frame->size()))) {
                    return std::nullopt;
                }
                return message;
            }
            if (m_closed || !readSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // Reads until the server closes the connection; false when it stays open until the timeout.
    bool closedByServer(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Frames that arrive meanwhile stay in the reader, where receive can still find them.
        while (!m_closed && readSome(deadline)) {
        }
        return m_closed;
    }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        bool finished = false;
        bool aborted = false;
        const std::span<char> room = m_reader.prepare(64 * 1024);
        // The handler writes to locals of this call by reference, so it must have run before the
        // function returns.
        m_socket.async_read_some(boost::asio::buffer(room.data(), room.size()),
                                 [&](const boost::system::error_code& error, std::size_t count) {
                                     finished = true;
                                     if (error == boost::asio::error::operation_aborted) {
                                         aborted = true;
                                     } else if (error) {
                                         m_closed = true;
                                     } else {
                                         m_reader.commit(count);
                                     }
                                 });
        // An io_context that has run out of work stays stopped until restart; without it a second
        // read would return at once.
        m_io.restart();
        m_io.run_until(deadline);
        // At the deadline the read is still pending. cancel completes it with operation_aborted
        // and the second run delivers that to the handler, which leaves m_closed false: a timeout
        // is not a close.
        if (!finished) {
            m_socket.cancel();
            m_io.restart();
            m_io.run();
        }
        return finished && !aborted && !m_closed;
    }

    // Declared before the socket, which is built on it and has to be destroyed first.
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    wire::FrameReader m_reader;
    bool m_closed = false;
};

}  // namespace marlet::testing
