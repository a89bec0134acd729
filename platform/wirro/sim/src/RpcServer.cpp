/*
 * Accepts loopback connections, with or without TLS, feeds their bytes to a ServerSession each and
 * sends back the frames it returns. A single thread runs the io_context, and after start-up the
 * connection map and the per-connection state are touched only there, so they have no lock. Calls
 * from other threads post work to that thread, set the refusal under a mutex or read atomic
 * counters. A connection goes from accept() through an optional handshake to a repeating read(),
 * and close() is the one place where it ends.
 */
#include "wirro/sim/RpcServer.h"

#include <wirro/Address.h>
#include <wirro/detail/Log.h>
#include <wirro/detail/Stream.h>

#include <kestu/Thread.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace wirro::sim {

namespace {

using boost::asio::ip::tcp;

void logServer(const std::string& text) {
    detail::logLine("dornsim", log4cxx::Level::getInfo(), text);
}

}  // namespace

struct RpcServer::Impl {
    // State of one client. Each pending read, write, handshake or delayed send captures a
    // ConnectionPtr, so the object outlives its removal from the map until the last of those
    // handlers is gone.
    struct Connection {
        Connection(Impl& server, long long id)
            : id(id),
              stream(server.io, server.tls),
              silence(server.io),
              session(
                  id, [&server](const Request& request) { return server.handle(request); },
                  [&server] { return server.takeRefusal(); }) {}

        long long id;
        detail::Stream stream;
        boost::asio::steady_timer silence;
        ServerSession session;
        std::array<char, 1 << 16> buffer{};
        std::deque<std::string> writes;
        bool writing = false;
        // Set once the session asks to close: queued frames still go out, but pushes and delayed
        // replies are no longer added.
        bool closeAfterWrites = false;
        // True once this connection has been added to greeted, so that close() subtracts just
        // those that were added.
        bool counted = false;
        bool open = true;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    Impl(RpcServerOptions options, Handler handler)
        : options(std::move(options)),
          handler(std::move(handler)),
          tls(boost::asio::ssl::context::tls_server),
          acceptor(io),
          work(boost::asio::make_work_guard(io)) {}

    // Callback for the sessions. It logs the request first, so a request is recorded even if the
    // handler throws, and without a handler the answer is none.
    Answer handle(const Request& request) {
        logServer("connection " + std::to_string(request.connection) + ": " + (request.subscription ? "sub " : "req ") +
                  std::to_string(request.id) + " \"" + request.name + "\" of " + std::to_string(request.body.objsize()) +
                  " bytes");
        return handler ? handler(request) : Answer::none();
    }

    // Swapping with an empty optional reads and clears the refusal under one lock, so each refusal
    // is handed out once.
    std::optional<std::string> takeRefusal() {
        const std::lock_guard<std::mutex> lock(mutex);
        std::optional<std::string> text;
        text.swap(refusal);
        return text;
    }

    void accept() {
        // The socket to accept into belongs to the Connection, so the object exists before a
        // client does. Ids start at 1, and a failed accept uses one up, so gaps are possible.
        const auto connection = std::make_shared<Connection>(*this, ++lastId);
        acceptor.async_accept(connection->stream.socket(), [this, connection](const boost::system::error_code& error) {
            if (error) {
                // Closing the acceptor in the destructor aborts the pending accept, which ends the
                // chain. After other errors the server keeps listening.
                if (error != boost::asio::error::operation_aborted) {
                    accept();
                }
                return;
            }
            connections[connection->id] = connection;
            // A client may already be gone, in which case the lookup fails and the log shows a
            // default endpoint instead of an exception being thrown.
            boost::system::error_code ignored;
            const tcp::endpoint peer = connection->stream.socket().remote_endpoint(ignored);
            logServer("connection " + std::to_string(connection->id) + " from " + peer.address().to_string() + ":" +
                      std::to_string(peer.port()));
            if (useTls) {
                connection->stream.useTls();
                connection->stream.tls().async_handshake(boost::asio::ssl::stream_base::server,
                                                         [this, connection](const boost::system::error_code& error) {
                                                             if (error) {
                                                                 close(connection, "TLS handshake failed", false);
                                                                 return;
                                                             }
                                                             read(connection);
                                                         });
            } else {
                read(connection);
            }
            // Starts the next accept without waiting for the handshake, so a slow client doesn't
            // hold up others.
            accept();
        });
    }

    void read(const ConnectionPtr& connection) {
        // Setting a new expiry cancels the previous wait, whose handler then sees an error and
        // does nothing. With a limit of 5000 ms and data at 4000 ms, the deadline moves to 9000
        // ms. Any received bytes count, even part of a frame.
        connection->silence.expires_after(options.silenceLimit);
        connection->silence.async_wait([this, connection](const boost::system::error_code& error) {
            if (!error) {
                close(connection, "silent for " + std::to_string(options.silenceLimit.count()) + " ms", true);
            }
        });
        connection->stream.asyncReadSome(
            boost::asio::buffer(connection->buffer),
            [this, connection](const boost::system::error_code& error, std::size_t size) {
                // A read can complete after a write error or dropAll() has closed the connection.
                // Without this check its data would still reach the session.
                if (!connection->open) {
                    return;
                }
                if (error) {
                    close(connection, error == boost::asio::error::eof ? "the client closed" : error.message(), false);
                    return;
                }
                const ServerSession::Output output = connection->session.receive(connection->buffer.data(), size);
                // Guarded by counted because greeted() may stay true on later reads, while the
                // counter must rise once per connection.
                if (connection->session.greeted() && !connection->counted) {
                    connection->counted = true;
                    ++greeted;
                }
                for (const ServerSession::Send& send : output.sends) {
                    sendLater(connection, send);
                }
                // Frames returned together with the close are already queued. If a write is
                // running, writeNext() closes once the queue is empty; otherwise the close happens
                // here. No new read starts, but the silence timer from this one still runs and
                // ends a write that stalls.
                if (output.close) {
                    if (output.lost) {
                        ++lost;
                    }
                    logServer("connection " + std::to_string(connection->id) + " closing: " + output.why);
                    connection->closeAfterWrites = true;
                    if (!connection->writing) {
                        close(connection, output.why, false);
                    }
                    return;
                }
                read(connection);
            });
    }

    void sendLater(const ConnectionPtr& connection, const ServerSession::Send& send) {
        if (send.delay.count() <= 0) {
            write(connection, send.frame);
            return;
        }
        // The handler captures the timer because destroying it would cancel the wait. Delayed
        // frames don't hold back later ones: a reply delayed by 200 ms goes out after an undelayed
        // one produced 50 ms later. close() doesn't cancel this timer, so the handler checks the
        // state itself.
        const auto timer = std::make_shared<boost::asio::steady_timer>(io, send.delay);
        timer->async_wait([this, connection, timer, frame = send.frame](const boost::system::error_code& error) {
            if (!error && connection->open && !connection->closeAfterWrites) {
                write(connection, frame);
            }
        });
    }

    void write(const ConnectionPtr& connection, std::string frame) {
        if (!connection->open) {
            return;
        }
        connection->writes.push_back(std::move(frame));
        // One write runs at a time, since overlapping writes on a stream could mix their bytes.
        // Frames arriving meanwhile wait in the queue and leave in order.
        if (!connection->writing) {
            writeNext(connection);
        }
    }

    void writeNext(const ConnectionPtr& connection) {
        if (connection->writes.empty()) {
            connection->writing = false;
            if (connection->closeAfterWrites) {
                close(connection, "done", false);
            }
            return;
        }
        connection->writing = true;
        // The buffer points into the front string, which therefore stays queued until the write
        // completes. Adding to the back of a deque doesn't move it.
        connection->stream.asyncWrite(boost::asio::buffer(connection->writes.front()),
                                      [this, connection](const boost::system::error_code& error, std::size_t) {
                                          if (!connection->open) {
                                              return;
                                          }
                                          if (error) {
                                              close(connection, "write failed: " + error.message(), false);
                                              return;
                                          }
                                          connection->writes.pop_front();
                                          writeNext(connection);
                                      });
    }

    void close(const ConnectionPtr& connection, const std::string& why, bool countAsLost) {
        // Several handlers may try to close the same connection. Only the first gets through, so
        // the counters change once and the first reason is the one logged.
        if (!connection->open) {
            return;
        }
        connection->open = false;
        if (countAsLost) {
            ++lost;
        }
        if (connection->counted) {
            --greeted;
        }
        connection->silence.cancel();
        connection->stream.close();
        // The argument must not refer to the map's own element, because this erase would destroy
        // it before the log line below uses it.
        connections.erase(connection->id);
        logServer("connection " + std::to_string(connection->id) + " closed: " + why);
    }

    RpcServerOptions options;
    Handler handler;
    // Declared before the acceptor, the work guard and the connections, which are built on it and
    // must be destroyed before it.
    boost::asio::io_context io;
    boost::asio::ssl::context tls;
    bool useTls = false;
    tcp::acceptor acceptor;
    // Keeps io.run() from returning when nothing is pending.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::thread thread;
    unsigned short port = 0;
    long long lastId = 0;
    std::map<long long, ConnectionPtr> connections;
    std::mutex mutex;
    std::optional<std::string> refusal;
    std::atomic<int> greeted{0};
    std::atomic<long long> lost{0};
};

// Each check that throws comes before the thread starts, because unwinding past a running
// std::thread would end the program. When the constructor returns, the socket is already
// listening.
RpcServer::RpcServer(RpcServerOptions options, Handler handler)
    : m_impl(std::make_unique<Impl>(std::move(options), std::move(handler))) {
    Impl& impl = *m_impl;
    const std::optional<Endpoint> listen = parseAddress(impl.options.listen, true);
    if (!listen || !isLoopbackHost(listen->host)) {
        throw std::runtime_error("the server listens on a loopback address only, not \"" + impl.options.listen + "\"");
    }
    // Either file name turns TLS on, and then both must load: naming just one ends in the
    // exception below. The key is tried only after the certificate, so the first error is the one
    // reported.
    if (!impl.options.tlsCertificateFile.empty() || !impl.options.tlsKeyFile.empty()) {
        boost::system::error_code error;
        impl.tls.use_certificate_chain_file(impl.options.tlsCertificateFile, error);
        if (!error) {
            impl.tls.use_private_key_file(impl.options.tlsKeyFile, boost::asio::ssl::context::pem, error);
        }
        if (error) {
            throw std::runtime_error("cannot use the TLS certificate and key: " + error.message());
        }
        impl.useTls = true;
    }
    // make_address takes numeric addresses only and doesn't resolve names.
    const std::string host = listen->host == "localhost" ? "127.0.0.1" : listen->host;
    boost::system::error_code error;
    const tcp::endpoint endpoint(boost::asio::ip::make_address(host, error), listen->port);
    impl.acceptor.open(endpoint.protocol(), error);
    if (!error) {
        // Must come before bind to have effect. It lets a restarted server take a port that still
        // has old connections winding down.
        impl.acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        impl.acceptor.bind(endpoint, error);
    }
    if (!error) {
        impl.acceptor.listen(boost::asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        throw std::runtime_error("cannot listen on " + impl.options.listen + ": " + error.message());
    }
    // Read back from the socket, so if port 0 was requested this holds the one the system chose.
    // It doesn't change afterwards, so port() needs no lock.
    impl.port = impl.acceptor.local_endpoint().port();
    logServer("listening on " + Endpoint{host, impl.port}.text() + (impl.useTls ? " with TLS" : ""));
    impl.accept();
    impl.thread = std::thread([&impl] {
        kestu::setThreadName("dornsim-io");
        impl.io.run();
    });
}

// Closes everything on the I/O thread, then stops the loop so that pending delayed replies can't
// keep it running. The join must finish before m_impl goes, as handlers use it. That thread can't
// join itself, so the destructor must not run there.
RpcServer::~RpcServer() {
    Impl& impl = *m_impl;
    boost::asio::post(impl.io, [&impl] {
        boost::system::error_code ignored;
        impl.acceptor.close(ignored);
        // Iterates over a copy because close() erases from the map. The copy also keeps each
        // connection alive during the call.
        for (const auto& [id, connection] : std::map(impl.connections)) {
            impl.close(connection, "the server stops", false);
        }
        impl.io.stop();
    });
    impl.work.reset();
    impl.thread.join();
}

unsigned short RpcServer::port() const {
    return m_impl->port;
}

bool RpcServer::isTls() const {
    return m_impl->useTls;
}

void RpcServer::refuseNext(const std::string& gbkText) {
    const std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Holds one text: a second call before a client has taken the first replaces it.
    m_impl->refusal = gbkText;
}

// Returns before the connections are closed. They don't count as lost, since the drop is
// deliberate.
void RpcServer::dropAll() {
    Impl& impl = *m_impl;
    boost::asio::post(impl.io, [&impl] {
        for (const auto& [id, connection] : std::map(impl.connections)) {
            impl.close(connection, "dropped", false);
        }
    });
}

void RpcServer::push(const std::string& name, const bson::BSONObj& body) {
    Frame frame;
    frame.kind = FrameKind::Push;
    frame.name = name;
    frame.body = body;
    Impl& impl = *m_impl;
    // The frame is encoded once on the calling thread and copied into each queue. Connections that
    // haven't greeted or are closing are skipped. write() only queues or starts a send, so the map
    // can be walked directly.
    boost::asio::post(impl.io, [&impl, bytes = encodeFrame(frame)] {
        for (const auto& [id, connection] : impl.connections) {
            if (connection->counted && !connection->closeAfterWrites) {
                impl.write(connection, bytes);
            }
        }
    });
}

// Counts greeted connections only, so a client still in its handshake isn't included.
int RpcServer::connectionCount() const {
    return m_impl->greeted;
}

// A running total that never falls: silent connections plus those the session reported as lost.
long long RpcServer::lostConnections() const {
    return m_impl->lost;
}

}  // namespace wirro::sim
