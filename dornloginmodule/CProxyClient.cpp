#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

constexpr char statusLine[] = "[proxy_login_status] status = %1%, message = %2%";

}  // namespace

CProxyClient::CProxyClient() {
    m_sigLoginStatus.connect(boost::bind(&CProxyClient::slot_loginStatus, this, boost::placeholders::_1,
                                         boost::placeholders::_2));
}

CProxyClient::~CProxyClient() = default;

void CProxyClient::init() {
    CServiceClient* const service = getServiceClient();
    if (!service) {
        return;
    }
    for (const char* push : {"kickOut", "notifyAlluser", "pushStopUseLevel2"}) {
        service->addPushFunction(push, PushHandler());
    }
}

void CProxyClient::stop() {
    m_stopped = true;
}

EProxyConnectionStatus CProxyClient::getProxyStatus() const {
    return static_cast<EProxyConnectionStatus>(m_status.load());
}

void CProxyClient::setProxyLoginStatus(EProxyConnectionStatus status, std::string text) {
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::setProxyLoginStatus", statusLine, static_cast<int>(status), text);
    m_sigLoginStatus(status, text);
}

void CProxyClient::slot_loginStatus(EProxyConnectionStatus status, std::string) {
    if (m_stopped) {
        return;
    }
    const std::lock_guard<std::mutex> lock(m_statusMutex);
    m_status = status;
}

void CProxyClient::doOnlyConnect() {
    m_loginMode = 0;
    if (CServiceClient* const service = getServiceClient()) {
        service->doConnect(boost::bind(&CProxyClient::onConnected, this, false, std::string(), std::string(),
                                       boost::placeholders::_1, boost::placeholders::_2, boost::placeholders::_3));
    }
}

void CProxyClient::doOnlyConnectForPinCode() {
    CServiceClient* const service = getServiceClient();
    if (service) {
        service->doDisconnect(ReplyCallback());
    }
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::doOnlyConnectForPinCode", statusLine, 1, "连接已断开");
    doOnlyConnect();
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::doOnlyConnectForPinCode", statusLine, 0, "连接不登录");
}

void CProxyClient::onConnected(bool, std::string, std::string, const bson::BSONObj&, const bson::BSONObj& error,
                               const bool&) {
    if (m_loginMode == 0) {
        m_sigConnect(error.isEmpty(), std::string());
    }
}

std::string CProxyClient::getRegUserName() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_loginInfo.user;
}

std::string CProxyClient::getExpireDate() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_level2ExpireDate;
}

void CProxyClient::setSdkVersion(const std::string& version) {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    m_sdkVersion = version;
}

std::string CProxyClient::sdkVersion() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_sdkVersion;
}

}  // namespace Dorn_SDK
