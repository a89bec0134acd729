// The proxy through which the RPC client reaches the trading system, kept in section "proxy" of a
// settings file with its password protected for the user; the move to another server address;
// the path of a user's account file.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <platform/win32/Protect.h>

#include <kestu/Configuration.h>

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

constexpr char section[] = "proxy";

// A new RPC client for the address in the service client.
void moveServiceTo(const std::string& address) {
    CServiceClient* const service = getServiceClient();
    if (!service) {
        return;
    }
    if (const boost::shared_ptr<wirro::RPCClient> client = service->getClient()) {
        client->setAddress(address);
    }
    service->reSetAddress(address);
}

}  // namespace

void CProxyClient::loadProxyInfo(const std::string& path) {
    kestu::Configuration settings("", true);
    settings.load(path);
    wirro::ProxyInfo proxy;
    proxy.type = settings.readInt(section, "type", 0);
    proxy.ip = settings.read(section, "ip");
    proxy.port = settings.readInt(section, "port", 80);
    proxy.need_check = settings.readInt(section, "need_check", 0) == 1;
    proxy.username = settings.read(section, "username");
    const std::string stored = settings.read(section, "password");
    // A value that is not in the protected form is a clear-text password of an older file.
    proxy.password = win32::Unprotect(stored).value_or(stored);
    const std::lock_guard<std::mutex> lock(m_textMutex);
    *m_proxyInfo = std::move(proxy);
}

void CProxyClient::saveProxyInfo(const std::string& path) {
    wirro::ProxyInfo proxy;
    {
        const std::lock_guard<std::mutex> lock(m_textMutex);
        proxy = *m_proxyInfo;
    }
    std::string password;
    if (!proxy.password.empty()) {
        const std::optional<std::string> sealed = win32::Protect(proxy.password);
        if (sealed) {
            password = *sealed;
        } else {
            DORN_LOG_WARN(this, "Dorn_SDK::CProxyClient::saveProxyInfo",
                          "the proxy password cannot be protected here and is not saved: %1%", path);
        }
    }
    kestu::Configuration settings("", true);
    settings.load(path);
    settings.write(section, "type", proxy.type);
    settings.write(section, "ip", proxy.ip);
    settings.write(section, "port", proxy.port);
    settings.write(section, "need_check", proxy.need_check ? 1 : 0);
    settings.write(section, "username", proxy.username);
    settings.write(section, "password", password);
    settings.save();
}

void CProxyClient::setAddress(std::string address) {
    m_onceLogined = false;
    CServiceClient* const service = getServiceClient();
    const boost::shared_ptr<wirro::RPCClient> client = service ? service->getClient() : nullptr;
    if (client && client->isConnected()) {
        service->doDisconnect(boost::bind(&CProxyClient::onChangeServer, this, boost::placeholders::_1,
                                          boost::placeholders::_2, false, address));
        return;
    }
    moveServiceTo(address);
}

void CProxyClient::onChangeServer(const bson::BSONObj&, const bson::BSONObj& error, bool, std::string address) {
    if (error.objsize() <= 5) {
        moveServiceTo(address);
    }
}

std::string CProxyClient::getUserFile(const std::string& name) {
    return m_userDir + name + "/accountInfo.ini";
}

}  // namespace Dorn_SDK
