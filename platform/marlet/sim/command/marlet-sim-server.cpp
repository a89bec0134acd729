// marlet-sim-server --listen 127.0.0.1 --sites "SH_L2=PORT,PORT;SZ_L2=PORT,PORT" --seed N --tick-ms 500
// Runs the simulated exchange server until interrupted. Its first line names the ports it bound,
// in the form of --sites, so that a script that asked for port 0 learns them.

#include "marlet/sim/Server.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Returns the exit status of a wrong command line, so that main can end with its result. A server
// that fails to start ends with 1 instead.
int usage(const std::string& problem) {
    std::cerr << "marlet-sim-server: " << problem << "\n"
              << "usage: marlet-sim-server [--listen 127.0.0.1] --sites \"SH_L2=PORT,PORT;SZ_L2=PORT,PORT\" "
                 "[--seed N] [--tick-ms MS]\n"
                 "  a port of 0 takes a free four-digit port\n";
    return 2;
}

// std::stoull throws on empty text, so front() below has a character to read. It stops quietly at
// the first character that is no digit: "12x" gives 12 with 2 of 3 characters used, which the size
// check turns down. It would also wrap "-5" to a huge value, hence the check for a minus.
unsigned long long number(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    const unsigned long long value = std::stoull(text, &used);
    if (used != text.size() || text.front() == '-') {
        throw std::invalid_argument(option + " takes a whole number, not '" + text + "'");
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    tolm::sim::ServerOptions options;
    bool sitesGiven = false;
    try {
        for (int index = 1; index < argc; ++index) {
            const std::string option = argv[index];
            if (index + 1 >= argc) {
                return usage(option + " needs a value");
            }
            // Takes the value together with its option, so the loop moves on by two arguments a
            // round.
            const std::string value = argv[++index];
            if (option == "--listen") {
                options.listen = value;
            } else if (option == "--sites") {
                options.ports = tolm::sim::listenPorts(tolm::sim::parseSiteList(value));
                sitesGiven = true;
            } else if (option == "--seed") {
                options.seed = number(option, value);
            } else if (option == "--tick-ms") {
                const unsigned long long tick = number(option, value);
                // Tested before the cast, since the largest value let through, 3,600,000, fits an
                // int.
                if (tick > 3'600'000) {
                    return usage("--tick-ms is at most an hour");
                }
                options.tickMs = static_cast<int>(tick);
            } else {
                return usage("unknown option " + option);
            }
        }
    } catch (const std::exception& error) {
        return usage(error.what());
    }
    if (!sitesGiven) {
        return usage("--sites is needed");
    }
    // Log lines go to stderr and leave stdout to the site list that a script reads.
    options.log = [](const std::string& text) { std::cerr << "marlet-sim-server: " << text << '\n'; };

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server's thread starts, so that only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::shared_ptr<tolm::sim::Server> server;
    try {
        server = tolm::sim::Server::start(options);
    } catch (const std::exception& error) {
        std::cerr << "marlet-sim-server: " << error.what() << '\n';
        return 1;
    }
    // std::endl flushes, so a script reading from a pipe gets the line while the server keeps
    // running.
    std::cout << tolm::sim::formatSiteList(server->sites()) << std::endl;
    int received = 0;
    // A blocked signal stays pending, so one that arrived during the start is taken here at once.
    sigwait(&stopSignals, &received);
    server->stop();
    return 0;
}
