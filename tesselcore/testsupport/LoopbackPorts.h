#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace norvane::tessel::test {

// Distinct ports on 127.0.0.1 that nothing listens on now, for peers a test starts as processes of their
// own: chosen by the system, or four-digit ones (1024-9999, tried from a random one on) where a format
// holds four characters of a port. Each is free when this returns; the peer binds it a moment later.
std::vector<int> FreeLoopbackPorts(std::size_t count, bool fourDigits = false);

// A test's turn at a fixed port of this machine, which a program it runs takes: tests in other processes
// (other build folders) that ask for the same port wait until this one ends, through a lock file under
// the temporary folder. A process that listens on the port without asking is not kept out.
class PortTurn {
public:
    // Waits for the turn at most the limit; Held() tells whether it came.
    PortTurn(int port, std::chrono::milliseconds limit);
    ~PortTurn();
    PortTurn(const PortTurn&) = delete;
    PortTurn& operator=(const PortTurn&) = delete;

    bool Held() const { return held_; }

private:
    int descriptor_;
    bool held_ = false;
};

}  // namespace norvane::tessel::test
