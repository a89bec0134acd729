/*
 * Reads client settings from a configuration and makes clients from them. init() turns the
 * matching sections into an RPCConfig, and createClientByConfig() combines a caller's
 * RPCClientConfig with the stored configuration and timing into the settings of a new ClientCore.
 * One mutex guards configuration, parsed config and timing, so they can be replaced while other
 * threads create clients.
 */
#include "wirro/RPCEngine.h"

#include "ClientCore.h"

#include <filesystem>

namespace wirro {

namespace {

constexpr char clientPrefix[] = "client_";

TlsMode tlsModeOf(const std::string& value) {
    if (value == "1") {
        return TlsMode::On;
    }
    if (value == "0") {
        return TlsMode::Off;
    }
    // A missing or different value, such as "yes", also ends up here.
    return TlsMode::Auto;
}

}  // namespace

RPCEngine::RPCEngine() : m_trafficWatch(new CTrafficWatch()) {}

void RPCEngine::init(boost::shared_ptr<kestu::Configuration> configuration) {
    RPCConfig config;
    if (configuration) {
        for (const std::string& section : configuration->sections()) {
            const std::string address = configuration->read(section, "address");
            // Only sections that start with the prefix and have an address become clients.
            if (section.rfind(clientPrefix, 0) != 0 || address.empty()) {
                continue;
            }
            RPCClientConfig& client = config.clients[section];
            // sizeof counts the closing zero, so 8 - 1 = 7 characters are cut and "client_test"
            // gives "test".
            client.serviceType = section.substr(sizeof clientPrefix - 1);
            client.serverAddress = address;
            client.certificateFile = configuration->read(section, "cert");
            client.tls = tlsModeOf(configuration->read(section, "tls"));
        }
    }
    // The new config is built before locking, so readers see the old one or the complete new one.
    // A null configuration leaves no clients.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_configuration = std::move(configuration);
    m_config = std::move(config);
}

RPCConfig RPCEngine::config() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

boost::shared_ptr<RPCClient> RPCEngine::createClientByConfig(const std::string& name, const RPCClientConfig& config) {
    detail::ClientCore::Settings settings;
    settings.name = name;
    settings.serviceType = config.serviceType;
    settings.address = config.serverAddress;
    settings.tls = config.tls;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        settings.timing = m_timing;
        std::filesystem::path folder;
        if (m_configuration) {
            // A mode set by the caller wins; Auto is looked up in the service's section and may
            // remain Auto.
            if (settings.tls == TlsMode::Auto) {
                settings.tls = tlsModeOf(m_configuration->read(clientPrefix + config.serviceType, "tls"));
            }
            if (!m_configuration->path().empty()) {
                // With the error code the call does not throw; a failure gives an empty folder.
                std::error_code ignored;
                folder = std::filesystem::absolute(m_configuration->path(), ignored).parent_path();
            }
        }
        const std::filesystem::path certificate(config.certificateFile);
        if (certificate.is_absolute()) {
            settings.certificateFile = certificate.string();
        } else if (!certificate.empty() && !folder.empty()) {
            settings.certificateFile = (folder / certificate).string();
        }
    }
    return boost::shared_ptr<RPCClient>(new RPCClient(std::make_shared<detail::ClientCore>(std::move(settings))));
}

boost::shared_ptr<CTrafficWatch> RPCEngine::trafficWatch() {
    return m_trafficWatch;
}

void RPCEngine::setTiming(const RPCTiming& timing) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Clients get a copy when they are created, so existing ones keep their old timing.
    m_timing = timing;
}

RPCTiming RPCEngine::timing() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_timing;
}

}  // namespace wirro
