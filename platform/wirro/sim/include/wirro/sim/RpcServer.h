#pragma once
// A server of the wire (wirro/Frame.h) on a loopback address, with one I/O thread on which the
// handler runs. Plain TCP, or TLS with a certificate and its key.

#include <wirro/sim/ServerSession.h>

#include <chrono>
#include <memory>
#include <string>

namespace wirro::sim {

// Where and how the server listens.
struct RpcServerOptions {
    // Loopback only; port 0 lets the system choose.
    std::string listen = "127.0.0.1:0";
    // Both set: TLS.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
    // A connection that sends nothing for this long is closed as lost.
    std::chrono::milliseconds silenceLimit{30000};
};

// A loopback server of the wire with one handler.
class RpcServer {
public:
    // Listens at once; throws std::runtime_error for an address that is not loopback, a port that
    // cannot be bound, or TLS files that cannot be read.
    RpcServer(RpcServerOptions options, Handler handler);
    // Closes every connection and stops.
    ~RpcServer();
    RpcServer(const RpcServer&) = delete;
    RpcServer& operator=(const RpcServer&) = delete;

    unsigned short port() const;
    bool isTls() const;

    // The next hello is refused with the GBK text, and the connection closed.
    void refuseNext(const std::string& gbkText);
    // Closes every connection at once, without a bye.
    void dropAll();
    // Sends the push to every connection that said hello.
    void push(const std::string& name, const bson::BSONObj& body);

    // Connections open after their hello.
    int connectionCount() const;
    // Connections closed for a bad frame or for silence.
    long long lostConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace wirro::sim
