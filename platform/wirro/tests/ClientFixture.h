#pragma once
// What the client tests share: fast waits, clients made through the engine, a server of the wire
// with a small handler, a closed port, and raw peers for the frames no sound peer sends.

#include <wirro/Frame.h>
#include <wirro/RPCEngine.h>
#include <wirro/sim/RpcServer.h>
#include <wirro/testing/CallbackLog.h>

#include <kestu/BsonText.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace wirro::testing {

using namespace std::chrono_literals;

// "echo" answers {"echo": body}, "silent" answers nothing, "fail" answers the error {code 7}.
inline sim::Answer echoHandler(const sim::Request& request) {
    if (request.name == "silent") {
        return sim::Answer::none();
    }
    if (request.name == "fail") {
        return sim::Answer::error(BSON("code" << 7 << "error" << "x"));
    }
    return sim::Answer::result(BSON("echo" << request.body));
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = 3s;
        RPCEngine::instance()->init(nullptr);
        RPCEngine::instance()->setTiming(timing);
    }
    void TearDown() override { RPCEngine::instance()->setTiming(RPCTiming()); }

    static boost::shared_ptr<RPCClient> clientOf(const std::string& address, TlsMode tls = TlsMode::Auto,
                                                 const std::string& certificate = std::string()) {
        RPCClientConfig config;
        config.serviceType = "test";
        config.serverAddress = address;
        config.tls = tls;
        config.certificateFile = certificate;
        return RPCEngine::instance()->createClientByConfig("test", config);
    }

    static std::unique_ptr<sim::RpcServer> serve(sim::RpcServerOptions options = {}, sim::Handler handler = echoHandler) {
        return std::make_unique<sim::RpcServer>(std::move(options), std::move(handler));
    }

    static std::string addressOf(unsigned short port) { return "127.0.0.1:" + std::to_string(port); }

    // A loopback port on which nothing listens.
    static unsigned short closedPort() {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return acceptor.local_endpoint().port();
    }

    // A client of the server, connected; the log keeps the connect callback's calls.
    static boost::shared_ptr<RPCClient> connectedTo(const sim::RpcServer& server, CallbackLog& log) {
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server.port()));
        EXPECT_TRUE(connect(*client, log));
        return client;
    }

    // A synchronous request on a thread of its own: the code of the error it throws, 0 for a reply.
    static std::future<int> requestInBackground(RPCClient& client, const std::string& name) {
        return std::async(std::launch::async, [&client, name] {
            try {
                client.request(name, bson::BSONObj());
                return 0;
            } catch (const bson::BSONObj& error) {
                return errorCode(error);
            }
        });
    }

    // Connects and waits for the outcome; the log holds the connect callback's calls.
    static bool connect(RPCClient& client, CallbackLog& log) {
        client.emitSubscribe(CONNECT_FUNC, kestu::bsonNull(), log.callback());
        return log.waitFor(1) && log.calls()[0].error.isEmpty();
    }
};

// A server that takes one connection, answers the hello with a welcome (or not), then sends the
// given bytes and reads until the client closes.
class RawServer {
public:
    explicit RawServer(std::string bytes, bool welcome = true)
        : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        m_thread = std::thread([this, bytes = std::move(bytes), welcome] { serve(bytes, welcome); });
    }
    // Wakes the blocking calls of its thread, then joins it.
    ~RawServer() {
        ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);
        const int connection = m_connection;
        if (connection >= 0) {
            ::shutdown(connection, SHUT_RDWR);
        }
        m_thread.join();
    }
    unsigned short port() const { return m_acceptor.local_endpoint().port(); }
    bool clientClosed() const { return m_closed; }

private:
    void serve(const std::string& bytes, bool welcome) {
        boost::asio::ip::tcp::socket socket(m_io);
        boost::system::error_code error;
        m_acceptor.accept(socket, error);
        if (error) {
            return;
        }
        m_connection = socket.native_handle();
        FrameStream frames(FrameStream::Side::Server);
        char buffer[4096];
        bool greeted = false;
        while (!greeted && !error) {
            const std::size_t size = socket.read_some(boost::asio::buffer(buffer), error);
            greeted = !error && !frames.receive(buffer, size).empty();
        }
        Frame hello;
        hello.kind = FrameKind::Welcome;
        const std::string out = (welcome ? encodeFrame(hello) : std::string()) + bytes;
        boost::asio::write(socket, boost::asio::buffer(out), error);
        while (!error) {
            socket.read_some(boost::asio::buffer(buffer), error);
        }
        m_connection = -1;
        m_closed = true;
    }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::atomic<int> m_connection{-1};
    std::atomic<bool> m_closed{false};
    std::thread m_thread;
};

}  // namespace wirro::testing
