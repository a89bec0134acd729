#pragma once
// The process-wide engine of the RPC library: its configuration, the clients it makes and the
// traffic counts.
//
// The configuration is an ini file (the program's usercfg.ini). Every section "[client_<type>]"
// that has an "address" is a client configuration named after the section, with the keys
//     address = host:port      tls = 0 | 1      cert = certificate file of the server
// A client talks TLS, verifying the server's certificate, to every address that is not loopback
// (127.0.0.0/8, ::1, "localhost"); a loopback address goes over plain TCP unless the client's
// configuration, or the section "[client_<its service type>]", says tls=1. tls=0 for an address
// that is not loopback is refused. A relative certificate path is taken from the configuration
// file's folder.

#include <wirro/CTrafficWatch.h>
#include <wirro/RPCClient.h>

#include <kestu/CSingletonT.h>
#include <kestu/Configuration.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace wirro {

// Auto: TLS unless the address is loopback.
enum class TlsMode { Auto, On, Off };

// What a client is made from.
struct RPCClientConfig {
    std::string serviceType;
    // "host:port"; setAddress also takes "tag:host:port".
    std::string serverAddress;
    std::string certificateFile;
    TlsMode tls = TlsMode::Auto;
};

// The client configurations of the engine's configuration file, by section name.
struct RPCConfig {
    std::map<std::string, RPCClientConfig> clients;
};

// The waits of a client. The program keeps the defaults; tests shorten them.
struct RPCTiming {
    std::chrono::milliseconds connectTimeout{10000};
    // A ping goes out after this long without a frame from the server...
    std::chrono::milliseconds pingAfterIdle{10000};
    // ...and the connection counts as lost after this long.
    std::chrono::milliseconds silenceLimit{30000};
    // A request without a reply fails after this long.
    std::chrono::milliseconds requestTimeout{30000};
};

// The configuration, client factory and traffic counts of the process.
class RPCEngine {
public:
    static RPCEngine* instance() { return kestu::CSingletonT<RPCEngine>::instance(); }

    // Takes the configuration; a later call replaces it for the clients made after it.
    void init(boost::shared_ptr<kestu::Configuration> configuration);
    RPCConfig config() const;

    // A new client, not connected; name tells its log lines and threads apart.
    boost::shared_ptr<RPCClient> createClientByConfig(const std::string& name, const RPCClientConfig& config);

    boost::shared_ptr<CTrafficWatch> trafficWatch();

    // The waits of the clients made from now on.
    void setTiming(const RPCTiming& timing);
    RPCTiming timing() const;

private:
    friend class kestu::CSingletonT<RPCEngine>;
    RPCEngine();

    mutable std::mutex m_mutex;
    boost::shared_ptr<kestu::Configuration> m_configuration;
    RPCConfig m_config;
    RPCTiming m_timing;
    boost::shared_ptr<CTrafficWatch> m_trafficWatch;
};

}  // namespace wirro
