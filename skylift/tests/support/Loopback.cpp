/*
 * Gives the tests their own ends of loopback connections and scratch files. The socket helpers
 * build their address through one function, so they stay on 127.0.0.1. Sockets are held in
 * descriptors and folders in an object, so both go with their scope, and a failed set-up throws
 * instead of leaving a half-made helper.
 */
#include "Loopback.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace skylift::testing {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

ClosedPort::ClosedPort() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Port 0 makes the system choose; getsockname then overwrites the address with the port it
    // chose.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    port_ = ntohs(address.sin_port);
}

std::string exchange(std::uint16_t port, std::string_view bytes, std::chrono::milliseconds wait) {
    sim::Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopback(port);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    while (!bytes.empty()) {
        // A send may take only part of the bytes, so the rest is tried again. After a failure the
        // reading below still runs, as the other side may have answered before closing.
        const ssize_t sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    std::string received;
    char buffer[4096];
    pollfd fd{socket.get(), POLLIN, 0};
    // The wait starts anew with each poll, so it limits silence, not the whole exchange.
    while (::poll(&fd, 1, static_cast<int>(wait.count())) > 0) {
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "skylift-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, remove_all does not throw on a file system error, which in a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, std::string_view bytes) const {
    const std::string path = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is written out before
    // its path is handed on.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace skylift::testing
