/*
 * Finds free ports by really listening on them and reading back their numbers, and lets processes
 * take turns at a fixed port through a lock on a file named after it. The sockets are closed
 * before the ports are returned, whereas a turn keeps its descriptor open for as long as it lasts.
 */
#include "tesselcore/testsupport/LoopbackPorts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace norvane::tessel::test {

namespace {

constexpr int kFirstFourDigitPort = 1024;
constexpr int kLastFourDigitPort = 9999;

// A socket listening on the port of 127.0.0.1 (0: one the system chooses); -1 when it is taken.
int Listen(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        throw std::runtime_error("no socket for a free port");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Any failure to bind or listen counts as taken, whatever its cause.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 1) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

// Asks the socket itself, since a port requested as 0 gets its number only when it is bound.
int PortOf(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

std::vector<int> FreeLoopbackPorts(std::size_t count, bool fourDigits)
{
    // Every socket stays open until all are found, so that no port comes twice.
    std::vector<int> sockets;
    std::vector<int> ports;
    const auto closeAll = [&sockets] {
        for (const int socket : sockets) {
            ::close(socket);
        }
    };
    const int range = kLastFourDigitPort - kFirstFourDigitPort + 1;
    std::random_device random;
    int next = std::uniform_int_distribution<int>(0, range - 1)(random);
    // The four-digit search wraps around: the range holds 8976 ports, so a start at 8975 tries
    // 9999 first and 1024 next. It gives up after one full round.
    for (int tried = 0; ports.size() < count && (!fourDigits || tried < range); ++tried) {
        const int socket = Listen(fourDigits ? kFirstFourDigitPort + next++ % range : 0);
        if (socket >= 0) {
            sockets.push_back(socket);
            ports.push_back(PortOf(socket));
        } else if (!fourDigits) {
            closeAll();
            throw std::runtime_error("no free port on 127.0.0.1");
        }
    }
    closeAll();
    if (ports.size() < count) {
        throw std::runtime_error("no free four-digit port on 127.0.0.1");
    }
    return ports;
}

// O_CLOEXEC keeps programs the test starts from inheriting the descriptor, which would hold the
// lock beyond the life of this object.
PortTurn::PortTurn(int port, std::chrono::milliseconds limit)
    : descriptor_(::open((std::filesystem::temp_directory_path() / ("varselex-port-" + std::to_string(port) + ".lock")).c_str(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // If the lock file cannot be opened, the loop is skipped and the turn is not held.
    while (descriptor_ >= 0) {
        // Tries without blocking, so that the limit can be kept; the deadline is checked
        // afterwards, so even a limit of 0 makes one attempt.
        held_ = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
        if (held_ || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

PortTurn::~PortTurn()
{
    // Closing gives up the lock. The file itself stays for the next process to lock.
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

}  // namespace norvane::tessel::test
