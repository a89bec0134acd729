#include "skylift/sim/PeerProgram.h"

#include <charconv>
#include <csignal>
#include <exception>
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

int PeerProgram::run(int argc, char** argv, const std::string& name, Options& options,
                     const std::function<void(const Arguments&)>& start) {
    // Blocked before any thread starts, so that only serveUntilStopped takes them.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    options.add_options()
        ("help", "show these options")
        ("listen", boost::program_options::value<std::string>()->default_value("127.0.0.1:0"),
         "127.0.0.1:PORT; port 0 picks a free one");
    try {
        Arguments arguments;
        boost::program_options::store(boost::program_options::parse_command_line(argc, argv, options), arguments);
        // Help is answered before notify, which throws when a required option is missing, so
        // "--help" works on its own.
        if (arguments.count("help")) {
            std::cout << options;
            return 0;
        }
        boost::program_options::notify(arguments);
        start(arguments);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << name << ": " << error.what() << "\n" << options;
        return 2;
    }
}

void PeerProgram::serveUntilStopped(std::uint16_t port) {
    // std::endl flushes, so a process reading this line through a pipe learns the port before the
    // wait begins.
    std::cout << "listening on 127.0.0.1:" << port << std::endl;
    const sigset_t signals = stopSignals();
    int signal = 0;
    sigwait(&signals, &signal);
}

std::uint16_t PeerProgram::listenPort(const Arguments& arguments) {
    const std::string address = arguments["listen"].as<std::string>();
    constexpr std::string_view host = "127.0.0.1:";
    if (address.compare(0, host.size(), host) != 0) {
        throw std::invalid_argument("--listen takes 127.0.0.1:PORT, not '" + address + "'");
    }
    const char* first = address.data() + host.size();
    const char* last = address.data() + address.size();
    std::uint16_t port = 0;
    const auto [end, error] = std::from_chars(first, last, port);
    // The whole text must be the number: "80x" stops at the x, "65536" overflows std::uint16_t,
    // and an empty text or a sign gives no number.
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

}  // namespace skylift::sim
