#pragma once

#include "InboundReader.h"

#include <boost/asio.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolm::detail {

// A server the client may connect to.
struct Endpoint {
    std::string host;
    int port = 0;
    int timeoutMs = 5000;

    bool operator==(const Endpoint& other) const { return host == other.host && port == other.port; }
    std::string text() const { return host + ":" + std::to_string(port); }
};

// The connection of one quote site: it tries its servers in order until one greets it, reads
// what that server sends, and starts over when the connection drops. Everything runs on the
// client's I/O thread; what it reads goes to its listener there.
class SiteConnection {
public:
    // Hears, on the I/O thread, what the connection learns.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The servers to try, best first.
        virtual std::vector<Endpoint> candidates(int site) = 0;
        virtual std::string token() = 0;
        virtual void onWelcome(int site, const Endpoint& server, WelcomeEvent welcome) = 0;
        virtual void onRecords(RecordsEvent records) = 0;
        virtual void onTradeDate(int site, TradeDateEvent change) = 0;
        virtual void onRefused(int site, const Endpoint& server, const std::string& why) = 0;
        virtual void onDown(int site, const std::string& why) = 0;
        virtual void onAllFailed(int site) = 0;
    };

    SiteConnection(boost::asio::io_context& io, int site, std::string name, Listener& listener,
                   std::chrono::milliseconds retry, std::chrono::milliseconds silenceLimit);

    void start();
    // Drops the connection and starts over from the first candidate.
    void restart();
    void close();
    void send(const marlet::wire::ClientMessage& message);
    // Calls done once the server has answered a ping sent now (at once when not connected), so
    // that everything it sent before has been read.
    void sync(std::function<void()> done);

    bool live() const { return m_state == State::Live; }
    // Counts the connections made; a subscription sent on one is not sent on it again.
    std::uint64_t generation() const { return m_generation; }

private:
    enum class State { Idle, Connecting, Greeting, Live, Waiting, Closed };

    void cycle();
    void tryNext();
    void onConnected();
    void read();
    void onRead(std::size_t count);
    bool handle(InboundEvent& event);
    void abandonSocket();
    void fail(const std::string& why);
    void drop(const std::string& why);
    void flush();
    void watchSilence();
    void resolveSyncs();

    boost::asio::io_context& m_io;
    int m_site;
    std::string m_name;
    Listener& m_listener;
    std::chrono::milliseconds m_retry;
    std::chrono::milliseconds m_silenceLimit;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::ip::tcp::socket m_socket;
    boost::asio::steady_timer m_timer;
    boost::asio::steady_timer m_pingTimer;
    State m_state = State::Idle;
    std::uint64_t m_generation = 0;
    std::vector<Endpoint> m_candidates;
    std::size_t m_next = 0;
    Endpoint m_trying;
    InboundReader m_reader;
    std::string m_pending;
    std::string m_writing;
    std::chrono::steady_clock::time_point m_lastHeard;
    std::int64_t m_nonce = 0;
    std::map<std::int64_t, std::function<void()>> m_syncs;
};

}  // namespace tolm::detail
