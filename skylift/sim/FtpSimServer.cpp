// ftp-sim-server: the simulated FTP server as a program of its own, serving one folder to one
// account on 127.0.0.1. The password comes from a file, so that it shows in no process list, and
// the control lines it prints hide it.

#include "skylift/sim/FtpPeer.h"
#include "skylift/sim/PeerProgram.h"

#include <algorithm>
#include <iostream>

using skylift::sim::FtpPeer;
using skylift::sim::PeerProgram;

int main(int argc, char** argv) {
    namespace po = boost::program_options;
    po::options_description options("ftp-sim-server options");
    options.add_options()
        ("root", po::value<std::string>()->required(), "the folder whose files RETR and SIZE serve")
        ("user", po::value<std::string>()->required(), "the one account's name")
        ("password-file", po::value<std::string>()->required(), "a file whose first line is the account's password");
    return PeerProgram::run(argc, argv, "ftp-sim-server", options, [](const PeerProgram::Arguments& arguments) {
        std::string password = PeerProgram::readFile(arguments["password-file"].as<std::string>());
        password.erase(std::min(password.find_first_of("\r\n"), password.size()));
        FtpPeer peer(arguments["root"].as<std::string>(), arguments["user"].as<std::string>(), password,
                     PeerProgram::listenPort(arguments));
        peer.setLog([](const std::string& line) { std::cout << "< " << line << std::endl; });
        PeerProgram::serveUntilStopped(peer.port());
    });
}
