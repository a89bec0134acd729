/*
 * Serves the simulated exchange over TCP from one asio loop on one thread. Sessions, buffers and
 * the tick timer are worked on that thread; public operations that change something post their
 * work to it through runOnIo and wait for it. Each tick advances the exchange, lets every live
 * session append its records to its pending bytes and flushes them, with one write per session
 * under way at a time. Server::start binds the ports and queues the accepts and the first tick
 * before it starts the thread; stop closes everything on that thread and joins it.
 */
#include "marlet/sim/Server.h"

#include "FeedState.h"
#include "SessionCore.h"
#include "marlet/wire/RecordCodec.h"

#include <pricor/pricor.h>

#include <boost/asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

namespace tolm::sim {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A free-running clock waits while a client has this much unsent; a client this far behind is
// dropped, so that a reader that stopped cannot make the server hold unbounded memory.
constexpr std::size_t kReaderBehindBytes = 1024 * 1024;
// Far above kReaderBehindBytes, so that a free-running clock waits at 1 MiB long before a client
// is dropped at 16 MiB.
constexpr std::size_t kReaderLostBytes = 16 * 1024 * 1024;
// Ports below 1024 need special rights on Unix-like systems, so the free choice starts here, while
// a port named in the options may be as low as 1000.
constexpr int kFirstFreePort = 1024;
constexpr int kLastFreePort = 9999;

std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A static inside the function is created on first use, so it is ready even if a server is started
// during static initialisation.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Weak pointers, so that the list keeps no server alive. Use it only with registryMutex held.
std::vector<std::weak_ptr<Server>>& registry() {
    static std::vector<std::weak_ptr<Server>> servers;
    return servers;
}

// A book's price and volume lists made longer and shorter than any book is.
void spoilCounts(marlet::wire::Record& record) {
    if (!record.has_depth_data()) {
        return;
    }
    marlet::wire::DepthData& depth = *record.mutable_depth_data();
    for (auto* prices : {depth.mutable_ask_price(), depth.mutable_bid_price()}) {
        // The filler repeats the last price, or 1.0 for an empty list.
        const double last = prices->empty() ? 1.0 : *prices->rbegin();
        while (prices->size() < 25) {
            prices->Add(last);
        }
    }
    for (auto* volumes : {depth.mutable_ask_volume(), depth.mutable_bid_volume()}) {
        // Truncate must not be given more than the current size, hence the minimum: a list of two
        // stays at two.
        volumes->Truncate(std::min(volumes->size(), 3));
    }
}

}  // namespace

// The state and the loop behind a Server. It must stay at one address, because handlers, sessions
// and the thread hold plain references to it.
struct Server::Impl {
    class Session;
    // A listening port and the sites it serves.
    struct Listener {
        explicit Listener(asio::io_context& io) : acceptor(io) {}
        tcp::acceptor acceptor;
        std::set<std::string> sites;
    };

    // With startMs 0, lastTickMs starts at 0, far below the wall clock, so the first tick simply
    // takes the wall time.
    explicit Impl(ServerOptions given)
        : options(std::move(given)),
          feed(options.seed, options.startMs != 0 ? options.startMs : wallClockMs()),
          tickTimer(io),
          paused(options.paused),
          lastTickMs(options.startMs) {}

    void bind();
    std::unique_ptr<Listener> listen(int port, const std::set<int>& taken);
    void accept(Listener& listener);
    void scheduleTick();
    void freeTick(std::uint64_t generation);
    void tick();
    // The exchange's time now: of its last tick on a clock of its own.
    std::int64_t nowMs() const;
    bool readersBehind() const;
    void written();
    void close(const std::shared_ptr<Session>& session);
    void shutdown();
    void log(const std::string& text) const {
        if (options.log) {
            options.log(text);
        }
    }
    template <typename Work>
    void runOnIo(Work work);

    // Declared first because the feed and the clock fields are initialised from it.
    ServerOptions options;
    // Declared before the timer, the listeners and the sessions, so that it is destroyed after
    // them; asio objects must not outlive their context.
    asio::io_context io;
    std::thread thread;
    detail::FeedState feed;
    asio::ip::address address;
    std::string host;
    // Filled by bind before the thread starts and unchanged afterwards, so ports() and sites() can
    // read it from any thread.
    std::vector<ListenPort> bound;
    std::vector<std::unique_ptr<Listener>> listeners;
    // The open connections. close erases from this set, so a loop that may close a session walks
    // over a copy.
    std::set<std::shared_ptr<Session>> sessions;
    asio::steady_timer tickTimer;
    // When the next timed tick is due; unused when ticks run back to back.
    Clock::time_point nextTick;
    bool paused;
    // Set when the free-running clock has stopped itself for a slow client; written starts it
    // again.
    bool waitingForReaders = false;
    // Raised by pause and resume. A tick callback carries the value it was queued under and does
    // nothing once the two differ.
    std::uint64_t generation = 0;
    // Rises by at least 1 ms with every tick.
    std::int64_t lastTickMs = 0;
    Fault fault = Fault::None;
    std::atomic<bool> stopped{false};
    // This and tradingDay are atomic so that callers on other threads can read them without
    // posting to the loop.
    std::atomic<std::size_t> connections{0};
    std::atomic<std::int64_t> tradingDay{0};
    // Held by every operation from outside while it waits for the server's thread, and by stop,
    // so that no operation waits for a thread that has ended.
    std::mutex controlMutex;
};

// One client connection: its socket, its protocol and what waits to be written.
class Server::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket, const std::set<std::string>& sites)
        : m_server(server),
          m_socket(std::move(socket)),
          m_core(server.feed, sites),
          m_helloTimer(server.io),
          m_fault(server.fault) {}

    // Not part of the constructor, because shared_from_this works only once a shared_ptr owns the
    // session. Each handler holds such a pointer, so a session removed from the set lives until
    // its last handler has run.
    void start() {
        m_helloTimer.expires_after(m_server.options.helloTimeout);
        m_helloTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
            // A cancelled timer reports an error and is ignored; a session that is live by now has
            // sent its hello in time.
            if (!error && !self->m_core.live()) {
                self->m_server.close(self);
            }
        });
        read();
    }

    detail::SessionCore& core() { return m_core; }
    std::string& out() { return m_pending; }
    // Includes the bytes being written, since they take up memory until the write completes.
    std::size_t unsent() const { return m_pending.size() + m_writing.size(); }

    // Starts a write unless one is running; to be called after appending to out(). It may close
    // the session and so remove it from the server's set.
    void flush() {
        if (!m_socket.is_open()) {
            return;
        }
        // A muted session is still given records on every tick. Dropping them here keeps its
        // buffer from growing and from holding up a free-running clock.
        if (m_mute) {
            m_pending.clear();
            return;
        }
        if (unsent() > kReaderLostBytes) {
            m_server.log("dropped a client " + std::to_string(unsent()) + " bytes behind");
            m_server.close(shared_from_this());
            return;
        }
        // Two overlapping async_write calls on one socket could mix their bytes. Whatever is
        // appended meanwhile waits in m_pending until the completion handler flushes again.
        if (!m_writing.empty() || m_pending.empty()) {
            return;
        }
        // asio reads from m_writing until the write completes, so it must not change; after the
        // swap, new records go to the other string.
        m_writing.swap(m_pending);
        asio::async_write(m_socket, asio::buffer(m_writing),
                          [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                              // Has to come before the flush below, which takes a non-empty
                              // m_writing to mean that a write is running.
                              self->m_writing.clear();
                              if (error) {
                                  self->m_server.close(self);
                                  return;
                              }
                              if (self->m_closing && self->m_pending.empty()) {
                                  self->m_server.close(self);
                                  return;
                              }
                              self->flush();
                              self->m_server.written();
                          });
    }

    // Closing makes the outstanding read and write finish with an error. Their handlers call
    // Impl::close again, which then finds nothing left to erase.
    void closeSocket() {
        boost::system::error_code ignored;
        m_helloTimer.cancel();
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

private:
    void read() {
        m_socket.async_read_some(asio::buffer(m_buffer), [self = shared_from_this()](
                                                             const boost::system::error_code& error, std::size_t count) {
            self->onRead(error, count);
        });
    }

    void onRead(const boost::system::error_code& error, std::size_t count) {
        if (error) {
            // A speed-test probe connects and closes without a word; nothing to tell.
            m_server.close(shared_from_this());
            return;
        }
        // Reading goes on so that the client can keep sending; the bytes never reach the protocol.
        if (m_fault == Fault::Silent) {
            read();
            return;
        }
        // Taken before receive, so that the change to live marks the one read that produced the
        // welcome. BadCount is left out below because it spoils pushed records, not the welcome.
        const bool greeting = !m_core.live();
        const bool open = m_core.receive(std::string_view(m_buffer.data(), count), m_pending);
        if (greeting && m_core.live() && m_fault != Fault::None && m_fault != Fault::BadCount) {
            misbehave();
            return;
        }
        if (!open) {
            m_server.log("closed a connection: " + m_core.closeReason());
            m_closing = true;
            // No new read is started from here on. With nothing to write, no completion handler
            // would close the session either, so it is closed directly.
            if (m_pending.empty() && m_writing.empty()) {
                m_server.close(shared_from_this());
            } else {
                flush();
            }
            return;
        }
        flush();
        read();
    }

    // The welcome just written to m_pending goes out spoiled by the session's fault; after it the
    // session says nothing more, and closes at once when the fault drops the connection.
    void misbehave() {
        const std::size_t half = m_pending.size() / 2;
        switch (m_fault) {
        case Fault::DropMidFrame:
            m_pending.resize(half);
            m_closing = true;
            break;
        case Fault::CutShort: m_pending.resize(half); break;
        case Fault::BadLength: m_pending.replace(0, marlet::wire::kFrameHeaderBytes, "\xff\xff\xff\x7f", 4); break;
        case Fault::BadType: {
            marlet::wire::ServerMessage records;
            records.mutable_records()->set_id(1);
            m_pending = marlet::wire::frameOf(records);
            break;
        }
        case Fault::None:
        case Fault::Silent:
        case Fault::BadCount: break;
        }
        // flush must come before the mute: it moves the spoiled welcome into m_writing, whereas a
        // muted flush would discard it. Reading continues so that the client's disconnect is still
        // noticed.
        flush();
        m_mute = true;
        read();
    }

    Impl& m_server;
    tcp::socket m_socket;
    detail::SessionCore m_core;
    asio::steady_timer m_helloTimer;
    const Fault m_fault;
    bool m_mute = false;
    std::array<char, 64 * 1024> m_buffer{};
    std::string m_pending;
    std::string m_writing;
    bool m_closing = false;
};

// Runs the work on the server's thread and blocks until it is done, which is why callers may
// capture their own variables by reference. An exception thrown by the work comes out of get() in
// the caller. After stop, the work is skipped without an error.
template <typename Work>
void Server::Impl::runOnIo(Work work) {
    const std::lock_guard lock(controlMutex);
    if (stopped) {
        return;
    }
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    asio::post(io, [&task] { task(); });
    done.get();
}

void Server::Impl::bind() {
    boost::system::error_code error;
    // make_address reads numeric addresses and looks up no names, so 'localhost' is refused as
    // well.
    address = asio::ip::make_address(options.listen, error);
    if (error || !address.is_loopback()) {
        throw std::runtime_error("the simulated server listens on a loopback address only, not '" + options.listen +
                                 "'");
    }
    host = address.to_string();
    std::set<int> taken;
    for (const ListenPort& port : options.ports) {
        if (port.port != 0 && (port.port < 1000 || port.port > 9999)) {
            throw std::runtime_error("port " + std::to_string(port.port) +
                                     " is neither 0 nor four digits (the server lists hold four-character ports)");
        }
        for (const std::string& site : port.sites) {
            if (site != "SH_L2" && site != "SZ_L2") {
                throw std::runtime_error("unknown site '" + site + "' (the sites are SH_L2 and SZ_L2)");
            }
        }
        listeners.push_back(listen(port.port, taken));
        Listener& listener = *listeners.back();
        const int boundPort = listener.acceptor.local_endpoint().port();
        // Later entries with port 0 skip the ports this server already holds.
        taken.insert(boundPort);
        listener.sites.insert(port.sites.begin(), port.sites.end());
        bound.push_back({boundPort, port.sites});
        // A port that serves two sites is listed under both. The names are numbered within each
        // site, so the second SH_L2 server ends in 2 whatever SZ_L2 holds.
        for (const std::string& site : port.sites) {
            std::vector<detail::ListedServer>& servers = feed.siteServers[site];
            const std::string name = std::string(site == "SH_L2" ? "上海模拟行情" : "深圳模拟行情") +
                                     std::to_string(servers.size() + 1);
            servers.push_back({host, boundPort, name});
        }
    }
}

// Port 0 tries four-digit ports from a random one on, so that servers started together by
// parallel tests rarely try the same port twice.
std::unique_ptr<Server::Impl::Listener> Server::Impl::listen(int port, const std::set<int>& taken) {
    std::vector<int> candidates;
    if (port != 0) {
        candidates.push_back(port);
    } else {
        // The span is 8976 ports and the walk goes round it once: a start of 8000 with an offset
        // of 1000 gives 1024 + 9000 % 8976 = 1048.
        const int span = kLastFreePort - kFirstFreePort + 1;
        const int start = static_cast<int>(std::random_device()() % static_cast<unsigned>(span));
        for (int offset = 0; offset < span; ++offset) {
            candidates.push_back(kFirstFreePort + (start + offset) % span);
        }
    }
    boost::system::error_code error;
    for (const int candidate : candidates) {
        if (taken.count(candidate)) {
            continue;
        }
        // Each candidate gets a new acceptor; one that fails is closed when its pointer goes out
        // of scope.
        auto listener = std::make_unique<Listener>(io);
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(candidate));
        listener->acceptor.open(endpoint.protocol(), error);
        if (!error) {
            listener->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
            listener->acceptor.bind(endpoint, error);
        }
        if (!error) {
            listener->acceptor.listen(asio::socket_base::max_listen_connections, error);
        }
        if (!error) {
            return listener;
        }
    }
    throw std::runtime_error(port != 0 ? "cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                             error.message()
                                       : "no free four-digit port on " + host);
}

void Server::Impl::accept(Listener& listener) {
    // The handler keeps a reference to the listener, which stays in place because the vector holds
    // pointers, not listeners.
    listener.acceptor.async_accept([this, &listener](const boost::system::error_code& error, tcp::socket socket) {
        if (error) {
            if (error != asio::error::operation_aborted) {
                accept(listener);
            }
            return;
        }
        boost::system::error_code ignored;
        // Small frames leave at once instead of being held back by Nagle's algorithm.
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(*this, std::move(socket), listener.sites);
        sessions.insert(session);
        ++connections;
        session->start();
        // One async_accept takes one connection, so the next has to be asked for here.
        accept(listener);
    });
}

void Server::Impl::scheduleTick() {
    if (paused || stopped) {
        return;
    }
    if (options.tickMs == 0) {
        asio::post(io, [this, current = generation] { freeTick(current); });
        return;
    }
    // Counted from the previous deadline, not from now, so that delays do not add up: at 500 ms, a
    // tick that runs 30 ms late is followed by one due 470 ms later.
    nextTick += std::chrono::milliseconds(options.tickMs);
    tickTimer.expires_at(nextTick);
    tickTimer.async_wait([this, current = generation](const boost::system::error_code& error) {
        if (error || current != generation) {
            return;
        }
        tick();
        scheduleTick();
    });
}

// Back to back: the next tick waits while a client is more than a little behind.
void Server::Impl::freeTick(std::uint64_t current) {
    if (current != generation || paused || stopped) {
        return;
    }
    if (readersBehind()) {
        // Nothing is posted here, so the clock rests until written finds that the readers have
        // caught up.
        waitingForReaders = true;
        return;
    }
    tick();
    // Posting instead of looping gives reads, writes and posted operations their turn between two
    // ticks.
    asio::post(io, [this, current] { freeTick(current); });
}

// Called after a finished write and after every close, since either can bring the slowest client
// back under the limit.
void Server::Impl::written() {
    if (waitingForReaders && !readersBehind()) {
        waitingForReaders = false;
        asio::post(io, [this, current = generation] { freeTick(current); });
    }
}

bool Server::Impl::readersBehind() const {
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const std::shared_ptr<Session>& session) { return session->unsent() > kReaderBehindBytes; });
}

std::int64_t Server::Impl::nowMs() const {
    // The wall clock may be set back; the time returned still never falls below that of the last
    // tick.
    return options.startMs != 0 ? lastTickMs : std::max(wallClockMs(), lastTickMs);
}

void Server::Impl::tick() {
    // With startMs 1000 and tickMs 500 the ticks fall at 1500, 2000 and so on; with tickMs 0 they
    // are 1 ms apart. On the wall clock, the + 1 keeps times rising when two ticks share a
    // millisecond.
    lastTickMs = options.startMs != 0 ? lastTickMs + std::max(options.tickMs, 1) : std::max(wallClockMs(), lastTickMs + 1);
    feed.exchange.advance(lastTickMs);
    for (const std::shared_ptr<Session>& session : std::vector(sessions.begin(), sessions.end())) {
        // A client that has not completed its hello gets no records.
        if (session->core().live()) {
            session->core().sendTick(session->out());
            session->flush();
        }
    }
}

// May be called several times for one session, so the count drops only when the set still held it.
// The call to written is needed because this client may have been the one holding up the clock.
void Server::Impl::close(const std::shared_ptr<Session>& session) {
    session->closeSocket();
    if (sessions.erase(session) > 0) {
        --connections;
    }
    written();
}

// Everything closes on the server's thread, whose loop then ends with nothing left to wait for.
void Server::Impl::shutdown() {
    const std::lock_guard lock(controlMutex);
    // Set with controlMutex held, so an operation under way finishes first and later ones see the
    // flag. A second caller waits for the lock and therefore returns only after the thread has
    // been joined.
    if (stopped.exchange(true)) {
        return;
    }
    asio::post(io, [this] {
        boost::system::error_code ignored;
        for (const auto& listener : listeners) {
            listener->acceptor.close(ignored);
        }
        tickTimer.cancel();
        for (const auto& session : std::vector(sessions.begin(), sessions.end())) {
            close(session);
        }
    });
    if (thread.joinable()) {
        thread.join();
    }
}

std::shared_ptr<Server> Server::start(ServerOptions options) {
    if (options.tickMs < 0) {
        throw std::runtime_error("the tick is 0 ms or more");
    }
    auto impl = std::make_unique<Impl>(std::move(options));
    // Throws before the thread exists, so a failed start leaves nothing running.
    impl->bind();
    impl->tradingDay = impl->feed.exchange.tradingDay();
    for (const auto& listener : impl->listeners) {
        impl->accept(*listener);
    }
    impl->nextTick = Clock::now();
    impl->scheduleTick();
    // Ownership moves to the Server below, but the Impl stays at the same heap address, so the
    // thread's reference remains good.
    Impl& started = *impl;
    // io.run returns as soon as it has no work, so the accepts are queued before the thread
    // starts.
    started.thread = std::thread([&started] { started.io.run(); });
    std::shared_ptr<Server> server(new Server(std::move(impl)));
    const std::lock_guard lock(registryMutex());
    auto& servers = registry();
    // Clears out destroyed servers. The others keep their order, which is what makes
    // runningServers list the oldest first.
    servers.erase(std::remove_if(servers.begin(), servers.end(), [](const auto& each) { return each.expired(); }),
                  servers.end());
    servers.push_back(server);
    return server;
}

Server::Server(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Server::~Server() { stop(); }

void Server::stop() { m_impl->shutdown(); }

bool Server::running() const { return !m_impl->stopped; }

const std::string& Server::host() const { return m_impl->host; }

const std::vector<ListenPort>& Server::ports() const { return m_impl->bound; }

std::vector<SitePorts> Server::sites() const { return sitesOf(m_impl->bound); }

const Universe& Server::universe() const { return m_impl->feed.exchange.universe(); }

std::int64_t Server::tradingDay() const { return m_impl->tradingDay; }

std::size_t Server::connectionCount() const { return m_impl->connections; }

void Server::pause() {
    m_impl->runOnIo([impl = m_impl.get()] {
        impl->paused = true;
        // cancel cannot recall a timer callback that is already queued, nor a posted free tick;
        // the new generation turns both into no-ops.
        ++impl->generation;
        impl->tickTimer.cancel();
    });
}

void Server::resume() {
    m_impl->runOnIo([impl = m_impl.get()] {
        // A clock that is already running must not have its interval restarted.
        if (!impl->paused) {
            return;
        }
        impl->paused = false;
        ++impl->generation;
        // The paused time is not made up: the next timed tick comes a full tickMs from now.
        impl->nextTick = Clock::now();
        impl->scheduleTick();
    });
}

void Server::step(int ticks) {
    m_impl->runOnIo([impl = m_impl.get(), ticks] {
        // All ticks run within one handler, so no write can complete between them. Their records
        // pile up in each session and count towards kReaderLostBytes; zero or a negative number
        // runs nothing.
        for (int count = 0; count < ticks; ++count) {
            impl->tick();
        }
    });
}

void Server::push(const std::string& market, const std::string& code, std::int32_t type,
                  const std::vector<std::shared_ptr<pricor::PricorBase>>& records) {
    // Every record is converted and measured on the caller's thread before any is sent, so one bad
    // record throws and none of the others goes out.
    std::vector<marlet::wire::Record> wireRecords(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (!records[index] || !marlet::wire::toWire(*records[index], wireRecords[index])) {
            throw std::invalid_argument("push: record " + std::to_string(index) + " is of no class the wire carries");
        }
        // The frame also holds the subscription id and type: a few bytes more.
        if (wireRecords[index].ByteSizeLong() + 64 > marlet::wire::kMaxFrameBytes) {
            throw std::invalid_argument("push: record " + std::to_string(index) + " does not fit in a 1 MiB frame");
        }
    }
    m_impl->runOnIo([impl = m_impl.get(), &market, &code, type, &wireRecords] {
        if (impl->fault == Fault::BadCount) {
            for (marlet::wire::Record& record : wireRecords) {
                spoilCounts(record);
            }
        }
        for (const auto& session : std::vector(impl->sessions.begin(), impl->sessions.end())) {
            session->core().sendPushed(market, code, type, wireRecords, session->out());
            session->flush();
        }
    });
}

void Server::changeTradingDay() {
    m_impl->runOnIo([impl = m_impl.get()] {
        impl->feed.exchange.nextTradingDay(impl->nowMs());
        // Refreshes the atomic copy that tradingDay() reads from other threads.
        impl->tradingDay = impl->feed.exchange.tradingDay();
        for (const auto& session : std::vector(impl->sessions.begin(), impl->sessions.end())) {
            if (session->core().live()) {
                session->core().sendTradeDateChange(session->out());
                session->flush();
            }
        }
    });
}

void Server::dropConnections() {
    m_impl->runOnIo([impl = m_impl.get()] {
        for (const auto& session : std::vector(impl->sessions.begin(), impl->sessions.end())) {
            impl->close(session);
        }
    });
}

void Server::setFault(Fault fault) {
    m_impl->runOnIo([impl = m_impl.get(), fault] { impl->fault = fault; });
}

void Server::setLevel2Rights(const std::string& market, bool granted) {
    m_impl->runOnIo([impl = m_impl.get(), &market, granted] {
        // Stored before the welcomes are written, as the sessions read the rights from the feed.
        // Clients of the other market are left alone.
        impl->feed.level2Rights[market] = granted;
        for (const auto& session : std::vector(impl->sessions.begin(), impl->sessions.end())) {
            if (session->core().live() && session->core().market() == market) {
                session->core().sendWelcome(session->out());
                session->flush();
            }
        }
    });
}

std::vector<std::shared_ptr<Server>> runningServers() {
    const std::lock_guard lock(registryMutex());
    std::vector<std::shared_ptr<Server>> running;
    for (const std::weak_ptr<Server>& each : registry()) {
        // lock() gives nothing for a destroyed server, and running() filters out one that was
        // stopped but is still held. The returned pointers keep their servers alive.
        if (std::shared_ptr<Server> server = each.lock(); server && server->running()) {
            running.push_back(std::move(server));
        }
    }
    return running;
}

}  // namespace tolm::sim
