#pragma once

#include <cstdint>
#include <string>

namespace skylift::sim {

// What the programs of the simulated peers share: the listen address they take, the files they
// serve, and the signals that end them.
class PeerProgram {
public:
    // Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts afterwards, so
    // that only waitForStop takes them. Call it first in main.
    static void blockStopSignals();
    // Waits for SIGINT or SIGTERM and answers it.
    static int waitForStop();
    // The port of "127.0.0.1:PORT"; any other host, or a port that is no number up to 65535, is
    // refused with std::invalid_argument.
    static std::uint16_t listenPort(const std::string& address);
    // The file's bytes; std::runtime_error when it cannot be read.
    static std::string readFile(const std::string& path);
    // Prints "listening on 127.0.0.1:<port>" as the first line of standard output, at once.
    static void announce(std::uint16_t port);
};

}  // namespace skylift::sim
