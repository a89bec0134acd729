#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace skylift::sim {

// The timeout of a wait that lasts until something happens or the peer stops.
inline constexpr std::chrono::milliseconds untilStopped{-1};

// An owned socket or event descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

// Raised once when a peer stops; every wait of its serving thread wakes on it.
class StopSignal {
public:
    StopSignal();

    void raise();
    bool raised() const;
    int fd() const { return event_.get(); }

private:
    Descriptor event_;
};

// One accepted connection of a peer: its waits end early when the peer stops, and its sends never
// raise SIGPIPE when the client has gone.
class PeerConnection {
public:
    enum class Wait { Ready, TimedOut, Stopped };

    PeerConnection(Descriptor socket, const StopSignal& stop);

    Wait waitReadable(std::chrono::milliseconds timeout) const;
    // Bytes received into buffer; 0 when the client closed, -1 on an error.
    long receive(char* buffer, std::size_t length) const;
    bool sendAll(std::string_view bytes) const;
    // Sleeps for the pause unless the peer stops first; false when it stopped.
    bool pause(std::chrono::milliseconds pause) const;
    // Waits until the client closes or the peer stops, reading and dropping what arrives.
    void holdUntilClosed() const;

    const StopSignal& stopSignal() const { return stop_; }

private:
    Descriptor socket_;
    const StopSignal& stop_;
};

// A TCP listener on 127.0.0.1, on the given port or, for port 0, on one the system picks. Any other
// host is refused with std::invalid_argument, so that no simulated peer is reachable from outside.
class LoopbackListener {
public:
    LoopbackListener(const std::string& host, std::uint16_t port);

    std::uint16_t port() const { return port_; }
    // The next connection, or nothing when the wait ran out or the peer stopped.
    std::optional<Descriptor> accept(const StopSignal& stop, std::chrono::milliseconds timeout) const;

private:
    Descriptor socket_;
    std::uint16_t port_ = 0;
};

// The thread of a peer: accepts one connection after another and hands each to serve, which may
// throw to drop its connection; stops and joins in its destructor, which must run before what serve
// uses goes.
class ServingThread {
public:
    using Serve = std::function<void(PeerConnection&)>;

    ServingThread(const LoopbackListener& listener, Serve serve);
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;
    ~ServingThread();

    const StopSignal& stopSignal() const { return stop_; }

private:
    void run(const LoopbackListener& listener, const Serve& serve);

    StopSignal stop_;
    std::thread thread_;
};

}  // namespace skylift::sim
