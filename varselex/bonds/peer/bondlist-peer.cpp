// bondlist-peer --listen 127.0.0.1:PORT [--mode bonds|garbage|empty|close|silent|cut|stall|wrong-length|wrong-type|server-error] [--seed N]
// Serves the simulated universe's bond list on a loopback port (0 takes a free one) until it is
// interrupted; the first line it prints is the port it bound.

#include "BondListPeer.h"

#include <csignal>
#include <iostream>
#include <map>
#include <string>

namespace {

// Gives exit status 2 for a bad command line, so that a caller can tell it from the 1 that main
// returns when the peer cannot be set up.
int Usage(const std::string& problem)
{
    std::cerr << "bondlist-peer: " << problem << "\n"
              << "usage: bondlist-peer --listen 127.0.0.1:PORT [--mode bonds|garbage|empty|close|silent|cut|stall|wrong-length|wrong-type|server-error] [--seed N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    using norvane::tessel::test::BondListPeer;
    const std::map<std::string, BondListPeer::Mode> modes = {{"bonds", BondListPeer::Mode::Bonds},
                                                             {"garbage", BondListPeer::Mode::Garbage},
                                                             {"empty", BondListPeer::Mode::EmptyArray},
                                                             {"close", BondListPeer::Mode::Close},
                                                             {"silent", BondListPeer::Mode::Silent},
                                                             {"cut", BondListPeer::Mode::Cut},
                                                             {"stall", BondListPeer::Mode::Stall},
                                                             {"wrong-length", BondListPeer::Mode::WrongLength},
                                                             {"wrong-type", BondListPeer::Mode::WrongType},
                                                             {"server-error", BondListPeer::Mode::ServerError}};
    BondListPeer::Options options;
    bool listening = false;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string name = argv[index];
        const std::string value = argv[index + 1];
        try {
            if (name == "--listen") {
                const std::size_t colon = value.rfind(':');
                if (colon == std::string::npos) {
                    return Usage("--listen takes HOST:PORT");
                }
                options.host = value.substr(0, colon);
                // stoi and the stoull of the seed throw on text that does not start with a number
                // and on one out of range; the catch below turns both into a usage error.
                options.port = std::stoi(value.substr(colon + 1));
                listening = true;
            } else if (name == "--mode" && modes.count(value) != 0) {
                // An unknown mode fails the count test above and falls to the last branch, so at()
                // finds its key here.
                options.mode = modes.at(value);
            } else if (name == "--seed") {
                options.seed = std::stoull(value);
            } else {
                return Usage("unknown argument " + name + " " + value);
            }
        } catch (const std::exception&) {
            return Usage("bad value " + value + " of " + name);
        }
    }
    if (!listening || argc % 2 == 0) {
        return Usage("give --listen HOST:PORT");
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The signals are blocked before the peer exists, because threads inherit the mask of the
    // thread that starts them. Otherwise SIGINT or SIGTERM could end the process by default
    // action, and sigwait would not get to return.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        BondListPeer peer(options);
        // endl flushes, so a program reading this through a pipe gets the port while the peer
        // still runs.
        std::cout << peer.Port() << std::endl;
        int received = 0;
        // Holds the peer in scope until a stop signal arrives; leaving the block then destroys it.
        sigwait(&stop, &received);
    } catch (const std::exception& failure) {
        std::cerr << "bondlist-peer: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
