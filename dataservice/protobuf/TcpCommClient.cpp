/*
 * Keeps a connection to one of several market servers and runs its traffic on a single I/O thread.
 * Connect starts the thread, Attempt connects, and ReadNext passes each packet to the dispatcher;
 * a lost connection leads through Disconnect and a timer to the next server in the list. Request
 * and Subscribe post their work to that thread, where it enters the write queue. Requests with a
 * handler wait in a table that a repeating scan clears of expired entries. Close is final: it
 * joins the thread and fails what is still pending.
 */
#include "dataservice/protobuf/TcpCommClient.h"

#include "dataservice/protobuf/AccessProof.h"
#include "dataservice/protobuf/PacketReader.h"
#include "dataservice/protobuf/TcpCommPacket.h"
#include "dataservice/protobuf/detail/CommTimings.h"
#include "dataservice/protobuf/detail/InboundDispatch.h"
#include "dataservice/protobuf/detail/RequestTable.h"
#include "dataservice/protobuf/detail/WriteQueue.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace norvane::tessel::comm {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Called from Impl's member initialisers, so bad input throws before any thread or socket exists.
// Server() relies on the list not being empty, since it divides by its size.
std::vector<ServerAddress> CheckedServers(std::vector<ServerAddress> servers)
{
    if (servers.empty()) {
        throw std::invalid_argument("a market-server client needs at least one server");
    }
    for (const ServerAddress& server : servers) {
        if (server.accessId.size() > kMaxAccessIdLength) {
            throw std::invalid_argument("the access id of a market server is longer than 20 bytes");
        }
    }
    return servers;
}

}  // namespace

// The client's state. Everything but the caller-side guards is touched on the I/O thread only. Each
// connection attempt has a number of its own: completions of an earlier connection find a newer
// number and do nothing, so one connection runs the disconnect step at most once.
class TcpCommClient::Impl final : public detail::DispatchLink {
public:
    Impl(TcpCommClient& owner, std::vector<ServerAddress> servers)
        : owner(owner), servers(CheckedServers(std::move(servers))), timings(detail::GetCommTimings())
    {
    }

    void Attempt();
    void OnConnected(std::uint64_t attempt, const error_code& error);
    void ReadNext(std::uint64_t attempt, const std::shared_ptr<PacketReader>& reader);
    // serverIndex counts up and the remainder makes it go round: with 3 servers, index 4 picks
    // servers[1].
    const ServerAddress& Server() const { return servers[static_cast<std::uint32_t>(serverIndex) % servers.size()]; }
    void SendAccessAnswer(std::shared_ptr<TcpCommPacketTh> answer) override;
    void LoginGranted() override;
    void GiveUp() override { Disconnect(attempt); }
    void EnterReady();
    void Disconnect(std::uint64_t attempt);
    void StartWrite();
    void ArmHeartbeat(std::uint64_t attempt);
    void ArmScan();
    void QueueRequest(const std::shared_ptr<TcpCommPacketTk>& packet, ReplyHandler& handler);
    void QueueSubscription(const std::shared_ptr<TcpCommPacketTh>& packet, std::uint64_t login);
    void CloseStep();
    // Runs work on the I/O thread unless the client is closed.
    template <typename Work>
    void Post(Work work);

    TcpCommClient& owner;
    const std::vector<ServerAddress> servers;
    const detail::CommTimings timings;
    std::int32_t serverIndex = 0;
    asio::io_context io;
    tcp::socket socket{io};
    asio::steady_timer heartbeatTimer{io};
    asio::steady_timer accessTimer{io};
    asio::steady_timer reconnectTimer{io};
    asio::steady_timer scanTimer{io};

    // Caller side: Connect, Close and the posting of work.
    std::mutex lifecycleLock;
    std::thread ioThread;
    // closed is read and written under lifecycleLock and stops new work from being posted; closing
    // is atomic because the I/O thread reads it without the lock.
    bool closed = false;
    std::atomic<bool> closing{false};
    bool closeStepDone = false;

    ConnectHandler connectHandler;
    PushHandler pushHandler;
    std::atomic<bool> loggedIn{false};
    // Counts the logins, so that a change sent for one connection is not written on the next.
    std::atomic<std::uint64_t> login{0};
    std::atomic<std::int32_t> sequenceCounter{0};
    std::uint64_t attempt = 0;
    // True from the TCP connect on, before any login, so that the access answer can be written
    // while loggedIn is still false.
    bool connected = false;
    detail::WriteQueue writeQueue;
    detail::RequestTable pendingRequests;
};

template <typename Work>
void TcpCommClient::Impl::Post(Work work)
{
    // Holding the lock over both the check and the post means that work is either queued ahead of
    // CloseStep or dropped, never queued behind it.
    std::lock_guard lock(lifecycleLock);
    if (!closed) {
        asio::post(io, std::move(work));
    }
}

void TcpCommClient::Impl::Attempt()
{
    const std::uint64_t current = ++attempt;
    if (!closing) {
        // Setting the timer again cancels the wait left from the previous attempt, so one scan is
        // running however often the client reconnects.
        ArmScan();
    }
    const ServerAddress& server = Server();
    tcp::resolver resolver(io);
    error_code error;
    const tcp::resolver::results_type endpoints = resolver.resolve(server.host, server.port, tcp::resolver::flags(), error);
    if (error) {
        Disconnect(current);
        return;
    }
    asio::async_connect(socket, endpoints, [this, current](const error_code& failed, const tcp::endpoint&) {
        OnConnected(current, failed);
    });
}

void TcpCommClient::Impl::OnConnected(std::uint64_t current, const error_code& error)
{
    if (current != attempt || closing) {
        return;
    }
    if (error) {
        Disconnect(current);
        return;
    }
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    connected = true;
    // Each connection gets a new reader, so that a half-read packet of the old stream cannot mix
    // with the new one.
    ReadNext(current, std::make_shared<PacketReader>());
    if (Server().accessId.empty()) {
        EnterReady();
        return;
    }
    // A server that accepted and never finishes the access exchange is given up like a lost one.
    accessTimer.expires_after(timings.timeout);
    accessTimer.async_wait([this, current](const error_code& failed) {
        // Cancelling does not stop a wait that has already expired and is queued to run, hence the
        // test of loggedIn besides the error.
        if (!failed && current == attempt && !loggedIn && !closing) {
            Disconnect(current);
        }
    });
}

void TcpCommClient::Impl::ReadNext(std::uint64_t current, const std::shared_ptr<PacketReader>& reader)
{
    // async_read completes when the wanted buffer is full or an error occurs, so a successful read
    // finishes a whole step. The captured reader keeps that buffer alive in the meantime.
    asio::async_read(socket, reader->Wanted(), [this, current, reader](const error_code& error, std::size_t count) {
        if (current != attempt || closing) {
            return;
        }
        if (error) {
            Disconnect(current);
            return;
        }
        switch (reader->Advance(count)) {
        case PacketReader::Result::Broken:
            Disconnect(current);
            return;
        case PacketReader::Result::Packet:
            detail::DispatchPacket(*reader->TakePacket(), Server(), pendingRequests, pushHandler, *this);
            // Dispatching can end in GiveUp, which disconnects and raises attempt; reading on
            // would then use a closed socket.
            if (current != attempt || closing) {
                return;
            }
            break;
        case PacketReader::Result::NeedMore:
            break;
        }
        ReadNext(current, reader);
    });
}

void TcpCommClient::Impl::SendAccessAnswer(std::shared_ptr<TcpCommPacketTh> answer)
{
    writeQueue.PushAccessAnswer(std::move(answer));
    StartWrite();
}

void TcpCommClient::Impl::LoginGranted()
{
    accessTimer.cancel();
    EnterReady();
    ArmHeartbeat(attempt);
}

void TcpCommClient::Impl::EnterReady()
{
    // The number goes up before loggedIn is set, so a caller that sees loggedIn true reads the
    // number of this login and not of the one before.
    ++login;
    loggedIn = true;
    if (connectHandler) {
        connectHandler(Success, true);
    }
    StartWrite();
}

void TcpCommClient::Impl::Disconnect(std::uint64_t current)
{
    if (closing || current != attempt) {
        return;
    }
    // From here on, outstanding completions of this connection are stale. If attempt 5 is lost,
    // the number is 6 during the wait and Attempt makes it 7. Pending requests are not failed
    // here; unanswered ones stay in the table until a scan finds them expired or Close takes them.
    ++attempt;
    loggedIn = false;
    connected = false;
    if (connectHandler) {
        // Also called after an attempt that never got through, so the handler can hear false
        // several times without a true in between.
        connectHandler(Success, false);
    }
    heartbeatTimer.cancel();
    accessTimer.cancel();
    reconnectTimer.cancel();
    error_code ignored;
    socket.close(ignored);
    writeQueue.ConnectionLost();
    reconnectTimer.expires_after(timings.reconnect);
    reconnectTimer.async_wait([this](const error_code& error) {
        if (error || closing) {
            return;
        }
        ++serverIndex;
        Attempt();
    });
}

void TcpCommClient::Impl::StartWrite()
{
    if (!connected) {
        return;
    }
    std::vector<detail::WriteQueue::Packet> batch = writeQueue.StartBatch(loggedIn);
    if (batch.empty()) {
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(3 * batch.size());
    for (const detail::WriteQueue::Packet& packet : batch) {
        AppendWireBuffers(*packet, buffers);
    }
    // Asio buffers only point at memory, so the completion handler owns the batch and keeps its
    // packets alive until the write ends.
    asio::async_write(socket, buffers,
                      [this, current = attempt, batch = std::move(batch)](const error_code& error, std::size_t) {
                          if (current != attempt || closing) {
                              return;
                          }
                          if (error) {
                              Disconnect(current);
                              return;
                          }
                          writeQueue.BatchWritten();
                          StartWrite();
                      });
}

void TcpCommClient::Impl::ArmHeartbeat(std::uint64_t current)
{
    if (closing || !socket.is_open()) {
        return;
    }
    heartbeatTimer.expires_after(timings.heartbeat);
    heartbeatTimer.async_wait([this, current](const error_code& error) {
        if (error || current != attempt || closing) {
            return;
        }
        writeQueue.Push(MakeThPacket(kHeartbeat, std::string()));
        StartWrite();
        ArmHeartbeat(current);
    });
}

void TcpCommClient::Impl::ArmScan()
{
    scanTimer.expires_after(timings.scan);
    scanTimer.async_wait([this](const error_code& error) {
        if (error || closing) {
            return;
        }
        for (detail::RequestTable::Entry& entry :
             pendingRequests.TakeExpired(detail::RequestTable::Clock::now(), timings.timeout)) {
            entry.handler(TimedOut, entry.interfaceId, std::string());
        }
        ArmScan();
    });
}

void TcpCommClient::Impl::QueueRequest(const std::shared_ptr<TcpCommPacketTk>& packet, ReplyHandler& handler)
{
    // Registered before the packet is queued, so the entry exists by the time a reply can come. A
    // request without a handler gets no entry, and nothing reports its outcome.
    if (handler) {
        pendingRequests.Register({packet->header.sequence.value(), packet->InterfaceId(),
                                  detail::RequestTable::Clock::now(), std::move(handler)});
    }
    writeQueue.Push(packet);
    StartWrite();
}

void TcpCommClient::Impl::QueueSubscription(const std::shared_ptr<TcpCommPacketTh>& packet, std::uint64_t sentFor)
{
    // A change posted under login 1 that gets here after a reconnect, when login is 2, is dropped
    // without notice.
    if (!loggedIn || sentFor != login) {
        return;
    }
    writeQueue.Push(packet);
    StartWrite();
}

void TcpCommClient::Impl::CloseStep()
{
    closeStepDone = true;
    // Cancelling the timers here and closing the socket below leaves io without work, which lets
    // run() return and Close join the thread.
    owner.OnClose();
    error_code ignored;
    socket.close(ignored);
    ++attempt;
    loggedIn = false;
    connected = false;
    for (detail::RequestTable::Entry& entry : pendingRequests.TakeAll()) {
        entry.handler(NotConnected, entry.interfaceId, std::string());
    }
}

TcpCommClient::TcpCommClient(std::wstring name, std::string host, std::string port, std::string accessId,
                             std::string accessSecret)
    : TcpCommClient(ServerAddress(std::move(name), std::move(host), std::move(port), std::move(accessId),
                                  std::move(accessSecret)))
{
}

TcpCommClient::TcpCommClient(const ServerAddress& server)
    : TcpCommClient(std::vector<ServerAddress>{server})
{
}

TcpCommClient::TcpCommClient(std::vector<ServerAddress> servers)
    : impl_(std::make_unique<Impl>(*this, std::move(servers)))
{
}

TcpCommClient::~TcpCommClient()
{
    Close();
}

void TcpCommClient::Connect(ConnectHandler handler)
{
    std::lock_guard lock(impl_->lifecycleLock);
    if (impl_->closed || impl_->ioThread.joinable()) {
        return;
    }
    impl_->connectHandler = std::move(handler);
    // Posted before the thread starts, because run() returns at once when it finds no work. The
    // handler is stored earlier still, so the new thread can read it without the lock.
    asio::post(impl_->io, [this] { OnConnect(); });
    impl_->ioThread = std::thread([this] { impl_->io.run(); });
}

void TcpCommClient::Close()
{
    {
        std::lock_guard lock(impl_->lifecycleLock);
        if (impl_->closed) {
            return;
        }
        impl_->closed = true;
        impl_->closing = true;
        if (impl_->ioThread.joinable()) {
            asio::post(impl_->io, [this] { impl_->CloseStep(); });
        }
    }
    // Joined with the lock released: a handler on the I/O thread may call Request, which takes the
    // same lock, and the two threads would wait for each other for ever.
    if (impl_->ioThread.joinable()) {
        impl_->ioThread.join();
    }
    // If Connect never ran, there is no I/O thread to do the step, so it is done here.
    if (!impl_->closeStepDone) {
        impl_->CloseStep();
    }
}

void TcpCommClient::Request(int interfaceId, const std::string& body, ReplyHandler handler)
{
    if (impl_->loggedIn) {
        auto packet = MakeTkRequest(interfaceId, ++impl_->sequenceCounter, body);
        std::lock_guard lock(impl_->lifecycleLock);
        if (!impl_->closed) {
            asio::post(impl_->io, [this, packet = std::move(packet), handler = std::move(handler)]() mutable {
                impl_->QueueRequest(packet, handler);
            });
            return;
        }
    }
    // Reached when not logged in or already closed. The handler then runs on the caller's own
    // thread, before Request returns and with the lock released. It still holds its target, since
    // the branch that moves it returns.
    if (handler) {
        handler(NotConnected, interfaceId, std::string());
    }
}

void TcpCommClient::Subscribe(int id, const std::string& payload)
{
    if (!impl_->loggedIn) {
        return;
    }
    // The packet and the login number are both taken on the calling thread, as things stand now;
    // QueueSubscription compares the number later.
    impl_->Post([this, packet = MakeThPacket(id, payload), sentFor = impl_->login.load()] {
        impl_->QueueSubscription(packet, sentFor);
    });
}

void TcpCommClient::Subscribe(int id)
{
    Subscribe(id, std::string());
}

void TcpCommClient::SetPushEventHandler(PushHandler handler)
{
    // Set on the I/O thread, where pushHandler is used, so it needs no lock. Work posted before
    // Connect waits in io and runs ahead of OnConnect.
    impl_->Post([this, handler = std::move(handler)]() mutable { impl_->pushHandler = std::move(handler); });
}

void TcpCommClient::OnConnect()
{
    impl_->Attempt();
}

void TcpCommClient::OnClose()
{
    impl_->heartbeatTimer.cancel();
    impl_->accessTimer.cancel();
    impl_->reconnectTimer.cancel();
    impl_->scanTimer.cancel();
}

}  // namespace norvane::tessel::comm
