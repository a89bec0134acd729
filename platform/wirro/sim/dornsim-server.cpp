// The simulated trading-system login server as a command:
//     dornsim-server --listen 127.0.0.1:PORT --users FILE [--pin-code CODE] [--public-key PEM]
//                    [--tls-cert CRT --tls-key KEY] [--control]
// It prints the port it listens on as its first line, logs to standard error and runs until it
// is interrupted or terminated. With --control it reads lines on standard input instead: "pin"
// prints "pin <code>" with the current picture code, and "quit" or the end of input stops it.

#include <wirro/sim/DornSimServer.h>

#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>

#include <boost/program_options.hpp>

#include <csignal>
#include <iostream>
#include <string>

namespace {

namespace po = boost::program_options;

void logToStandardError() {
    const auto layout = std::make_shared<log4cxx::PatternLayout>("%d{HH:mm:ss,SSS} %-5p %c - %m%n");
    const auto appender = std::make_shared<log4cxx::ConsoleAppender>(layout, log4cxx::ConsoleAppender::getSystemErr());
    log4cxx::Logger::getRootLogger()->addAppender(appender);
    log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getInfo());
}

void answerControlLines(const wirro::sim::DornSimServer& server) {
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (line == "pin") {
            std::cout << "pin " << server.currentPinCode() << std::endl;
        } else if (!line.empty()) {
            std::cout << "unknown command \"" << line << "\"" << std::endl;
        }
    }
}

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void waitForSignal() {
    const sigset_t signals = terminationSignals();
    int received = 0;
    sigwait(&signals, &received);
}

}  // namespace

int main(int argc, char** argv) {
    wirro::sim::DornSimOptions options;
    std::string pinCode;
    bool control = false;
    po::options_description description("dornsim-server options");
    description.add_options()
        ("help", "show this text")
        ("listen", po::value(&options.listen)->required(), "loopback address to listen on, 127.0.0.1:PORT (0: any)")
        ("users", po::value(&options.usersFile)->required(), "users file")
        ("pin-code", po::value(&pinCode), "fixed four-digit picture code")
        ("public-key", po::value(&options.publicKeyFile), "PEM public key that verifies login signatures")
        ("tls-cert", po::value(&options.tlsCertificateFile), "TLS certificate (with --tls-key)")
        ("tls-key", po::value(&options.tlsKeyFile), "TLS private key")
        ("control", po::bool_switch(&control), "read control lines on standard input");
    try {
        po::variables_map values;
        po::store(po::parse_command_line(argc, argv, description), values);
        if (values.count("help")) {
            std::cout << description;
            return 0;
        }
        po::notify(values);
        if (options.tlsCertificateFile.empty() != options.tlsKeyFile.empty()) {
            throw po::error("--tls-cert and --tls-key go together");
        }
        if (values.count("pin-code")) {
            options.pinCode = pinCode;
        }
    } catch (const po::error& error) {
        std::cerr << "dornsim-server: " << error.what() << "\n" << description;
        return 2;
    }
    if (!control) {
        // Blocked before any thread starts, so that only waitForSignal takes them.
        const sigset_t signals = terminationSignals();
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }
    logToStandardError();
    try {
        const wirro::sim::DornSimServer server(options);
        std::cout << server.port() << std::endl;
        if (control) {
            answerControlLines(server);
        } else {
            waitForSignal();
        }
    } catch (const std::exception& error) {
        std::cerr << "dornsim-server: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
