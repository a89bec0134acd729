#pragma once
// One TCP connection that carries either TLS or plain bytes, chosen before its first byte.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include <utility>

namespace wirro::detail {

class Stream {
public:
    // The context must outlive the stream; it is only used when useTls is set.
    Stream(boost::asio::io_context& io, boost::asio::ssl::context& context) : m_stream(io, context) {}

    boost::asio::ip::tcp::socket& socket() { return m_stream.next_layer(); }
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket>& tls() { return m_stream; }

    void useTls() { m_tls = true; }
    bool isTls() const { return m_tls; }

    template <class Buffers, class Handler>
    void asyncWrite(const Buffers& buffers, Handler&& handler) {
        if (m_tls) {
            boost::asio::async_write(m_stream, buffers, std::forward<Handler>(handler));
        } else {
            boost::asio::async_write(socket(), buffers, std::forward<Handler>(handler));
        }
    }

    template <class Handler>
    void asyncReadSome(const boost::asio::mutable_buffer& buffer, Handler&& handler) {
        if (m_tls) {
            m_stream.async_read_some(buffer, std::forward<Handler>(handler));
        } else {
            socket().async_read_some(buffer, std::forward<Handler>(handler));
        }
    }

    // Closes the socket at once; pending operations end with operation_aborted.
    void close() {
        boost::system::error_code ignored;
        socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket().close(ignored);
    }

private:
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> m_stream;
    bool m_tls = false;
};

}  // namespace wirro::detail
