// upwell-sim-server: the simulated update service as a program of its own, for the program's update
// check and download on this machine. It offers one package as version V with status S.

#include "skylift/sim/PeerProgram.h"
#include "skylift/sim/UpWellPeer.h"

#include <boost/program_options.hpp>

#include <exception>
#include <iostream>
#include <stdexcept>

namespace po = boost::program_options;
using skylift::sim::PeerProgram;
using skylift::sim::UpWellPeer;

int main(int argc, char** argv) {
    PeerProgram::blockStopSignals();
    po::options_description options("upwell-sim-server options");
    options.add_options()
        ("help", "show these options")
        ("listen", po::value<std::string>()->default_value("127.0.0.1:0"), "127.0.0.1:PORT; port 0 picks a free one")
        ("package", po::value<std::string>(), "the install package served by downLoadLargeFile")
        ("version", po::value<std::string>()->required(), "the version offered by getAppUpdateFileInfo")
        ("status", po::value<std::string>()->default_value("0001"), "the status offered by getAppUpdateFileInfo")
        ("release-note", po::value<std::string>(), "the file getReleaseNote returns in Base64")
        ("chunk", po::value<std::size_t>()->default_value(64 * 1024), "the bytes of one downLoadLargeFile chunk");
    try {
        po::variables_map arguments;
        po::store(po::parse_command_line(argc, argv, options), arguments);
        if (arguments.count("help")) {
            std::cout << options;
            return 0;
        }
        po::notify(arguments);
        const std::string package =
            arguments.count("package") ? PeerProgram::readFile(arguments["package"].as<std::string>()) : std::string();
        const std::string note = arguments.count("release-note")
                                     ? PeerProgram::readFile(arguments["release-note"].as<std::string>())
                                     : std::string();
        const std::size_t chunk = arguments["chunk"].as<std::size_t>();
        if (chunk == 0) {
            throw std::invalid_argument("--chunk takes at least 1 byte");
        }
        UpWellPeer peer(PeerProgram::listenPort(arguments["listen"].as<std::string>()));
        peer.setPackage(package, chunk);
        peer.setReturnText("getAppUpdateFileInfo", arguments["status"].as<std::string>() + ";" +
                                                       arguments["version"].as<std::string>() + ";-;-;" +
                                                       std::to_string(package.size()));
        peer.setReturnText("getReleaseNote", UpWellPeer::base64(note));
        PeerProgram::announce(peer.port());
        PeerProgram::waitForStop();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "upwell-sim-server: " << error.what() << "\n" << options;
        return 2;
    }
}
