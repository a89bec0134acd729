#pragma once
// The machinery behind a client: its I/O thread with the connection and the pending requests,
// and its delivery thread. Everything below "I/O thread state" is touched on the I/O thread only.

#include "DeliveryQueue.h"

#include "wirro/Address.h"
#include "wirro/Frame.h"
#include "wirro/RPCClient.h"
#include "wirro/RPCEngine.h"
#include "wirro/detail/Stream.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wirro::detail {

// A reply or a failure: the result, and the error (empty on success).
struct Outcome {
    bson::BSONObj result;
    bson::BSONObj error;
};

// The threads and the connection of one client.
class ClientCore {
public:
    // What the engine makes a client from.
    struct Settings {
        std::string name;
        std::string serviceType;
        std::string address;
        // Resolved against the configuration folder; "" when a relative path had no folder.
        std::string certificateFile;
        TlsMode tls = TlsMode::Auto;
        RPCTiming timing;
    };

    explicit ClientCore(Settings settings);
    ~ClientCore();
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    bool isConnected() const { return m_connected; }
    void setProxy(const ProxyInfo& proxy);
    void setAddress(const std::string& address);
    std::string localAddress() const;
    std::string remoteAddress() const;
    void setNotification(const NotificationFunc& function);

    // A request or a subscription, waited for; later replies of a subscription go to callback.
    Outcome call(FrameKind kind, const std::string& name, const bson::BSONObj& body, const RPCCallback& callback,
                 long long* id);
    long long emit(FrameKind kind, const std::string& name, const bson::BSONObj& body, const RPCCallback& callback);
    long long connect(const RPCCallback& callback);
    long long disconnect(const RPCCallback& callback);

    // See NetClient::retire.
    static void retire(const std::shared_ptr<ClientCore>& core);

private:
    // One synchronous caller's answer, given once, by a reply, a failure or the client's end.
    struct SyncSlot {
        std::promise<Outcome> promise;
        std::atomic<bool> given{false};
        void give(Outcome outcome);
    };

    // A request or subscription waiting for its replies.
    struct Pending {
        RPCCallback callback;
        std::shared_ptr<SyncSlot> slot;
        bool subscription = false;
        std::unique_ptr<boost::asio::steady_timer> timer;
    };

    // One connection, from the first connect step to its close.
    struct Link {
        Link(boost::asio::io_context& io);
        boost::asio::ssl::context tlsContext;
        Stream stream;
        boost::asio::ip::tcp::resolver resolver;
        boost::asio::steady_timer timer;
        boost::asio::streambuf proxyReply{8192};
        FrameStream frames{FrameStream::Side::Client};
        std::array<char, 1 << 16> readBuffer{};
        std::deque<std::string> writes;
        bool writing = false;
        bool closeAfterWrites = false;
        std::chrono::steady_clock::time_point lastReceived;
        bool pingSent = false;
        Endpoint target;
        bool viaProxy = false;
        ProxyInfo proxy;
    };

    enum class State { Idle, Connecting, Connected, Closing };

    // A CONNECT_FUNC subscription.
    struct Waiter {
        long long id;
        RPCCallback callback;
    };

    long long nextId() { return m_nextId++; }
    void configure(const std::string& address);
    void deliver(const RPCCallback& callback, Outcome outcome, bool local);
    void notifyPush(const std::string& name, const bson::BSONObj& body);

    // I/O thread.
    void startRequest(FrameKind kind, long long id, const std::string& name, const bson::BSONObj& body,
                      RPCCallback callback, std::shared_ptr<SyncSlot> slot);
    void answer(Pending& pending, Outcome outcome, bool local);
    void startConnect();
    void connectTcp(const std::shared_ptr<Link>& link, const Endpoint& endpoint);
    void askProxy(const std::shared_ptr<Link>& link);
    void startTls(const std::shared_ptr<Link>& link);
    void sayHello(const std::shared_ptr<Link>& link);
    void send(const std::shared_ptr<Link>& link, const Frame& frame);
    void writeNext(const std::shared_ptr<Link>& link);
    void readNext(const std::shared_ptr<Link>& link);
    void onFrame(const std::shared_ptr<Link>& link, Frame frame);
    void onWelcome(const std::shared_ptr<Link>& link);
    void armKeepalive(const std::shared_ptr<Link>& link);
    void onKeepalive(const std::shared_ptr<Link>& link);
    // The connection failed or broke: a connect under way fails with connectFailure, a standing
    // connection is lost, a closing one is closed.
    void fail(const std::shared_ptr<Link>& link, const std::string& why, const bson::BSONObj& connectFailure);
    void closeLink();
    void failPending();
    void startDisconnect(const RPCCallback& callback);
    void finishClose();
    void shutdown();

    const Settings m_settings;
    std::atomic<long long> m_nextId{1};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_retired{false};

    mutable std::mutex m_mutex;
    // The configured address as remoteAddress gives it, and its parts when it has them.
    std::string m_remote;
    std::optional<Endpoint> m_endpoint;
    ProxyInfo m_proxy;
    std::string m_localAddress;
    NotificationFunc m_notification;
    std::set<std::shared_ptr<SyncSlot>> m_syncSlots;

    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    DeliveryQueue m_delivery;

    // I/O thread state.
    State m_state = State::Idle;
    std::shared_ptr<Link> m_link;
    std::vector<Waiter> m_waiters;
    std::optional<Waiter> m_armed;
    std::vector<RPCCallback> m_disconnecting;
    bool m_connectAfterClose = false;
    std::map<long long, Pending> m_pending;

    std::thread m_ioThread;
};

}  // namespace wirro::detail
