/*
 * Keeps one site connected through a chain of asynchronous steps: take a candidate, resolve,
 * connect, send the hello, wait for the welcome, then read until the connection ends. Before the
 * welcome an ending goes through fail(), which moves on to the next candidate; on a live
 * connection drop() tells the listener and begins a new round at the first. Handlers carry the
 * generation they were started under and stop when it has moved on, because the socket, timers and
 * buffers are shared by successive attempts. There is no locking, so calls belong on the I/O
 * thread, and the object must outlive its pending handlers, which hold a bare this.
 */
#include "SiteConnection.h"

namespace tolm::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A quiet connection is pinged this many times within its silence limit, so that a server that
// merely has nothing to send answers in time.
constexpr int kPingsPerSilenceLimit = 4;

}  // namespace

// Only stores settings; nothing goes out before start(). The io_context and the listener are held
// by reference and must outlive the connection.
SiteConnection::SiteConnection(asio::io_context& io, int site, std::string name, Listener& listener,
                               std::chrono::milliseconds retry, std::chrono::milliseconds silenceLimit)
    : m_io(io),
      m_site(site),
      m_name(std::move(name)),
      m_listener(listener),
      m_retry(retry),
      m_silenceLimit(silenceLimit),
      m_resolver(io),
      m_socket(io),
      m_timer(io),
      m_pingTimer(io) {}

void SiteConnection::start() { cycle(); }

// A live connection ends through drop(), so the listener hears onDown. In the other states nothing
// was up, so the attempt or the retry wait is abandoned without a report.
void SiteConnection::restart() {
    if (m_state == State::Closed) {
        return;
    }
    if (m_state == State::Live) {
        drop("switching to another server");
        return;
    }
    abandonSocket();
    cycle();
}

// The state is set first, so a sync callback run by resolveSyncs() at the end already finds the
// connection closed, and a sync() made from it calls back at once.
void SiteConnection::close() {
    m_state = State::Closed;
    boost::system::error_code ignored;
    m_resolver.cancel();
    m_timer.cancel();
    m_pingTimer.cancel();
    m_socket.close(ignored);
    resolveSyncs();
}

void SiteConnection::cycle() {
    // The list is asked for anew each round, so a changed choice of servers takes effect on the
    // next one.
    m_candidates = m_listener.candidates(m_site);
    m_next = 0;
    tryNext();
}

void SiteConnection::tryNext() {
    if (m_state == State::Closed) {
        return;
    }
    // With two candidates, the calls at m_next 0 and 1 try a server and the third, at 2, ends the
    // round. An empty list ends it on the first call, and the listener is asked again after
    // m_retry.
    if (m_next >= m_candidates.size()) {
        m_state = State::Waiting;
        m_listener.onAllFailed(m_site);
        m_timer.expires_after(m_retry);
        m_timer.async_wait([this, generation = m_generation](const boost::system::error_code& error) {
            // Cancelling a timer cannot recall a handler that is already queued with success, so
            // the generation and the state are checked besides the error.
            if (!error && generation == m_generation && m_state == State::Waiting) {
                cycle();
            }
        });
        return;
    }
    // m_next moves on before the attempt, so a later fail() finds the following candidate. The
    // copy in m_trying names the server in the reports to the listener.
    m_trying = m_candidates[m_next++];
    m_state = State::Connecting;
    // abandonSocket() raises the number as well: a first attempt runs as 1, its failure makes it
    // 2, and the next attempt runs as 3.
    const std::uint64_t generation = ++m_generation;
    // A half-received frame or an unsent message must not carry over to another server. m_writing
    // has to be emptied here because the handler of an abandoned write returns without clearing
    // it, and flush() sends nothing while it holds bytes.
    m_reader = InboundReader();
    m_pending.clear();
    m_writing.clear();
    // One deadline covers resolving, connecting and the greeting together: of 5000 ms, a lookup
    // that takes 3000 leaves 2000 for the rest.
    m_timer.expires_after(std::chrono::milliseconds(m_trying.timeoutMs));
    m_timer.async_wait([this, generation](const boost::system::error_code& error) {
        if (!error && generation == m_generation && (m_state == State::Connecting || m_state == State::Greeting)) {
            fail("no welcome within " + std::to_string(m_trying.timeoutMs) + " ms");
        }
    });
    m_resolver.async_resolve(
        m_trying.host, std::to_string(m_trying.port), tcp::resolver::numeric_service,
        [this, generation](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
            // The deadline may have failed this attempt while the result was queued; going on
            // would connect the socket that the next attempt now uses.
            if (generation != m_generation || m_state != State::Connecting) {
                return;
            }
            if (error) {
                fail("cannot resolve " + m_trying.host + ": " + error.message());
                return;
            }
            asio::async_connect(m_socket, results,
                                [this, generation](const boost::system::error_code& connectError, const tcp::endpoint&) {
                                    if (generation != m_generation || m_state != State::Connecting) {
                                        return;
                                    }
                                    if (connectError) {
                                        fail(connectError.message());
                                        return;
                                    }
                                    onConnected();
                                });
        });
}

void SiteConnection::onConnected() {
    m_state = State::Greeting;
    boost::system::error_code ignored;
    m_socket.set_option(tcp::no_delay(true), ignored);
    m_lastHeard = std::chrono::steady_clock::now();
    marlet::wire::ClientMessage message;
    marlet::wire::Hello& hello = *message.mutable_hello();
    hello.set_version(marlet::wire::kProtocolVersion);
    hello.set_token(m_listener.token());
    hello.set_site(m_name);
    // Queued directly, because send() discards messages until the connection is live.
    marlet::wire::appendFrame(m_pending, message);
    flush();
    read();
}

void SiteConnection::read() {
    const std::span<char> room = m_reader.prepare(kReadChunk);
    m_socket.async_read_some(asio::buffer(room.data(), room.size()),
                             [this, generation = m_generation](const boost::system::error_code& error, std::size_t count) {
                                 // Closing the socket also completes the read with an error. The
                                 // generation tells that apart after abandonSocket(), the state
                                 // after close(), so neither counts as a failure of the server.
                                 if (generation != m_generation || m_state == State::Closed) {
                                     return;
                                 }
                                 if (error) {
                                     const std::string why =
                                         error == asio::error::eof ? "the server closed the connection" : error.message();
                                     m_state == State::Live ? drop(why) : fail(why);
                                     return;
                                 }
                                 onRead(count);
                             });
}

void SiteConnection::onRead(std::size_t count) {
    m_reader.commit(count);
    m_lastHeard = std::chrono::steady_clock::now();
    const std::uint64_t generation = m_generation;
    while (std::optional<InboundEvent> event = m_reader.next()) {
        // A callback may have restarted the connection. The reader then no longer belongs to this
        // read, and the new attempt starts a read of its own.
        if (!handle(*event) || generation != m_generation) {
            return;
        }
    }
    // Checked once next() has run dry, so the events it could still give reach the listener before
    // the connection ends.
    if (m_reader.broken()) {
        const std::string why = "the server sent " + m_reader.problem();
        m_state == State::Live ? drop(why) : fail(why);
        return;
    }
    read();
}

// False when the connection ended.
bool SiteConnection::handle(InboundEvent& event) {
    if (auto* welcome = std::get_if<WelcomeEvent>(&event)) {
        if (welcome->site != m_name) {
            fail("the server greeted site '" + welcome->site.substr(0, 64) + "'");
            return false;
        }
        // The state turns Live before onWelcome, so the listener can send from inside it. A
        // repeated welcome skips this block but still reaches the listener.
        if (m_state == State::Greeting) {
            m_state = State::Live;
            m_timer.cancel();
            watchSilence();
        }
        m_listener.onWelcome(m_site, m_trying, std::move(*welcome));
        return true;
    }
    if (auto* bye = std::get_if<ByeEvent>(&event)) {
        const std::string why = "the server said: " + bye->reason.substr(0, 200);
        m_state == State::Live ? drop(why) : fail(why);
        return false;
    }
    if (auto* pong = std::get_if<PongEvent>(&event)) {
        // Silence pings carry nonce 0 and sync nonces start at 1, so their answers match nothing
        // here. The entry is erased before the callback runs, because the callback may end the
        // connection and empty the map.
        if (const auto waiting = m_syncs.find(pong->nonce); waiting != m_syncs.end()) {
            const std::function<void()> done = std::move(waiting->second);
            m_syncs.erase(waiting);
            done();
        }
        return true;
    }
    if (m_state != State::Live) {
        return true;
    }
    if (auto* records = std::get_if<RecordsEvent>(&event)) {
        m_listener.onRecords(std::move(*records));
    } else if (auto* change = std::get_if<TradeDateEvent>(&event)) {
        m_listener.onTradeDate(m_site, std::move(*change));
    }
    return true;
}

// Closes the socket; what is still under way for it finds a newer generation and stops.
void SiteConnection::abandonSocket() {
    boost::system::error_code ignored;
    m_socket.close(ignored);
    m_timer.cancel();
    m_pingTimer.cancel();
    ++m_generation;
    resolveSyncs();
}

// This server did not take us: the next one is tried.
void SiteConnection::fail(const std::string& why) {
    m_listener.onRefused(m_site, m_trying, why);
    abandonSocket();
    tryNext();
}

// A live connection ended: the listener hears of it and the servers are tried again.
void SiteConnection::drop(const std::string& why) {
    abandonSocket();
    // Idle before onDown, so live() is already false when the listener hears of the loss. The new
    // round starts without the m_retry wait, which follows only a round in which all candidates
    // failed.
    m_state = State::Idle;
    m_listener.onDown(m_site, why);
    if (m_state != State::Closed) {
        cycle();
    }
}

void SiteConnection::send(const marlet::wire::ClientMessage& message) {
    if (m_state != State::Live) {
        return;
    }
    marlet::wire::appendFrame(m_pending, message);
    flush();
}

void SiteConnection::flush() {
    // The bytes in m_writing must stay put while a write runs, so new frames gather in m_pending:
    // three messages sent during one write leave together in the next. A failed write ends nothing
    // here; the read or the silence watch does that.
    if (!m_writing.empty() || m_pending.empty()) {
        return;
    }
    m_writing.swap(m_pending);
    asio::async_write(m_socket, asio::buffer(m_writing),
                      [this, generation = m_generation](const boost::system::error_code& error, std::size_t) {
                          if (generation != m_generation) {
                              return;
                          }
                          m_writing.clear();
                          if (!error) {
                              flush();
                          }
                      });
}

void SiteConnection::sync(std::function<void()> done) {
    // When not live, done runs inside this call, so the caller must be ready for it before sync()
    // returns.
    if (m_state != State::Live) {
        done();
        return;
    }
    const std::int64_t nonce = ++m_nonce;
    m_syncs.emplace(nonce, std::move(done));
    marlet::wire::ClientMessage message;
    message.mutable_ping()->set_nonce(nonce);
    send(message);
}

// A server that stops with its connection open sends nothing more: a connection that heard
// nothing, not even the answer to a ping, for the silence limit is lost. Pings go out only while
// nothing arrives.
void SiteConnection::watchSilence() {
    // A limit of 60 ms gives a step of 15 ms, so a silent server is noticed roughly 60 to 75 ms
    // after its last byte.
    const std::chrono::milliseconds step = m_silenceLimit / kPingsPerSilenceLimit;
    m_pingTimer.expires_after(step);
    m_pingTimer.async_wait([this, step, generation = m_generation](const boost::system::error_code& error) {
        if (error || generation != m_generation || m_state != State::Live) {
            return;
        }
        const auto quiet = std::chrono::steady_clock::now() - m_lastHeard;
        if (quiet >= m_silenceLimit) {
            drop("the server sent nothing for " + std::to_string(m_silenceLimit.count()) + " ms");
            return;
        }
        if (quiet >= step) {
            marlet::wire::ClientMessage message;
            message.mutable_ping()->set_nonce(0);
            send(message);
        }
        watchSilence();
    });
}

// Waiting syncs learn that their connection went; what it had sent was read.
void SiteConnection::resolveSyncs() {
    std::map<std::int64_t, std::function<void()>> waiting;
    // The map is emptied first, so a callback that calls sync() does not change the map being
    // walked. Callbacks run in the order they were asked for, as nonces only rise, and are not
    // told whether an answer came.
    waiting.swap(m_syncs);
    for (auto& [nonce, done] : waiting) {
        done();
    }
}

}  // namespace tolm::detail
