/*
 * Connects an RPCClient to a server through a small HTTP CONNECT proxy and checks what passed
 * through it. ConnectProxy answers on its own thread: it reads the request head, refuses it or
 * opens a tunnel, and then copies bytes until both directions end. The tests see its work through
 * tunnels() and askedFor(). It accepts a single connection, so every block creates its own proxy,
 * and the client has to be given the proxy before it connects.
 */
#include "ClientFixture.h"

#include <kestu/RQError.h>

#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>


namespace {

using namespace wirro;
using namespace wirro::testing;
using boost::asio::ip::tcp;

// An HTTP CONNECT proxy for one connection: it checks the credentials when asked to, opens the
// tunnel to a loopback target and copies bytes both ways.
class ConnectProxy {
public:
    // The credentials are expected in their Base64 form, and an empty string means that none are
    // checked. Port 0 lets the system choose a free port, so tests do not collide.
    explicit ConnectProxy(std::string expectedCredentials = std::string())
        : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}),
          m_expected(std::move(expectedCredentials)),
          m_thread([this] { serve(); }) {}
    // serve() may be blocked in accept or in a read. Shutting the sockets down makes those calls
    // return, and without that the join would wait forever.
    ~ConnectProxy() {
        ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);
        // A value of -1 means that there is no socket to shut down.
        for (const int socket : {m_client.load(), m_target.load()}) {
            if (socket >= 0) {
                ::shutdown(socket, SHUT_RDWR);
            }
        }
        m_thread.join();
    }
    // The acceptor is bound in the constructor, so the port is known before the thread accepts
    // anything.
    unsigned short port() const { return m_acceptor.local_endpoint().port(); }
    int tunnels() const { return m_tunnels; }
    bool askedFor(const std::string& text) const {
        // The head is written by the proxy's thread while the test's thread asks for it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_head.find(text) != std::string::npos;
    }

private:
    void serve() {
        tcp::socket client(m_io);
        boost::system::error_code error;
        m_acceptor.accept(client, error);
        if (error) {
            return;
        }
        m_client = client.native_handle();
        boost::asio::streambuf request;
        // The size ends just after the blank line, while the buffer may already hold more, so the
        // head is cut to that size.
        const std::size_t size = boost::asio::read_until(client, request, "\r\n\r\n", error);
        if (error) {
            return;
        }
        const auto begin = boost::asio::buffers_begin(request.data());
        const std::string head(begin, begin + static_cast<std::ptrdiff_t>(size));
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_head = head;
        }
        const std::string authorization = "Proxy-Authorization: Basic " + m_expected + "\r\n";
        const std::size_t target = head.rfind(':', head.find(" HTTP/1.1"));
        // rfind from position 0 tests for a prefix, so only loopback targets pass. A wrong target
        // and missing credentials get the same 407 answer.
        if (head.rfind("CONNECT 127.0.0.1:", 0) != 0 || target == std::string::npos ||
            (!m_expected.empty() && head.find(authorization) == std::string::npos)) {
            boost::asio::write(client, boost::asio::buffer(std::string("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")),
                               error);
            return;
        }
        tcp::socket upstream(m_io);
        upstream.connect({boost::asio::ip::make_address("127.0.0.1"),
                          static_cast<unsigned short>(std::stoi(head.substr(target + 1)))},
                         error);
        if (error) {
            return;
        }
        m_target = upstream.native_handle();
        // Counted before the answer goes out, so a client that has connected through the tunnel
        // can rely on tunnels() being 1.
        ++m_tunnels;
        boost::asio::write(client, boost::asio::buffer(std::string("HTTP/1.1 200 Connection established\r\n\r\n")), error);
        // Each direction needs its own blocking loop. The second thread refers to both local
        // sockets, so it is joined before they go out of scope.
        std::thread back([&] { copy(upstream, client); });
        copy(client, upstream);
        back.join();
        // The sockets close on return, so the destructor must no longer find their descriptors
        // here.
        m_client = -1;
        m_target = -1;
    }

    // Copies until one end closes or fails, then ends only the sending half of the other socket.
    // The end of the stream is passed on that way, while bytes can still flow back in the opposite
    // direction.
    static void copy(tcp::socket& from, tcp::socket& to) {
        char buffer[4096];
        boost::system::error_code error;
        while (!error) {
            const std::size_t size = from.read_some(boost::asio::buffer(buffer), error);
            if (!error) {
                boost::asio::write(to, boost::asio::buffer(buffer, size), error);
            }
        }
        boost::system::error_code ignored;
        to.shutdown(tcp::socket::shutdown_send, ignored);
    }

    boost::asio::io_context m_io;
    tcp::acceptor m_acceptor;
    std::string m_expected;
    mutable std::mutex m_mutex;
    std::string m_head;
    std::atomic<int> m_client{-1};
    std::atomic<int> m_target{-1};
    std::atomic<int> m_tunnels{0};
    // Declared last, so it starts after all the members that serve() uses have been built.
    std::thread m_thread;
};

// User name and password are filled in even without credentials, so that only need_check decides
// whether they are sent.
ProxyInfo proxyAt(unsigned short port, bool credentials, const std::string& password = "pw") {
    ProxyInfo proxy;
    proxy.type = 1;
    proxy.ip = "127.0.0.1";
    proxy.port = port;
    proxy.need_check = credentials;
    proxy.username = "user";
    proxy.password = password;
    return proxy;
}

TEST_F(ClientTest, TypeOneGoesThroughAnHttpConnectProxy) {
    const std::unique_ptr<sim::RpcServer> server = serve();
    const std::string target = "CONNECT " + addressOf(server->port()) + " HTTP/1.1\r\n";
    {
        SCOPED_TRACE("with credentials");
        const ConnectProxy proxy("dXNlcjpwdw==");  // user:pw
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        client->setProxy(proxyAt(proxy.port(), true));
        CallbackLog log;
        ASSERT_TRUE(connect(*client, log)) << errorText(log.calls()[0].error);
        // The answer shows that the tunnel carries bytes both ways, not merely that it was opened.
        EXPECT_EQ(client->request("echo", BSON("n" << 2))["echo"]["n"].Int(), 2);
        EXPECT_EQ(proxy.tunnels(), 1);
        EXPECT_TRUE(proxy.askedFor(target));
    }
    {
        SCOPED_TRACE("without credentials");
        const ConnectProxy proxy;
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        client->setProxy(proxyAt(proxy.port(), false));
        CallbackLog log;
        ASSERT_TRUE(connect(*client, log));
        // The proxy info did hold a user name and password, so their absence from the head is due
        // to need_check.
        EXPECT_FALSE(proxy.askedFor("Proxy-Authorization"));
    }
    {
        SCOPED_TRACE("wrong credentials");
        const ConnectProxy proxy("dXNlcjpwdw==");
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        client->setProxy(proxyAt(proxy.port(), true, "wrong"));
        CallbackLog log;
        EXPECT_FALSE(connect(*client, log));
        EXPECT_EQ(errorCode(log.calls()[0].error), kestu::RQError::ConnectFailed);
        // The proxy was reached and answered 407, which gives a different text from a proxy that
        // cannot be reached, as in the last block.
        EXPECT_EQ(errorText(log.calls()[0].error), "代理服务器拒绝连接");
        EXPECT_EQ(proxy.tunnels(), 0);
    }
    {
        SCOPED_TRACE("type 0 connects straight");
        // This proxy is listening and its port is handed to the client, so a count of 0 shows that
        // the client passed it by and not that it was unavailable.
        const ConnectProxy proxy;
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        ProxyInfo direct = proxyAt(proxy.port(), false);
        direct.type = 0;
        client->setProxy(direct);
        CallbackLog log;
        ASSERT_TRUE(connect(*client, log));
        EXPECT_EQ(proxy.tunnels(), 0);
    }
    {
        SCOPED_TRACE("no proxy listens");
        const boost::shared_ptr<RPCClient> client = clientOf(addressOf(server->port()));
        // The server itself is running, so the failure can only come from the way to the proxy;
        // the client does not fall back to a direct connection.
        client->setProxy(proxyAt(closedPort(), false));
        CallbackLog log;
        EXPECT_FALSE(connect(*client, log));
        EXPECT_EQ(errorText(log.calls()[0].error), "代理服务器连接失败");
    }
}

}  // namespace
