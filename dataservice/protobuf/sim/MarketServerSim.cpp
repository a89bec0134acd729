/*
 * Runs a simulated market server on the loopback address, with one thread driving sockets,
 * sessions and market through an io_context. Each accepted connection becomes a Session that reads
 * packet after packet, records it and reacts to it; requests go to Impl::Answer, which prefers a
 * waiting scripted reply to the market's own answer. A timer moves the market on and pushes ticks
 * to sessions that are logged in and subscribed. Public methods that touch this state hand their
 * work to that thread through RunOnIo, so it needs no lock; the received packets are shared under
 * a mutex instead.
 */
#include "dataservice/protobuf/sim/MarketServerSim.h"

#include "dataservice/protobuf/market.pb.h"
#include "dataservice/protobuf/sim/SimMarket.h"
#include "dataservice/protobuf/sim/SimPackets.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace norvane::tessel::comm::sim {

namespace {

namespace asio = boost::asio;
namespace pb = norvane::server::protobuf;
using asio::ip::tcp;
using boost::system::error_code;

// The most a packet the server reads may carry.
constexpr std::uint32_t kMaxReadBody = 5'000'000;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The four bytes of the value, lowest first: 1 gives 01 00 00 00. The cast to unsigned makes a
// negative value shift as its bit pattern, so -1 gives ff ff ff ff.
std::string Little32(std::int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xff));
    }
    return bytes;
}

}  // namespace

class MarketServerSim::Impl {
public:
    class Session;

    explicit Impl(MarketServerSimOptions given);
    ~Impl();

    void Accept();
    void ArmTick();
    void TickNow();
    void Record(ReceivedPacket packet);
    void Answer(const std::shared_ptr<Session>& session, std::int32_t interfaceId, std::int32_t sequence,
                const std::string& body);
    // Runs the work on the server's thread and waits for it.
    template <typename Work>
    auto RunOnIo(Work work) -> decltype(work());

    const MarketServerSimOptions options;
    SimMarket market;
    // Must stay ahead of the acceptor and the timer, which are built on it and have to be
    // destroyed before it.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer tickTimer{io};
    std::thread thread;
    std::uint16_t port = 0;
    std::set<std::shared_ptr<Session>> sessions;
    // Replies waiting for their scripted delay; cancelled when the server stops.
    std::set<std::shared_ptr<asio::steady_timer>> delayed;
    std::size_t accepted = 0;
    // Scripted replies by interface id, used in the order they were added and each for one
    // request.
    std::map<std::int32_t, std::deque<ScriptedReply>> scripts;
    std::int32_t loginResult = 0;
    bool silent = false;
    std::mt19937_64 random{std::random_device()()};

    mutable std::mutex receivedLock;
    mutable std::condition_variable receivedChanged;
    // Grows for the life of the server and is not cleared, so counts over it include packets of
    // closed connections.
    std::vector<ReceivedPacket> received;
};

// One client connection: reads packets one after another and writes in order.
class MarketServerSim::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& server, tcp::socket socket) : server_(server), socket_(std::move(socket)), silent_(server.silent) {}

    // Without an access id the session counts as logged in from the start. Otherwise 8 random
    // bytes go out as the challenge, and CheckAnswer decides the login. A shared_ptr must already
    // own the session, since the reads take shared_from_this.
    void Start()
    {
        if (server_.options.accessId.empty()) {
            loggedIn_ = true;
        } else {
            challenge_.resize(8);
            for (char& byte : challenge_) {
                byte = static_cast<char>(server_.random() & 0xff);
            }
            Send(ThPacket(1, challenge_));
        }
        ReadMagic();
    }

    // A silent session sends nothing at all.
    void Send(std::string bytes)
    {
        if (silent_) {
            return;
        }
        outbox_.push_back(std::move(bytes));
        // More than one entry means a write is under way, and its handler goes on with the rest.
        // One write at a time keeps the bytes of two packets from mixing.
        if (outbox_.size() == 1) {
            WriteFront();
        }
    }

    // Closing makes the pending reads and writes fail, and their handlers call Close again; the
    // second call finds nothing left to close or erase. Since it changes the server's set of
    // sessions, a loop that closes sessions must walk a copy of that set.
    void Close()
    {
        error_code ignored;
        socket_.close(ignored);
        server_.sessions.erase(shared_from_this());
    }

    bool LoggedIn() const { return loggedIn_; }
    const std::map<std::string, std::size_t>& Subscribed() const { return subscribed_; }

private:
    // Starts one round of reading: the magic, the rest of the head, the body, OnPacket, and back
    // here. Each handler holds the session, which keeps it alive while a read is pending. An
    // unknown magic closes the connection, as there is no telling where the next packet starts.
    void ReadMagic()
    {
        asio::async_read(socket_, asio::buffer(head_, 2), [self = shared_from_this()](const error_code& error, std::size_t) {
            if (error) {
                return self->Close();
            }
            const std::string magic(self->head_, 2);
            if (magic == "TH") {
                self->ReadHead(kThHeadLength);
            } else if (magic == "TK") {
                self->ReadHead(kTkHeadLength);
            } else {
                self->Close();
            }
        });
    }

    void ReadHead(std::size_t length)
    {
        headLength_ = length;
        // The magic already fills the first two bytes, so the rest is read behind it and offsets
        // into head_ count from the start of the packet.
        asio::async_read(socket_, asio::buffer(head_ + 2, length - 2), [self = shared_from_this()](const error_code& error, std::size_t) {
            if (error) {
                return self->Close();
            }
            const std::uint32_t bodyLength = ReadLittle32(self->head_ + (self->headLength_ == kThHeadLength ? 6 : 7));
            // Tested before the body is sized, so a head cannot demand more memory than the limit;
            // exactly 5,000,000 bytes still pass.
            if (bodyLength > kMaxReadBody) {
                return self->Close();
            }
            self->body_.assign(bodyLength, '\0');
            asio::async_read(self->socket_, asio::buffer(self->body_), [self](const error_code& failed, std::size_t) {
                if (failed) {
                    return self->Close();
                }
                self->OnPacket();
                // The next read starts only after the packet is handled, because it overwrites
                // head_ and body_.
                self->ReadMagic();
            });
        });
    }

    // Every packet is recorded before anything is decided, so requests and subscriptions sent
    // before the login show up in the record although they have no effect.
    void OnPacket()
    {
        ReceivedPacket packet;
        packet.wire = std::string(head_, headLength_) + body_;
        packet.body = body_;
        if (headLength_ == kThHeadLength) {
            packet.kind = ReceivedPacket::Kind::Th;
            packet.id = static_cast<std::int32_t>(ReadLittle32(head_ + 2));
            packet.sequence = 0;
        } else {
            packet.kind = ReceivedPacket::Kind::Tk;
            // The id travels as two signed 16-bit halves: 121 and 2 give 121 * 1000 + 2 = 121002.
            packet.id = static_cast<std::int16_t>(ReadLittle16(head_ + 15)) * 1000 + static_cast<std::int16_t>(ReadLittle16(head_ + 17));
            packet.sequence = static_cast<std::int32_t>(ReadLittle32(head_ + 19));
        }
        // Copied out first, because the packet is moved into the record.
        const ReceivedPacket::Kind kind = packet.kind;
        const std::int32_t id = packet.id;
        const std::int32_t sequence = packet.sequence;
        server_.Record(std::move(packet));
        if (kind == ReceivedPacket::Kind::Tk) {
            if (loggedIn_) {
                server_.Answer(shared_from_this(), id, sequence, body_);
            }
            return;
        }
        switch (id) {
        case 0:
            Send(ThPacket(0, ""));
            break;
        case 2:
            CheckAnswer();
            break;
        case pb::MI_SUBSCRIBE_TICK_DATA:
        case pb::MI_UNSUBSCRIBE_TICK_DATA:
            if (loggedIn_) {
                ChangeSubscriptions(id == pb::MI_SUBSCRIBE_TICK_DATA);
            }
            break;
        default:
            break;
        }
    }

    // The right answer is the access id filled with zero bytes to 20, followed by the proof for
    // this session's challenge; the id "demo" is thus followed by 16 zeros. A wrong answer gets
    // result 1, a right one the result set by SetLoginResult, and only 0 logs the session in.
    void CheckAnswer()
    {
        // No challenge was sent, so there is nothing to check and the session stays logged in.
        if (challenge_.empty()) {
            return;
        }
        const MarketServerSimOptions& options = server_.options;
        std::string expected = options.accessId;
        expected.resize(20, '\0');
        expected += ExpectedProof(challenge_, options.accessId, options.accessSecret);
        const std::int32_t result = body_ == expected ? server_.loginResult : 1;
        loggedIn_ = result == 0;
        Send(ThPacket(3, Little32(result)));
    }

    // A body that does not parse changes nothing, and keys the market does not know are skipped.
    // Subscriptions are held by text, such as "600000.SH.S", so subscribing twice leaves one
    // entry.
    void ChangeSubscriptions(bool subscribe)
    {
        pb::SubscribeTickDataRequest request;
        if (!request.ParseFromString(body_)) {
            return;
        }
        for (const pb::CommodityKey& key : request.keys()) {
            if (!server_.market.IndexOf(key.type(), key.exchange_code(), key.code())) {
                continue;
            }
            const std::string text = key.code() + "." + key.exchange_code() + ".S";
            if (subscribe) {
                subscribed_.emplace(text, *server_.market.IndexOf(key.type(), key.exchange_code(), key.code()));
            } else {
                subscribed_.erase(text);
            }
        }
    }

    void WriteFront()
    {
        // The buffer only points at the front string, which therefore stays in the queue until the
        // write has ended. Send may append meanwhile, since push_back on a deque leaves its
        // elements in place.
        asio::async_write(socket_, asio::buffer(outbox_.front()), [self = shared_from_this()](const error_code& error, std::size_t) {
            if (error) {
                return self->Close();
            }
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) {
                self->WriteFront();
            }
        });
    }

    Impl& server_;
    tcp::socket socket_;
    // Holds a head of either kind, so the TK head must not be the shorter one.
    char head_[kTkHeadLength] = {};
    std::size_t headLength_ = 0;
    std::string body_;
    bool loggedIn_ = false;
    const bool silent_;
    std::string challenge_;
    std::map<std::string, std::size_t> subscribed_;
    std::deque<std::string> outbox_;
};

// Opens, binds and listens, and throws std::runtime_error if that fails. The first accept and the
// timer are set up before the thread starts, so that run() finds work and does not return at once.
MarketServerSim::Impl::Impl(MarketServerSimOptions given)
    : options(std::move(given)), market(options.seed, NowMs())
{
    error_code error;
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), options.port);
    acceptor.open(endpoint.protocol(), error);
    if (!error) {
        acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        acceptor.bind(endpoint, error);
    }
    if (!error) {
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        throw std::runtime_error("the simulated market server cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                                 ": " + error.message());
    }
    // Read back from the socket, because with port 0 the system picks a free one.
    port = acceptor.local_endpoint().port();
    Accept();
    ArmTick();
    thread = std::thread([this] { io.run(); });
}

// Ends everything that keeps run() busy; it returns once the cancelled handlers have run, and only
// then can the join finish.
MarketServerSim::Impl::~Impl()
{
    RunOnIo([this] {
        error_code ignored;
        acceptor.close(ignored);
        tickTimer.cancel();
        for (const std::shared_ptr<asio::steady_timer>& timer : delayed) {
            timer->cancel();
        }
        for (const std::shared_ptr<Session>& session : std::set<std::shared_ptr<Session>>(sessions)) {
            session->Close();
        }
    });
    thread.join();
}

// Hands back the result of the work, or throws what the work threw. It must not be called on the
// server's own thread, which would wait for a task it can no longer reach.
template <typename Work>
auto MarketServerSim::Impl::RunOnIo(Work work) -> decltype(work())
{
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto done = task.get_future();
    asio::post(io, [&task] { task(); });
    return done.get();
}

// Takes one connection and then arms itself again. An error, such as the one closing the acceptor
// causes, ends the chain.
void MarketServerSim::Impl::Accept()
{
    acceptor.async_accept([this](const error_code& error, tcp::socket socket) {
        if (error) {
            return;
        }
        error_code ignored;
        // Sends small packets at once instead of holding them back to fill a segment.
        socket.set_option(tcp::no_delay(true), ignored);
        ++accepted;
        auto session = std::make_shared<Session>(*this, std::move(socket));
        sessions.insert(session);
        session->Start();
        Accept();
    });
}

// An interval of zero or less switches the timer off and leaves ticks to Tick(). The timer is
// armed again after each tick, so the interval runs from the end of one tick.
void MarketServerSim::Impl::ArmTick()
{
    if (options.tickInterval.count() <= 0) {
        return;
    }
    tickTimer.expires_after(options.tickInterval);
    tickTimer.async_wait([this](const error_code& error) {
        if (error) {
            return;
        }
        TickNow();
        ArmTick();
    });
}

// Moves the market once for all sessions, then sends each one a single push with its own
// instruments. Send only starts a write, so no session leaves the set during the loop.
void MarketServerSim::Impl::TickNow()
{
    market.Advance(NowMs());
    for (const std::shared_ptr<Session>& session : sessions) {
        if (!session->LoggedIn() || session->Subscribed().empty()) {
            continue;
        }
        std::vector<std::size_t> instruments;
        for (const auto& [text, index] : session->Subscribed()) {
            instruments.push_back(index);
        }
        session->Send(ThPacket(pb::MI_PUSH_TICK_DATA, market.Push(instruments)));
    }
}

void MarketServerSim::Impl::Record(ReceivedPacket packet)
{
    std::lock_guard lock(receivedLock);
    received.push_back(std::move(packet));
    receivedChanged.notify_all();
}

// Fields a scripted reply leaves unset fall back to the usual: the market's body, the request's
// sequence, and flags chosen by size.
void MarketServerSim::Impl::Answer(const std::shared_ptr<Session>& session, std::int32_t interfaceId, std::int32_t sequence,
                                   const std::string& body)
{
    ScriptedReply reply;
    if (auto found = scripts.find(interfaceId); found != scripts.end() && !found->second.empty()) {
        reply = std::move(found->second.front());
        found->second.pop_front();
    }
    if (reply.silent) {
        return;
    }
    const std::string answer = reply.body ? *reply.body : market.Answer(interfaceId, body);
    const std::int32_t answered = reply.sequence.value_or(sequence);
    std::string packet;
    if (reply.flags) {
        // Scripted flags send the body as it stands, without deflating it, whatever the flags say.
        packet = TkPacket(*reply.flags, interfaceId, answered, answer);
    } else if (answer.size() > options.compressAbove) {
        // The length before deflating goes along with the packet. An answer of exactly
        // compressAbove bytes stays plain.
        packet = TkPacket(10, interfaceId, answered, Deflate(answer), static_cast<std::uint32_t>(answer.size()));
    } else {
        packet = TkPacket(0, interfaceId, answered, answer);
    }
    if (reply.cut) {
        // Only the first half goes out: of 101 bytes the client gets 50 and is left inside an
        // unfinished packet.
        packet.resize(packet.size() / 2);
    }
    if (reply.delay.count() <= 0) {
        session->Send(std::move(packet));
        return;
    }
    auto timer = std::make_shared<asio::steady_timer>(io, reply.delay);
    delayed.insert(timer);
    // The handler keeps timer and session alive until the delay ends or the server stops. Later
    // replies do not wait for it and may overtake this one.
    timer->async_wait([this, timer, session, packet = std::move(packet)](const error_code& error) mutable {
        delayed.erase(timer);
        if (!error) {
            session->Send(std::move(packet));
        }
    });
}

MarketServerSim::MarketServerSim(MarketServerSimOptions options)
    : impl_(std::make_unique<Impl>(std::move(options)))
{
}

// Defined here because destroying impl_ needs the complete Impl.
MarketServerSim::~MarketServerSim() = default;

// Needs no RunOnIo, since the port is set before the thread starts and does not change afterwards.
std::uint16_t MarketServerSim::Port() const
{
    return impl_->port;
}

std::vector<ReceivedPacket> MarketServerSim::Received() const
{
    std::lock_guard lock(impl_->receivedLock);
    return impl_->received;
}

// Counts over everything received since the start, so it returns at once when enough has already
// come. The filter runs with the lock held and must not call Received or WaitForPackets.
bool MarketServerSim::WaitForPackets(const std::function<bool(const ReceivedPacket&)>& filter, std::size_t count,
                                     std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->receivedLock);
    return impl_->receivedChanged.wait_for(lock, timeout, [&] {
        std::size_t passed = 0;
        for (const ReceivedPacket& packet : impl_->received) {
            passed += filter(packet) ? 1 : 0;
        }
        return passed >= count;
    });
}

// Connections accepted since the start, closed ones included.
std::size_t MarketServerSim::AcceptedCount() const
{
    return impl_->RunOnIo([this] { return impl_->accepted; });
}

std::size_t MarketServerSim::ConnectionCount() const
{
    return impl_->RunOnIo([this] { return impl_->sessions.size(); });
}

// The subscriptions of all sessions together, sorted and without duplicates.
std::vector<std::string> MarketServerSim::Subscriptions() const
{
    return impl_->RunOnIo([this] {
        std::set<std::string> texts;
        for (const std::shared_ptr<Impl::Session>& session : impl_->sessions) {
            for (const auto& [text, index] : session->Subscribed()) {
                texts.insert(text);
            }
        }
        return std::vector<std::string>(texts.begin(), texts.end());
    });
}

// A session copies the flag when it is made, so this affects connections accepted later, not the
// open ones.
void MarketServerSim::SetSilent(bool silent)
{
    impl_->RunOnIo([this, silent] { impl_->silent = silent; });
}

void MarketServerSim::Script(std::int32_t interfaceId, ScriptedReply reply)
{
    impl_->RunOnIo([&] { impl_->scripts[interfaceId].push_back(std::move(reply)); });
}

void MarketServerSim::SetLoginResult(std::int32_t result)
{
    impl_->RunOnIo([&] { impl_->loginResult = result; });
}

// Sends the bytes without adding a head, to sessions logged in or not; silent ones drop them.
void MarketServerSim::SendRaw(const std::string& bytes)
{
    impl_->RunOnIo([&] {
        for (const std::shared_ptr<Impl::Session>& session : impl_->sessions) {
            session->Send(bytes);
        }
    });
}

// The acceptor stays open, so clients can connect again.
void MarketServerSim::DropConnections()
{
    impl_->RunOnIo([this] {
        for (const std::shared_ptr<Impl::Session>& session : std::set<std::shared_ptr<Impl::Session>>(impl_->sessions)) {
            session->Close();
        }
    });
}

// Steps the market without waiting for the timer; on return the pushes are queued, not necessarily
// written.
void MarketServerSim::Tick()
{
    impl_->RunOnIo([this] { impl_->TickNow(); });
}

}  // namespace norvane::tessel::comm::sim
