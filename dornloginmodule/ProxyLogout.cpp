// The session's way out: the logout request behind its guard, the disconnect that follows a
// confirmed logout, the immediate disconnect, the wait for a logout, and the disconnect watch.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <kestu/Thread.h>

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;

// The watch counts in its nominal period, whatever the tests shorten it to.
constexpr int watchSeconds = 5;

}  // namespace

// Starts a chain that runs from the request through onLogout to onDisconnected, with onLogoutTimer
// as the way out if the chain stalls.
void CProxyClient::logout(bool relogin) {
    static constexpr char function[] = "Dorn_SDK::CProxyClient::logout";
    // The && can clear a wish but not create one: logout(false) drops both pending logins, while
    // logout(true) leaves the flags as they are.
    m_loginWanted = m_loginWanted && relogin;
    m_loginAfterLogout = m_loginAfterLogout && relogin;
    const int status = m_status;
    // With no established session there is nothing to send, so the disconnected status is reported
    // at once and no guard is armed.
    if (status == PROXY_DISCONNECTED || status == PROXY_CONNECTING) {
        report(function, PROXY_DISCONNECTED, msg::disconnected);
        return;
    }
    DORN_LOG_INFO(this, function, msg::statusLine, static_cast<int>(PROXY_LOGGING_OUT), "登出中");
    signal(PROXY_LOGGING_OUT, getRegUserName() + "登出中");
    // Stops a pending reconnect from starting while the session is being logged out.
    m_reconnectTimer.cancel();
    // Armed before the request: a confirmation that comes at once must find the guard to cancel.
    m_logoutTimer.arm(timing().logoutGuard, [this](const boost::system::error_code& error) { onLogoutTimer(error); });
    requestProxy("login", logoutRequest(), boost::bind(&CProxyClient::onLogout, this, _1, _2, relogin));
}

bson::BSONObj CProxyClient::logoutRequest() {
    const CServiceClient* const service = getServiceClient();
    const LoginInfo info = loginInfo();
    bson::BSONObjBuilder builder;
    builder.append("user", info.user);
    builder.append("client_id", service ? service->getClientID() : -1);
    builder.append("pass", info.password);
    builder.append("cmd", 1);
    signSDKLCRequest(builder, "rmgzzid_FO");
    return builder.obj();
}

// A failed request returns without touching the guard, which is still armed; when it expires,
// onLogoutTimer reports the disconnect. The same guard covers the case of no service client.
void CProxyClient::onLogout(const bson::BSONObj&, const bson::BSONObj& error, bool relogin) {
    if (error.objsize() > 5) {
        return;
    }
    signal(PROXY_LOGGING_OUT, getRegUserName() + " 登出成功");
    m_onceLogined = false;
    if (CServiceClient* const service = getServiceClient()) {
        service->doDisconnect(boost::bind(&CProxyClient::onDisconnected, this, _1, _2, relogin));
    }
}

void CProxyClient::onDisconnected(const bson::BSONObj&, const bson::BSONObj&, bool relogin) {
    // Before the report: whoever sees status 1 sees the count.
    ++m_logoutDisconnects;
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::onDisconnected", msg::statusLine, 1, "");
    signal(PROXY_DISCONNECTED, msg::disconnected);
    m_logoutTimer.cancel();
    // Fetched and cleared in a statement of its own. Inside the condition, after relogin ||, it
    // would be skipped when relogin is true, and the old wish would remain for a later disconnect.
    const bool asked = m_loginAfterLogout.exchange(false);
    if (relogin || asked) {
        doLogin(false);
    }
}

void CProxyClient::onLogoutTimer(const boost::system::error_code& error) {
    // Cancelling the timer also calls this handler, with operation_aborted; without the test, a
    // logout that ended normally would be reported twice.
    if (error == boost::asio::error::operation_aborted) {
        return;
    }
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::onLogoutTimer", msg::statusLine, 1, "");
    signal(PROXY_DISCONNECTED, msg::disconnected);
    if (m_loginAfterLogout.exchange(false)) {
        doLogin(false);
    }
}

// The empty callback means that onDisconnected does not run for this disconnect, so it is not
// counted and starts no new login. The status is therefore signalled here.
void CProxyClient::immediateDisconnect(std::string& text) {
    if (CServiceClient* const service = getServiceClient()) {
        service->doDisconnect(ReplyCallback());
    }
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::immediateDisconnect", msg::statusLine, 1, msg::disconnected);
    signal(PROXY_DISCONNECTED, text.empty() ? std::string(msg::disconnected) : text);
}

void CProxyClient::waitForLogout(int seconds) {
    // Widened before the multiplication, because 3000000 seconds would already overflow a 32-bit
    // int in milliseconds.
    long long budget = static_cast<long long>(seconds) * 1000;
    // The budget is tested with >= 0, so one extra pause fits in: 1 second gives 21 sleeps of 50
    // ms. Zero still waits once, and a negative value does not wait.
    while (m_status == PROXY_LOGGING_OUT && budget >= 0) {
        kestu::sleep(50);
        budget -= 50;
    }
}

// Counts the time without a successful login in steps of 5 and rearms itself on each run. With a
// limit of 12, isLostTooLong turns true at the third step, when the count is 15.
void CProxyClient::slot_disconnectTimeout() {
    if (m_status == PROXY_LOGIN_SUCCESS) {
        m_lostSeconds = 0;
    } else {
        m_lostSeconds += watchSeconds;
    }
    m_disconnectTimer.arm(timing().disconnectWatch, [this](const boost::system::error_code&) { slot_disconnectTimeout(); });
}

unsigned CProxyClient::logoutDisconnects() const {
    return m_logoutDisconnects;
}

bool CProxyClient::isLostTooLong() const {
    return m_status != PROXY_DISCONNECTED && m_lostSeconds >= m_maxDisconnectTime;
}

}  // namespace Dorn_SDK
