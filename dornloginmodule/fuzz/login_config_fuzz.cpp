// What the SDK makes of a usercfg.ini: the bytes as the file in a folder of their own, read by
// DornUserConfig and by the RPC engine, then each server entry split as the server switch splits
// it (":"-separated, the second and third parts an address); then the same bytes as a proxy
// settings file read by the session, its password unprotected under a fixed key.

#include "ProxySettingsKey.h"

#include "dornloginmodule/testing/HandlerAccess.h"

#include "dornloginmodule/DornUserConfig.h"

#include <wirro/Address.h>
#include <wirro/RPCEngine.h>

#include <kestu/Strings.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// In memory where there is a memory file system.
const std::string folder =
    (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
    "/login-config-" + std::to_string(getpid());

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        std::filesystem::create_directories(folder);
        Dorn_SDK::testing::HandlerAccess::setConfigDir(*Dorn_SDK::DornLoginModule::getIns(), folder);
        Dorn_SDK::fuzz::useFixedProtectKey(folder + "/key");
        return std::atexit(removeFolder) == 0;
    }();
    static_cast<void>(ready);
    const std::string path = folder + "/usercfg.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const Dorn_SDK::DornUserConfig config;
    if (config.m_vecServerAddr.empty() || config.m_strCurServer != config.m_vecServerAddr.front()) {
        std::abort();
    }
    for (const std::string& entry : config.m_vecServerAddr) {
        std::vector<std::string> parts;
        kestu::split(parts, entry, ":");
        if (parts.size() >= 3) {
            wirro::parseAddress(parts[1] + ":" + parts[2]);
        }
    }
    const auto configuration = boost::make_shared<kestu::Configuration>(path, false);
    configuration->load("");
    wirro::RPCEngine::instance()->init(configuration);
    for (const auto& [name, client] : wirro::RPCEngine::instance()->config().clients) {
        if (name.rfind("client_", 0) != 0 || client.serverAddress.empty()) {
            std::abort();
        }
        wirro::parseAddress(client.serverAddress);
    }

    static Dorn_SDK::CProxyClient* const session = new Dorn_SDK::CProxyClient();
    session->loadProxyInfo(path);
    const wirro::ProxyInfo proxy = Dorn_SDK::testing::HandlerAccess::proxyInfo(*session);
    if (proxy.ip.find('\n') != std::string::npos || proxy.password.size() > size) {
        std::abort();
    }
    return 0;
}
