// market-server-sim --listen 127.0.0.1:PORT [--access-id ID --secret-file FILE] [--seed N] [--tick-ms MS]
// Runs the simulated market server until interrupted; its first line names the port it bound, so
// that a script that asked for port 0 learns it. The access secret is read from a file, so that it
// never shows on a command line.

#include "dataservice/protobuf/sim/MarketServerSim.h"
#include "skylift/sim/PeerProgram.h"

#include <stdexcept>

using norvane::tessel::comm::sim::MarketServerSim;
using norvane::tessel::comm::sim::MarketServerSimOptions;
using skylift::sim::PeerProgram;

int main(int argc, char** argv)
{
    namespace po = boost::program_options;
    po::options_description options("market-server-sim options");
    options.add_options()
        ("access-id", po::value<std::string>(), "the access id clients must present; none asks for no access exchange")
        ("secret-file", po::value<std::string>(), "the file holding the access secret (a final line break is not part of it)")
        ("seed", po::value<std::uint64_t>()->default_value(1), "the seed of the simulated exchange")
        ("tick-ms", po::value<unsigned>()->default_value(500), "milliseconds between two ticks, at least 1");
    return PeerProgram::run(argc, argv, "market-server-sim", options, [](const PeerProgram::Arguments& arguments) {
        MarketServerSimOptions sim;
        sim.port = PeerProgram::listenPort(arguments);
        if (arguments.count("access-id") != arguments.count("secret-file")) {
            throw std::invalid_argument("--access-id and --secret-file go together");
        }
        if (arguments.count("access-id")) {
            sim.accessId = arguments["access-id"].as<std::string>();
            if (sim.accessId.empty() || sim.accessId.size() > 20) {
                throw std::invalid_argument("--access-id takes 1 to 20 bytes");
            }
            sim.accessSecret = PeerProgram::readFile(arguments["secret-file"].as<std::string>());
            while (!sim.accessSecret.empty() && (sim.accessSecret.back() == '\n' || sim.accessSecret.back() == '\r')) {
                sim.accessSecret.pop_back();
            }
        }
        sim.seed = arguments["seed"].as<std::uint64_t>();
        const unsigned tick = arguments["tick-ms"].as<unsigned>();
        if (tick == 0 || tick > 3'600'000) {
            throw std::invalid_argument("--tick-ms takes 1 to 3600000");
        }
        sim.tickInterval = std::chrono::milliseconds(tick);
        MarketServerSim server(sim);
        PeerProgram::serveUntilStopped(server.Port());
    });
}
