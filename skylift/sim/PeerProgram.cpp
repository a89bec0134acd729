#include "skylift/sim/PeerProgram.h"

#include <charconv>
#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace skylift::sim {

namespace {

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void PeerProgram::blockStopSignals() {
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int PeerProgram::waitForStop() {
    const sigset_t signals = stopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
    return signal;
}

std::uint16_t PeerProgram::listenPort(const std::string& address) {
    constexpr std::string_view host = "127.0.0.1:";
    if (address.compare(0, host.size(), host) != 0) {
        throw std::invalid_argument("--listen takes 127.0.0.1:PORT, not '" + address + "'");
    }
    const char* first = address.data() + host.size();
    const char* last = address.data() + address.size();
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(first, last, port);
    if (first == last || error != std::errc() || end != last) {
        throw std::invalid_argument("--listen takes a port from 0 to 65535, not '" + std::string(first, last) + "'");
    }
    return port;
}

std::string PeerProgram::readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read '" + path + "'");
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void PeerProgram::announce(std::uint16_t port) {
    std::cout << "listening on 127.0.0.1:" << port << std::endl;
}

}  // namespace skylift::sim
