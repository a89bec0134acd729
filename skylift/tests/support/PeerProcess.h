#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace skylift::testing {

// A simulated peer's program run as a process of its own: started with its arguments, its port
// read from its first line "listening on 127.0.0.1:<port>", and stopped with SIGTERM.
class PeerProcess {
public:
    PeerProcess(const std::string& program, const std::vector<std::string>& arguments);
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess();

    std::uint16_t port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    // Sends SIGTERM once and waits; the exit status, or -1 when a signal ended the program.
    int stop();
    // What the program wrote to standard output after its first line, up to its end; call after stop.
    std::string remainingOutput();

private:
    pid_t child_ = -1;
    int exitStatus_ = -1;
    int output_ = -1;
    std::string firstLine_;
    std::string buffered_;
    std::uint16_t port_ = 0;
};

}  // namespace skylift::testing
