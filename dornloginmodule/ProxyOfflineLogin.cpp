// The two side roads of the session: the connection made only to fetch a verification picture,
// and the short offline login that ends in status 6.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <kestu/Strings.h>

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

constexpr char offlineConnectedName[] = "Dorn_SDK::CProxyClient::onOfflineConnected";
constexpr char loginOfflineName[] = "Dorn_SDK::CProxyClient::onLoginOffline";

}  // namespace

// Connects with an empty user and password. Mode 0 marks the session as not logged in; the success
// paths of onLogin and checkAccessToLCClient set it to 1.
void CProxyClient::doOnlyConnect() {
    m_loginMode = 0;
    if (CServiceClient* const service = getServiceClient()) {
        service->doConnect(boost::bind(&CProxyClient::onConnected, this, false, std::string(), std::string(), _1, _2, _3));
    }
}

// Follows login result 111 in place of a logout. The old connection is dropped with an empty
// callback, so onDisconnected does not run and cannot signal a disconnect or start a login in the
// middle of the new connect.
void CProxyClient::doOnlyConnectForPinCode() {
    static constexpr char function[] = "Dorn_SDK::CProxyClient::doOnlyConnectForPinCode";
    if (CServiceClient* const service = getServiceClient()) {
        service->doDisconnect(ReplyCallback());
    }
    DORN_LOG_INFO(this, function, msg::statusLine, 1, msg::disconnected);
    doOnlyConnect();
    DORN_LOG_INFO(this, function, msg::statusLine, 0, "连接不登录");
}

// When the session is not disconnected, the connect step is skipped and its callback is called
// directly. The empty error object passed there has 5 bytes and so counts as no error.
void CProxyClient::loginOffline(std::string user, std::string pass, int n) {
    if (m_status != PROXY_DISCONNECTED) {
        onOfflineConnected(user, pass, n, bson::BSONObj(), bson::BSONObj(), false);
        return;
    }
    report("Dorn_SDK::CProxyClient::loginOffline", PROXY_CONNECTING, msg::connecting);
    if (CServiceClient* const service = getServiceClient()) {
        service->doConnect(boost::bind(&CProxyClient::onOfflineConnected, this, user, pass, n, _1, _2, _3));
    }
}

void CProxyClient::onOfflineConnected(std::string user, std::string pass, int n, const bson::BSONObj&,
                                      const bson::BSONObj& error, const bool&) {
    if (error.objsize() > 5) {
        report(offlineConnectedName, PROXY_LOGIN_FAILED, msg::ofError(error));
        return;
    }
    report(offlineConnectedName, PROXY_LOGGING_IN, "初始化中");
    CServiceClient* const service = getServiceClient();
    bson::BSONObjBuilder builder;
    // The request carries the name in lower case, but the callback keeps the spelling as given:
    // for "User1" the service gets "user1" and onLoginOffline stores "User1".
    builder.append("user", kestu::toLower(user));
    builder.append("client_id", service ? service->getClientID() : -1);
    builder.append("pass", pass);
    builder.append("cmd", 3);
    signSDKLCRequest(builder, "rmgzzid_FO");
    requestProxy("loginoffline", builder.obj(), boost::bind(&CProxyClient::onLoginOffline, this, user, pass, n, _1, _2));
}

void CProxyClient::onLoginOffline(std::string user, std::string pass, int, const bson::BSONObj&,
                                  const bson::BSONObj& error) {
    // A failure that was already reported stands; a reply that arrives after it must not turn the
    // status into a completed login.
    if (m_status == PROXY_LOGIN_FAILED) {
        return;
    }
    if (error.objsize() > 5) {
        report(loginOfflineName, PROXY_LOGIN_FAILED, msg::ofError(error));
        return;
    }
    {
        // The credentials are stored before the report, so a listener that reacts to the new
        // status finds them in place. The block ends the lock before that report, which keeps the
        // mutex free while listeners run.
        const std::lock_guard<std::mutex> lock(m_textMutex);
        m_loginInfo.user = std::move(user);
        m_loginInfo.password = std::move(pass);
    }
    report(loginOfflineName, PROXY_AUTH_INIT_COMPLETE, "登录成功");
}

}  // namespace Dorn_SDK
