/*
 * Runs one client connection: connecting, optionally through a proxy and TLS, then requests,
 * subscriptions, pushes, keepalive and closing. Public calls post their work to a single io
 * thread, which owns the state machine, the current link and the pending requests, so these need
 * no lock; the mutex covers what other threads read or set. Results go back through m_delivery, or
 * through a SyncSlot when a caller is blocked in call(). A connection is built in steps from
 * startConnect() to onWelcome(), and errors at any step meet in fail(). The owner ends it with
 * retire().
 */
#include "ClientCore.h"

#include "Reaper.h"

#include "wirro/detail/Log.h"

#include <kestu/Charset.h>
#include <kestu/RQError.h>
#include <kestu/Thread.h>

#include <boost/asio/buffers_iterator.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>

#include <openssl/evp.h>

namespace wirro::detail {

namespace {

using boost::asio::ip::tcp;
using std::chrono::steady_clock;

bson::BSONObj localError(int code, const std::string& utf8Text) {
    std::string text = utf8Text;
    kestu::safeUtf82Gbk(text);
    return kestu::RQError(code, text).toBson();
}

bson::BSONObj connectError(const std::string& utf8Text) {
    return localError(kestu::RQError::ConnectFailed, utf8Text);
}

Outcome closedOutcome() {
    return {bson::BSONObj(), kestu::RQError::makeErrorBson(kestu::RQError::ConnectionClosed)};
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the terminating zero
    // that EVP_EncodeBlock writes. Five bytes need 4 * 2 + 1 = 9, and the resize below trims that
    // to 8.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool isIpAddress(const std::string& host) {
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    return !error;
}

std::string millisecondsText(std::chrono::milliseconds duration) {
    return std::to_string(duration.count()) + " ms";
}

}  // namespace

// The io thread and retire() may both try to answer the same slot. The exchange lets the first one
// win; a second set_value would throw.
void ClientCore::SyncSlot::give(Outcome outcome) {
    if (!given.exchange(true)) {
        promise.set_value(std::move(outcome));
    }
}

ClientCore::Link::Link(boost::asio::io_context& io)
    : tlsContext(boost::asio::ssl::context::tls_client), stream(io, tlsContext), resolver(io), timer(io) {}

// The work guard keeps run() from returning while there is nothing to do. The address is set
// before the thread starts.
ClientCore::ClientCore(Settings settings)
    : m_settings(std::move(settings)), m_work(boost::asio::make_work_guard(m_io)) {
    configure(m_settings.address);
    m_ioThread = std::thread([this] {
        kestu::setThreadName("wirro-io");
        m_io.run();
    });
}

ClientCore::~ClientCore() {
    // After retire() has joined the thread there is nothing left to do here. Otherwise the loop is
    // stopped without running the handlers still queued, so their callbacks are not called.
    if (m_ioThread.joinable()) {
        m_work.reset();
        m_io.stop();
        m_ioThread.join();
    }
}

void ClientCore::configure(const std::string& address) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // An address that does not parse is not reported here: the endpoint stays empty, the raw text
    // is kept for remoteAddress(), and the next startConnect() fails with an error.
    m_endpoint = parseAddress(address);
    m_remote = m_endpoint ? m_endpoint->text() : address;
}

void ClientCore::setProxy(const ProxyInfo& proxy) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Read when a connection attempt starts; a link already in progress keeps its own copy.
    m_proxy = proxy;
}

void ClientCore::setAddress(const std::string& address) {
    configure(address);
    // The open link is left alone, but its later loss is no longer reported to the connect
    // callback. The reset is posted because m_armed belongs to the io thread.
    boost::asio::post(m_io, [this] { m_armed.reset(); });
}

std::string ClientCore::localAddress() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_localAddress;
}

std::string ClientCore::remoteAddress() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_remote;
}

void ClientCore::setNotification(const NotificationFunc& function) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_notification = function;
}

// Blocks until the first answer, a timeout or retirement. The callback matters for subscriptions:
// the first reply wakes the caller through the slot, and later replies reach the callback.
Outcome ClientCore::call(FrameKind kind, const std::string& name, const bson::BSONObj& body,
                         const RPCCallback& callback, long long* id) {
    const long long requestId = nextId();
    if (id) {
        *id = requestId;
    }
    const auto slot = std::make_shared<SyncSlot>();
    std::future<Outcome> answer = slot->promise.get_future();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Checked under the same lock as the insert. retire() sets the flag before it takes the
        // slots under this lock, so a slot is either refused here or found and answered there;
        // without that a caller could wait forever.
        if (m_retired) {
            return closedOutcome();
        }
        m_syncSlots.insert(slot);
    }
    // getOwned() gives the handler a body with its own memory, as it runs later on another thread.
    boost::asio::post(m_io, [this, kind, requestId, name, body = body.getOwned(), callback, slot] {
        startRequest(kind, requestId, name, body, callback, slot);
    });
    Outcome outcome;
    try {
        outcome = answer.get();
    } catch (const std::future_error&) {
        outcome = closedOutcome();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // retire() may have taken the slot out already; erasing a missing one does nothing.
    m_syncSlots.erase(slot);
    return outcome;
}

long long ClientCore::emit(FrameKind kind, const std::string& name, const bson::BSONObj& body,
                           const RPCCallback& callback) {
    const long long id = nextId();
    // After retirement the caller still gets an id, but the callback will not be called.
    if (!m_retired) {
        boost::asio::post(m_io, [this, kind, id, name, body = body.getOwned(), callback] {
            startRequest(kind, id, name, body, callback, nullptr);
        });
    }
    return id;
}

long long ClientCore::connect(const RPCCallback& callback) {
    const long long id = nextId();
    if (m_retired) {
        return id;
    }
    boost::asio::post(m_io, [this, id, callback] {
        switch (m_state) {
        case State::Connected:
            // Already connected: this callback replaces the earlier one as the one told when the
            // connection is lost, and success is reported at once.
            m_armed = Waiter{id, callback};
            deliver(callback, Outcome(), false);
            break;
        case State::Connecting:
            m_waiters.push_back({id, callback});
            break;
        case State::Closing:
            // The old link has to finish closing first; finishClose() then starts the new attempt
            // for these waiters.
            m_waiters.push_back({id, callback});
            m_connectAfterClose = true;
            break;
        case State::Idle:
            // Queued before startConnect(), which can fail before it returns, for instance on a
            // bad address, and fail() answers only the waiters already in the list.
            m_waiters.push_back({id, callback});
            startConnect();
            break;
        }
    });
    return id;
}

long long ClientCore::disconnect(const RPCCallback& callback) {
    const long long id = nextId();
    // At once: a connect asked for right after this must not take the closing connection for one.
    m_connected = false;
    if (!m_retired) {
        boost::asio::post(m_io, [this, callback] { startDisconnect(callback); });
    }
    return id;
}

// Shuts the core down once; repeated calls return at once. Blocked callers are released first,
// then the io thread drops its state and both threads are joined. It must not run on the io
// thread, which cannot join itself.
void ClientCore::retire(const std::shared_ptr<ClientCore>& core) {
    if (core->m_retired.exchange(true)) {
        return;
    }
    core->m_connected = false;
    core->m_delivery.retire();
    std::set<std::shared_ptr<SyncSlot>> waiting;
    {
        const std::lock_guard<std::mutex> lock(core->m_mutex);
        waiting.swap(core->m_syncSlots);
    }
    for (const std::shared_ptr<SyncSlot>& slot : waiting) {
        slot->give(closedOutcome());
    }
    // A raw pointer is enough: the io thread is joined before the reference held by the caller or
    // by the reaper's task is given up.
    ClientCore* const raw = core.get();
    boost::asio::post(core->m_io, [raw] { raw->shutdown(); });
    core->m_work.reset();
    // A callback may retire the core, and the delivery thread cannot join itself, so the joins are
    // handed over together with a reference that keeps the core alive.
    if (core->m_delivery.onDeliveryThread()) {
        reap([core] {
            core->m_ioThread.join();
            core->m_delivery.join();
        });
    } else {
        core->m_ioThread.join();
        core->m_delivery.join();
    }
}

void ClientCore::deliver(const RPCCallback& callback, Outcome outcome, bool local) {
    if (callback) {
        m_delivery.post([callback, outcome = std::move(outcome), local] { callback(outcome.result, outcome.error, local); });
    }
}

void ClientCore::notifyPush(const std::string& name, const bson::BSONObj& body) {
    NotificationFunc function;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Copied so that the function runs without the mutex held; it may then call
        // setNotification() or remoteAddress() without deadlock. Because it is read at delivery
        // time, a new function also receives pushes queued earlier.
        function = m_notification;
    }
    if (function) {
        function(name, body);
    }
}

void ClientCore::startRequest(FrameKind kind, long long id, const std::string& name, const bson::BSONObj& body,
                              RPCCallback callback, std::shared_ptr<SyncSlot> slot) {
    Pending pending;
    pending.callback = std::move(callback);
    pending.slot = std::move(slot);
    pending.subscription = kind == FrameKind::Subscribe;
    if (m_state != State::Connected) {
        // Nothing is queued for a later connection: a request made while connecting or closing
        // fails at once, marked as local.
        answer(pending, closedOutcome(), true);
        return;
    }
    // A subscription made through emit() gets no timeout. One made through call() does, because a
    // thread is blocked on its first reply.
    if (!pending.subscription || pending.slot) {
        pending.timer = std::make_unique<boost::asio::steady_timer>(m_io, m_settings.timing.requestTimeout);
        pending.timer->async_wait([this, id](const boost::system::error_code& error) {
            const auto found = m_pending.find(id);
            // Destroying the timer ends the wait with an error, which is the normal case once a
            // reply has arrived. The lookup covers an entry that was removed when this handler was
            // already queued.
            if (error || found == m_pending.end()) {
                return;
            }
            Pending timedOut = std::move(found->second);
            m_pending.erase(found);
            logWarn("request " + std::to_string(id) + " of " + m_settings.name + " got no reply in " +
                    millisecondsText(m_settings.timing.requestTimeout));
            answer(timedOut, {bson::BSONObj(), kestu::RQError::makeErrorBson(kestu::RQError::RequestTimedOut)}, true);
        });
    }
    m_pending.emplace(id, std::move(pending));
    Frame frame;
    frame.kind = kind;
    frame.id = id;
    frame.name = name;
    frame.body = body;
    send(m_link, frame);
}

// A slot that is still empty takes the outcome, and the callback is then not called for it. Once
// the slot is filled, or if there is none, the outcome goes to the callback.
void ClientCore::answer(Pending& pending, Outcome outcome, bool local) {
    if (pending.slot && !pending.slot->given) {
        pending.slot->give(std::move(outcome));
        return;
    }
    deliver(pending.callback, std::move(outcome), local);
}

void ClientCore::startConnect() {
    std::optional<Endpoint> target;
    ProxyInfo proxy;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        target = m_endpoint;
        proxy = m_proxy;
    }
    m_state = State::Connecting;
    const auto link = std::make_shared<Link>(m_io);
    // The link and the Connecting state are set before the first check that can fail: fail()
    // ignores a link that is not current, and it answers waiters only in that state.
    m_link = link;
    if (!target) {
        fail(link, "its address is not host:port", connectError("服务器地址无效"));
        return;
    }
    link->target = *target;
    link->viaProxy = proxy.type == 1;
    link->proxy = proxy;
    const bool loopback = isLoopbackHost(target->host);
    if (!loopback && m_settings.tls == TlsMode::Off) {
        fail(link, "tls=0 is refused for an address that is not loopback", connectError("非本机地址必须使用加密连接"));
        return;
    }
    const bool tls = m_settings.tls == TlsMode::On || (m_settings.tls == TlsMode::Auto && !loopback);
    if (tls) {
        boost::system::error_code error;
        if (!m_settings.certificateFile.empty()) {
            link->tlsContext.load_verify_file(m_settings.certificateFile, error);
        }
        // Without a readable certificate file the attempt stops; there is no fallback to the
        // system's certificates.
        if (m_settings.certificateFile.empty() || error) {
            fail(link, "the server certificate file cannot be read", connectError("服务器证书文件无法读取"));
            return;
        }
        link->tlsContext.set_options(boost::asio::ssl::context::no_sslv2 | boost::asio::ssl::context::no_sslv3 |
                                     boost::asio::ssl::context::no_tlsv1 | boost::asio::ssl::context::no_tlsv1_1);
        link->stream.tls().set_verify_mode(boost::asio::ssl::verify_peer);
        // The name checked is the target's even when a proxy is in between, since the TLS session
        // runs through the tunnel to the target.
        link->stream.tls().set_verify_callback(boost::asio::ssl::host_name_verification(target->host));
        // The server name extension carries DNS names, not address literals.
        if (!isIpAddress(target->host)) {
            SSL_set_tlsext_host_name(link->stream.tls().native_handle(), target->host.c_str());
        }
        link->stream.useTls();
    }
    // One deadline covers the whole attempt: resolving, TCP, proxy, handshake and the wait for
    // Welcome. onWelcome() ends it by setting the same timer for keepalive.
    link->timer.expires_after(m_settings.timing.connectTimeout);
    link->timer.async_wait([this, link](const boost::system::error_code& error) {
        if (!error && link == m_link) {
            fail(link, "no welcome in " + millisecondsText(m_settings.timing.connectTimeout),
                 connectError("连接服务器超时"));
        }
    });
    logInfo(m_settings.name + ": connecting to " + target->text() + (tls ? " over TLS" : "") +
            (link->viaProxy ? " through a proxy" : ""));
    connectTcp(link, link->viaProxy ? Endpoint{proxy.ip, static_cast<unsigned short>(proxy.port)} : *target);
}

void ClientCore::connectTcp(const std::shared_ptr<Link>& link, const Endpoint& endpoint) {
    link->resolver.async_resolve(
        endpoint.host, std::to_string(endpoint.port),
        [this, link](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
            // Handlers hold the link, so its buffers outlive the operation, but a link that has
            // been closed or replaced is no longer m_link. Its late completions must not touch the
            // state of a newer connection; the handlers below make the same check.
            if (link != m_link) {
                return;
            }
            if (error) {
                fail(link, "cannot resolve the host: " + error.message(), connectError("连接服务器失败"));
                return;
            }
            boost::asio::async_connect(
                link->stream.socket(), results, [this, link](const boost::system::error_code& error, const tcp::endpoint&) {
                    if (link != m_link) {
                        return;
                    }
                    if (error) {
                        fail(link, error.message(),
                             connectError(link->viaProxy ? "代理服务器连接失败" : "连接服务器失败"));
                        return;
                    }
                    // Disabling Nagle's delay lets small frames leave at once. Failing to do so
                    // costs only latency, so the error is ignored.
                    boost::system::error_code ignored;
                    link->stream.socket().set_option(tcp::no_delay(true), ignored);
                    if (link->viaProxy) {
                        askProxy(link);
                    } else {
                        startTls(link);
                    }
                });
        });
}

void ClientCore::askProxy(const std::shared_ptr<Link>& link) {
    const std::string target = link->target.text();
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (link->proxy.need_check) {
        request += "Proxy-Authorization: Basic " + base64(link->proxy.username + ":" + link->proxy.password) + "\r\n";
    }
    request += "\r\n";
    // Shared with the write handler, because the buffer must stay valid until the asynchronous
    // write ends.
    const auto text = std::make_shared<std::string>(std::move(request));
    boost::asio::async_write(link->stream.socket(), boost::asio::buffer(*text), [this, link, text](
                                                                                   const boost::system::error_code& error,
                                                                                   std::size_t) {
        if (link != m_link) {
            return;
        }
        if (error) {
            fail(link, "cannot write to the proxy: " + error.message(), connectError("代理服务器连接失败"));
            return;
        }
        boost::asio::async_read_until(
            link->stream.socket(), link->proxyReply, "\r\n\r\n",
            [this, link](const boost::system::error_code& error, std::size_t size) {
                if (link != m_link) {
                    return;
                }
                if (error) {
                    fail(link, "no answer from the proxy: " + error.message(), connectError("代理服务器连接失败"));
                    return;
                }
                const auto begin = boost::asio::buffers_begin(link->proxyReply.data());
                const std::string head(begin, begin + static_cast<std::ptrdiff_t>(size));
                // In "HTTP/1.1 200 OK" the five characters from index 8 are " 200 ", so at least
                // 13 are needed. For a 407 reply, substr(9, 3) below puts "407" in the log.
                const bool accepted = head.rfind("HTTP/1.", 0) == 0 && head.size() > 12 && head.compare(8, 5, " 200 ") == 0;
                // The read may bring in more than the header. Such bytes would stay in proxyReply
                // and never reach the TLS or frame reader, so a reply with anything after the
                // blank line is rejected.
                if (!accepted || link->proxyReply.size() != size) {
                    const std::string status = head.size() > 12 ? head.substr(9, 3) : "no status";
                    fail(link, "the proxy did not open the tunnel (" + status + ")", connectError("代理服务器拒绝连接"));
                    return;
                }
                link->proxyReply.consume(size);
                startTls(link);
            });
    });
}

void ClientCore::startTls(const std::shared_ptr<Link>& link) {
    if (!link->stream.isTls()) {
        sayHello(link);
        return;
    }
    link->stream.tls().async_handshake(boost::asio::ssl::stream_base::client,
                                       [this, link](const boost::system::error_code& error) {
                                           if (link != m_link) {
                                               return;
                                           }
                                           if (error) {
                                               fail(link, "TLS handshake failed: " + error.message(),
                                                    connectError("加密连接失败，服务器证书未通过验证"));
                                               return;
                                           }
                                           sayHello(link);
                                       });
}

void ClientCore::sayHello(const std::shared_ptr<Link>& link) {
    Frame hello;
    hello.kind = FrameKind::Hello;
    hello.name = m_settings.serviceType;
    // The first frame on the link, since requests are turned away until Welcome arrives. The read
    // loop starts here, once per link, and then renews itself.
    send(link, hello);
    readNext(link);
}

void ClientCore::send(const std::shared_ptr<Link>& link, const Frame& frame) {
    // Only one write may be in progress, or frames could interleave on the stream. While one runs,
    // a new frame just joins the queue and writeNext() picks it up.
    link->writes.push_back(encodeFrame(frame));
    if (!link->writing) {
        writeNext(link);
    }
}

void ClientCore::writeNext(const std::shared_ptr<Link>& link) {
    if (link->writes.empty()) {
        link->writing = false;
        // The queue has drained, so the Bye queued by startDisconnect() has been written and the
        // link can be closed.
        if (link->closeAfterWrites) {
            finishClose();
        }
        return;
    }
    link->writing = true;
    link->stream.asyncWrite(boost::asio::buffer(link->writes.front()),
                            [this, link](const boost::system::error_code& error, std::size_t) {
                                if (link != m_link) {
                                    return;
                                }
                                if (error) {
                                    fail(link, "write failed: " + error.message(), connectError("连接服务器失败"));
                                    return;
                                }
                                // Removed only now, as the write was reading from this string.
                                link->writes.pop_front();
                                writeNext(link);
                            });
}

void ClientCore::readNext(const std::shared_ptr<Link>& link) {
    link->stream.asyncReadSome(
        boost::asio::buffer(link->readBuffer), [this, link](const boost::system::error_code& error, std::size_t size) {
            if (link != m_link) {
                return;
            }
            if (error) {
                fail(link,
                     error == boost::asio::error::eof ? std::string("the server closed the connection")
                                                      : "read failed: " + error.message(),
                     connectError("连接服务器失败"));
                return;
            }
            // Any bytes count as a sign of life, even part of a frame, so a long frame arriving
            // slowly does not trip the silence limit.
            link->lastReceived = steady_clock::now();
            link->pingSent = false;
            for (Frame& frame : link->frames.receive(link->readBuffer.data(), size)) {
                onFrame(link, std::move(frame));
                // Handling a frame can close the link, as Refuse and Bye do; the remaining frames
                // and the next read must then be skipped.
                if (link != m_link) {
                    return;
                }
            }
            // Checked after the loop so that the good frames ahead of the malformed data are still
            // handled.
            if (link->frames.broken()) {
                fail(link, "the server sent " + link->frames.failure(), connectError("服务器应答无效"));
                return;
            }
            readNext(link);
        });
}

void ClientCore::onFrame(const std::shared_ptr<Link>& link, Frame frame) {
    switch (frame.kind) {
    case FrameKind::Welcome:
        onWelcome(link);
        break;
    case FrameKind::Refuse:
        fail(link, "the server refused the connection",
             frame.text.empty() ? connectError("服务器拒绝连接")
                                : kestu::RQError(kestu::RQError::ConnectFailed, frame.text).toBson());
        break;
    case FrameKind::Reply: {
        const auto found = m_pending.find(frame.id);
        // A reply can arrive after its request timed out and was removed; it is dropped.
        if (found == m_pending.end()) {
            break;
        }
        Outcome outcome{frame.body, frame.error};
        // An accepted subscription stays pending so that later replies with the same id reach its
        // callback; only its timeout ends. An error reply removes it like an ordinary request.
        if (found->second.subscription && frame.error.isEmpty()) {
            found->second.timer.reset();
            answer(found->second, std::move(outcome), false);
        } else {
            Pending done = std::move(found->second);
            m_pending.erase(found);
            answer(done, std::move(outcome), false);
        }
        break;
    }
    case FrameKind::Push:
        if (m_state == State::Connected) {
            m_delivery.post([this, name = std::move(frame.name), body = frame.body] { notifyPush(name, body); });
        }
        break;
    case FrameKind::Ping:
        // Once closing has begun, no pong may be queued behind the Bye.
        if (m_state == State::Connected) {
            Frame pong;
            pong.kind = FrameKind::Pong;
            send(link, pong);
        }
        break;
    case FrameKind::Bye:
        fail(link, "the server said bye", connectError("连接服务器失败"));
        break;
    default:
        break;
    }
}

void ClientCore::onWelcome(const std::shared_ptr<Link>& link) {
    m_state = State::Connected;
    m_connected = true;
    {
        boost::system::error_code error;
        const tcp::endpoint local = link->stream.socket().local_endpoint(error);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_localAddress = error ? std::string() : local.address().to_string();
    }
    logInfo(m_settings.name + ": connected to " + link->target.text());
    std::vector<Waiter> waiters;
    waiters.swap(m_waiters);
    if (!waiters.empty()) {
        // Every waiter hears of the success, but only the latest one is kept to be told when this
        // connection is lost.
        m_armed = waiters.back();
    }
    for (const Waiter& waiter : waiters) {
        deliver(waiter.callback, Outcome(), false);
    }
    armKeepalive(link);
}

void ClientCore::armKeepalive(const std::shared_ptr<Link>& link) {
    const RPCTiming& timing = m_settings.timing;
    // The deadline counts from the last bytes received, not from now. Reads do not move the timer;
    // onKeepalive() works out the idle time again when it fires. With a ping after 10 s and a
    // limit of 30 s, silence from 0 s means a ping at 10 s and failure at 30 s; bytes at 25 s make
    // the 30 s check see 5 s idle and wait until 35 s.
    link->timer.expires_at(link->lastReceived + (link->pingSent ? timing.silenceLimit : timing.pingAfterIdle));
    link->timer.async_wait([this, link](const boost::system::error_code& error) {
        if (!error && link == m_link && m_state == State::Connected) {
            onKeepalive(link);
        }
    });
}

void ClientCore::onKeepalive(const std::shared_ptr<Link>& link) {
    const RPCTiming& timing = m_settings.timing;
    const auto idle = steady_clock::now() - link->lastReceived;
    if (idle >= timing.silenceLimit) {
        fail(link, "no frame from the server in " + millisecondsText(timing.silenceLimit), connectError("连接服务器失败"));
        return;
    }
    if (idle >= timing.pingAfterIdle && !link->pingSent) {
        Frame ping;
        ping.kind = FrameKind::Ping;
        send(link, ping);
        link->pingSent = true;
    }
    armKeepalive(link);
}

// The common end for every error on a link; the state decides who is told. The connectFailure
// document is used only while connecting, since an established connection reports ConnectionClosed
// instead. Nothing reconnects by itself: the state returns to Idle until connect() is called
// again.
void ClientCore::fail(const std::shared_ptr<Link>& link, const std::string& why, const bson::BSONObj& connectFailure) {
    if (link != m_link) {
        return;
    }
    switch (m_state) {
    case State::Connecting: {
        logWarn(m_settings.name + ": cannot connect to " + remoteAddress() + ": " + why);
        closeLink();
        m_state = State::Idle;
        std::vector<Waiter> waiters;
        waiters.swap(m_waiters);
        for (const Waiter& waiter : waiters) {
            deliver(waiter.callback, {bson::BSONObj(), connectFailure}, true);
        }
        break;
    }
    case State::Connected: {
        logWarn(m_settings.name + ": lost the connection to " + link->target.text() + ": " + why);
        closeLink();
        m_state = State::Idle;
        // Outstanding requests are answered before the connect callback hears of the loss.
        failPending();
        if (m_armed) {
            const Waiter armed = std::move(*m_armed);
            // Cleared so that one loss is reported once; the next successful connect sets it
            // again.
            m_armed.reset();
            deliver(armed.callback, closedOutcome(), true);
        }
        break;
    }
    case State::Closing:
        // Losing the link while closing is just the end of the close, so the disconnect callbacks
        // still get success.
        finishClose();
        break;
    case State::Idle:
        break;
    }
}

// Resetting m_link is what makes the handlers still in flight see themselves as outdated. The
// caller must set m_state, which is left unchanged here.
void ClientCore::closeLink() {
    if (m_link) {
        m_link->stream.close();
        m_link->resolver.cancel();
        m_link->timer.cancel();
        m_link.reset();
    }
    m_connected = false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_localAddress.clear();
}

void ClientCore::failPending() {
    std::map<long long, Pending> pending;
    pending.swap(m_pending);
    for (auto& [id, entry] : pending) {
        answer(entry, closedOutcome(), true);
    }
}

void ClientCore::startDisconnect(const RPCCallback& callback) {
    switch (m_state) {
    case State::Idle:
        deliver(callback, Outcome(), false);
        break;
    case State::Connecting:
        // The connect callbacks waiting on this attempt are dropped without being called; only the
        // disconnect is answered.
        m_waiters.clear();
        closeLink();
        m_state = State::Idle;
        deliver(callback, Outcome(), false);
        break;
    case State::Connected: {
        m_disconnecting.push_back(callback);
        // A close that was asked for is not a loss, so the connect callback must not be told of
        // one.
        m_armed.reset();
        m_state = State::Closing;
        m_connected = false;
        failPending();
        const std::shared_ptr<Link> link = m_link;
        // Set before the Bye is queued, so that the link closes as soon as the last write
        // completes.
        link->closeAfterWrites = true;
        Frame bye;
        bye.kind = FrameKind::Bye;
        send(link, bye);
        // Bounds the wait for a peer that has stopped reading: a connect timeout of 5000 ms gives
        // 1000 ms here, one of 400 ms gives 400 ms.
        link->timer.expires_after(std::min<std::chrono::milliseconds>(m_settings.timing.connectTimeout,
                                                                      std::chrono::seconds(1)));
        link->timer.async_wait([this, link](const boost::system::error_code& error) {
            if (!error && link == m_link) {
                finishClose();
            }
        });
        break;
    }
    case State::Closing:
        m_disconnecting.push_back(callback);
        // This disconnect came after any connect() made during the close, so it cancels the
        // planned reconnect and drops those callbacks.
        m_waiters.clear();
        m_connectAfterClose = false;
        break;
    }
}

// Reached when the writes drain, when the close timer fires or when the link fails, whichever is
// first; closing the link turns the others into outdated handlers. Disconnect callbacks are posted
// before a new attempt begins, so they come ahead of its result.
void ClientCore::finishClose() {
    closeLink();
    m_state = State::Idle;
    std::vector<RPCCallback> callbacks;
    callbacks.swap(m_disconnecting);
    for (const RPCCallback& callback : callbacks) {
        deliver(callback, Outcome(), false);
    }
    if (m_connectAfterClose) {
        m_connectAfterClose = false;
        if (!m_waiters.empty()) {
            startConnect();
        }
    }
}

// Runs on the io thread as the last step of retire(). Pending callbacks are dropped unanswered,
// since blocked callers were already released through their slots. Stopping the loop makes run()
// return, which the join in retire() waits for.
void ClientCore::shutdown() {
    closeLink();
    m_state = State::Idle;
    m_pending.clear();
    m_waiters.clear();
    m_armed.reset();
    m_disconnecting.clear();
    m_io.stop();
}

}  // namespace wirro::detail
