// upwell-sim-server: the simulated update service as a program of its own, for the program's update
// check and download on this machine. It offers one package as version V with status S; --md5-answer
// makes its check of a downloaded package's MD5 give one answer, whatever the MD5, for the program's
// failure path.

#include "skylift/sim/PeerProgram.h"
#include "skylift/sim/UpWellPeer.h"

#include <stdexcept>

using skylift::sim::PeerProgram;
using skylift::sim::UpWellPeer;

int main(int argc, char** argv) {
    namespace po = boost::program_options;
    po::options_description options("upwell-sim-server options");
    options.add_options()
        ("package", po::value<std::string>(), "the install package served by downLoadLargeFile")
        ("version", po::value<std::string>()->required(), "the version offered by getAppUpdateFileInfo")
        ("status", po::value<std::string>()->default_value("0001"), "the status offered by getAppUpdateFileInfo")
        ("release-note", po::value<std::string>(), "the file getReleaseNote returns in Base64")
        ("chunk", po::value<std::size_t>()->default_value(64 * 1024), "the bytes of one downLoadLargeFile chunk")
        ("md5-answer", po::value<std::string>(), "what every judgeDownloadIsSuccess answers, in place of 2001 for the package's MD5");
    return PeerProgram::run(argc, argv, "upwell-sim-server", options, [](const PeerProgram::Arguments& arguments) {
        const auto fileOption = [&](const char* name) {
            return arguments.count(name) ? PeerProgram::readFile(arguments[name].as<std::string>()) : std::string();
        };
        const std::string package = fileOption("package");
        const std::size_t chunk = arguments["chunk"].as<std::size_t>();
        if (chunk == 0) {
            throw std::invalid_argument("--chunk takes at least 1 byte");
        }
        UpWellPeer peer(PeerProgram::listenPort(arguments));
        peer.setPackage(package, chunk);
        peer.setReturnText("getAppUpdateFileInfo", arguments["status"].as<std::string>() + ";" +
                                                       arguments["version"].as<std::string>() + ";-;-;" +
                                                       std::to_string(package.size()));
        if (arguments.count("md5-answer")) {
            const std::string answer = arguments["md5-answer"].as<std::string>();
            peer.setMatchText(answer);
            peer.setMismatchText(answer);
        }
        peer.setReturnText("getReleaseNote", UpWellPeer::base64(fileOption("release-note")));
        PeerProgram::serveUntilStopped(peer.port());
    });
}
