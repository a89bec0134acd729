#pragma once

#include <boost/program_options.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace skylift::sim {

// What the programs of the simulated peers share: their options with "--help" and "--listen", the
// files they serve, their first line, and the signals that end them.
class PeerProgram {
public:
    using Options = boost::program_options::options_description;
    using Arguments = boost::program_options::variables_map;

    // The main function of a peer program: blocks SIGINT and SIGTERM for every thread, reads the
    // options, and hands them to start, which makes the peer and calls serveUntilStopped. A bad
    // option or a failure of start is printed with the options and answers 2.
    static int run(int argc, char** argv, const std::string& name, Options& options,
                   const std::function<void(const Arguments&)>& start);
    // Prints "listening on 127.0.0.1:<port>" as the first line of standard output, then waits for
    // SIGINT or SIGTERM.
    static void serveUntilStopped(std::uint16_t port);
    // The port of "--listen 127.0.0.1:PORT"; any other host, or a port that is no number up to
    // 65535, is refused with std::invalid_argument.
    static std::uint16_t listenPort(const Arguments& arguments);
    // The file's bytes; std::runtime_error when it cannot be read.
    static std::string readFile(const std::string& path);
};

}  // namespace skylift::sim
