/*
 * Provides the sockets and the thread that a simulated peer runs on. A ServingThread accepts one
 * connection at a time from its listener, wraps it in a PeerConnection and passes it to the peer's
 * serve function. The sockets do not block: a call that would block waits in waitFor, which polls
 * the socket together with the StopSignal. Raising that signal is how the destructor gets an idle
 * thread to finish, so the signal and the listener must outlive the thread.
 */
#include "skylift/sim/LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace skylift::sim {

namespace {

[[noreturn]] void throwSystemError(const char* what) {
    // errno is read here, so this must be called before anything else can change it.
    throw std::system_error(errno, std::generic_category(), what);
}

// Polls the descriptor for the events and the stop signal together.
PeerConnection::Wait waitFor(int fd, short events, const StopSignal& stop, std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
    // A negative timeout becomes -1, which makes poll wait without limit.
    const int timeoutMs = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
    for (;;) {
        const int ready = ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The stop is tested before the result, so it wins even when the socket is ready as well.
        if (stop.raised()) {
            return PeerConnection::Wait::Stopped;
        }
        return ready > 0 ? PeerConnection::Wait::Ready : PeerConnection::Wait::TimedOut;
    }
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test, a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Descriptor::release() {
    const int fd = fd_;
    // The caller now has to close the descriptor; -1 keeps the destructor from closing it too.
    fd_ = -1;
    return fd;
}

StopSignal::StopSignal() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!event_.valid()) {
        throwSystemError("eventfd");
    }
}

void StopSignal::raise() {
    // An eventfd takes writes of exactly eight bytes. Nothing here reads the counter back, so the
    // signal stays raised for every later poll.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event_.get(), &one, sizeof one);
}

bool StopSignal::raised() const {
    // A zero timeout makes this a check that neither waits nor clears the signal.
    pollfd fd{event_.get(), POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

// Only a reference to the signal is kept, so it must outlive the connection.
PeerConnection::PeerConnection(Descriptor socket, const StopSignal& stop) : socket_(std::move(socket)), stop_(stop) {}

PeerConnection::Wait PeerConnection::waitReadable(std::chrono::milliseconds timeout) const {
    return waitFor(socket_.get(), POLLIN, stop_, timeout);
}

long PeerConnection::receive(char* buffer, std::size_t length) const {
    for (;;) {
        const ssize_t received = ::recv(socket_.get(), buffer, length, 0);
        if (received >= 0) {
            return received;
        }
        if (errno == EINTR) {
            continue;
        }
        // Only a lack of data leads to a wait; other errors end the read. A stop during the wait
        // also gives -1, so callers cannot tell it from an error.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
        if (waitReadable(untilStopped) != Wait::Ready) {
            return -1;
        }
    }
}

bool PeerConnection::sendAll(std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            // send may take only part of the bytes: if it takes 4 of 10, the loop goes on with the
            // other 6. A false result can therefore follow a partial send, while empty input
            // succeeds without a call.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(socket_.get(), POLLOUT, stop_, untilStopped) != Wait::Ready) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool PeerConnection::pause(std::chrono::milliseconds pause) const {
    return waitFor(-1, 0, stop_, pause) != Wait::Stopped;
}

void PeerConnection::holdUntilClosed() const {
    char buffer[4096];
    while (waitReadable(untilStopped) == Wait::Ready) {
        const ssize_t received = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        // An interruption or a read that finds nothing after all is no close, so the loop waits
        // again.
        if (received == 0 || (received < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return;
        }
    }
}

LoopbackListener::LoopbackListener(const std::string& host, std::uint16_t port) {
    // The text is compared exactly, so "localhost" is refused as well.
    if (host != "127.0.0.1") {
        throw std::invalid_argument("a simulated peer listens on 127.0.0.1 only, not on '" + host + "'");
    }
    socket_ = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket_.valid()) {
        throwSystemError("socket");
    }
    // Lets a fixed port be bound again soon after a previous run, while its old connections are
    // still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throwSystemError("bind");
    }
    if (::listen(socket_.get(), SOMAXCONN) != 0) {
        throwSystemError("listen");
    }
    // For port 0 the system chooses at bind, so the real port has to be read back from the socket.
    socklen_t length = sizeof address;
    ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

std::optional<Descriptor> LoopbackListener::accept(const StopSignal& stop, std::chrono::milliseconds timeout) const {
    if (waitFor(socket_.get(), POLLIN, stop, timeout) != PeerConnection::Wait::Ready) {
        return std::nullopt;
    }
    // On Linux an accepted socket does not inherit the listener's non-blocking mode. Without the
    // flag, receive would block inside recv, where the stop signal cannot wake it.
    Descriptor accepted(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!accepted.valid()) {
        return std::nullopt;
    }
    return accepted;
}

ServingThread::ServingThread(const LoopbackListener& listener, Serve serve)
    : thread_([this, &listener, serve = std::move(serve)] { run(listener, serve); }) {}

ServingThread::~ServingThread() {
    // The signal must be raised before the join, or a thread waiting for a client would never end.
    stop_.raise();
    thread_.join();
}

void ServingThread::run(const LoopbackListener& listener, const Serve& serve) {
    // Clients are served in turn, so a second one waits in the listen queue until the first is
    // done. An accept that yields nothing leads back to this test.
    while (!stop_.raised()) {
        if (std::optional<Descriptor> accepted = listener.accept(stop_, untilStopped)) {
            PeerConnection connection(std::move(*accepted), stop_);
            try {
                serve(connection);
            } catch (const std::exception& error) {
                // One connection's failure ends that connection only.
                std::cerr << "simulated peer: " << error.what() << std::endl;
            }
        }
    }
}

}  // namespace skylift::sim
