/*
 * Drives a login session through its connection states. A login starts at once or after a logout,
 * slot_doLogin makes sure that a connection stands, and onConnected then sends the login request
 * or arms a retry. Each step judges by m_status, which the reports themselves update through
 * slot_loginStatus, so the order of report and next step matters. Calls may come from the host,
 * the RPC threads and the session loop, hence the atomics and the copies taken under m_textMutex.
 */
#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/DornUserConfig.h"
#include "dornloginmodule/ReplyFields.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <modvane/LuaModuleCtrl.h>

#include <records/Constants.h>

#include <kestu/Charset.h>
#include <kestu/RQError.h>
#include <kestu/Strings.h>

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

// Guards sessionTiming, which the sessions share; timing() hands out a copy, so no caller keeps a
// reference into it.
std::mutex timingMutex;
SessionTiming sessionTiming;

// Serialises the server switches of the sessions' RPC threads.
std::mutex switchMutex;

// Also false without a service client, which spares the caller a null check.
bool connectionStands() {
    const CServiceClient* const service = getServiceClient();
    return service && service->isConnected();
}

std::string localAddressOf(const CServiceClient* service) {
    const boost::shared_ptr<wirro::RPCClient> client = service ? service->getClient() : nullptr;
    return client ? client->localAddress() : std::string();
}

// The "ip:port" of a server-list entry "tag:ip:port"; "" for an entry of fewer parts.
std::string serverOf(const std::string& entry) {
    std::vector<std::string> parts;
    kestu::split(parts, entry, ":");
    return parts.size() >= 3 ? parts[1] + ":" + parts[2] : std::string();
}

}  // namespace

// While the position is -1, switchServer returns without moving, unless it finds the remote
// address in the list first.
std::atomic<int> CProxyClient::s_serverIndex{-1};

bool isProxyLoginFail(EProxyConnectionStatus status) {
    return status == PROXY_DISCONNECTED || status == PROXY_LOGIN_ERROR;
}

bool isProxyLoginSuccess(EProxyConnectionStatus status) {
    return status == PROXY_LOGIN_SUCCESS;
}

CProxyClient::CProxyClient()
    : m_loop("netProxyClient"),
      m_reconnectTimer(m_loop),
      m_logoutTimer(m_loop),
      m_disconnectTimer(m_loop),
      m_proxyInfo(std::make_unique<wirro::ProxyInfo>()),
      m_userDir(getUserDir() + "/") {
    m_disconnectTimer.arm(timing().disconnectWatch, [this](const boost::system::error_code&) { slot_disconnectTimeout(); });
    m_sigDoLogin.connect(boost::bind(&CProxyClient::slot_doLogin, this, _1));
    // Connected in the constructor because signals2 by default calls slots in the order of their
    // connection: a host slot that asks for the status then finds the new one already stored.
    m_sigLoginStatus.connect(boost::bind(&CProxyClient::slot_loginStatus, this, _1, _2));
}

CProxyClient::~CProxyClient() {
    // No timer or posted check may run once the members start to go.
    m_loop.stop();
}

void CProxyClient::setTiming(const SessionTiming& timing) {
    const std::lock_guard<std::mutex> lock(timingMutex);
    sessionTiming = timing;
}

SessionTiming CProxyClient::timing() {
    const std::lock_guard<std::mutex> lock(timingMutex);
    return sessionTiming;
}

// The pending retry is cancelled first, so that it does not start a second login beside this one.
// The status then decides: an idle session logs in at once, one that is logging out only leaves a
// mark for later, and a busy one goes through logout(true).
void CProxyClient::login(const LoginInfo& info) {
    m_reconnectTimer.cancel();
    m_loginWanted = true;
    {
        const std::lock_guard<std::mutex> lock(m_textMutex);
        // Copied field by field: whatever else the caller's record holds is not taken over.
        m_loginInfo.user = info.user;
        m_loginInfo.password = info.password;
        m_loginInfo.brokerId = info.brokerId;
    }
    // Read once, so that the switch and the test in the default branch judge the same value even
    // if another thread changes the status.
    switch (const int status = m_status) {
    case PROXY_DISCONNECTED:
    case PROXY_LOGIN_FAILED:
        doLogin(false);
        break;
    case PROXY_LOGGING_OUT:
        m_loginAfterLogout = true;
        break;
    default:
        // A logout without a connection would fail and never log in again.
        if (status != PROXY_CONNECTING && !connectionStands()) {
            doLogin(false);
        } else {
            logout(true);
        }
        break;
    }
}

// The signal runs its slots on the calling thread, so slot_doLogin has finished when this returns.
void CProxyClient::doLogin(bool relogin) {
    m_sigDoLogin(relogin);
}

void CProxyClient::slot_doLogin(bool relogin) {
    report("Dorn_SDK::CProxyClient::slot_doLogin", PROXY_CONNECTING, msg::connecting);
    CServiceClient* const service = getServiceClient();
    if (!service) {
        return;
    }
    if (const boost::shared_ptr<wirro::RPCClient> client = service->getClient()) {
        wirro::ProxyInfo proxy;
        {
            const std::lock_guard<std::mutex> lock(m_textMutex);
            // The settings are copied under the lock and handed over with it released, before the
            // connect that is to use them.
            proxy = *m_proxyInfo;
        }
        client->setProxy(proxy);
    }
    const LoginInfo info = loginInfo();
    if (service->isConnected()) {
        doOnceLogin(relogin, info.user, info.password);
        return;
    }
    // Set before doConnect, since a connection that has come up meanwhile calls onConnected back
    // at once, and that reads the mode.
    m_loginMode = 1;
    service->doConnect(boost::bind(&CProxyClient::onConnected, this, relogin, info.user, info.password, _1, _2, _3));
}

// A stopped session or one whose login was refused only logs and arms a retry. Otherwise an error
// reports the disconnect, moves to the next server and arms a retry, while a success in mode 1
// sends the login. The user and password arguments are ignored: they were bound when the connect
// began, and the current ones are read again below.
void CProxyClient::onConnected(bool relogin, std::string, std::string, const bson::BSONObj&, const bson::BSONObj& error,
                               const bool&) {
    static constexpr char function[] = "Dorn_SDK::CProxyClient::onConnected";
    const bool failed = !error.isEmpty();
    if (m_loginMode == 0) {
        m_sigConnect(!failed, std::string());
    }
    // Taken once, so that the branches below agree on one status even when another thread changes
    // it meanwhile.
    const int lastStatus = m_status;
    if (m_stopped || lastStatus == PROXY_LOGIN_FAILED) {
        if (failed) {
            DORN_LOG_WARN(this, function, "[disconnected] : m_status = %1%, bson_error = %2%.", lastStatus,
                          msg::ofError(error));
        } else {
            DORN_LOG_WARN(this, function, "[connected] : local_addr = %1%, m_status = %2%, bson_error = empty.",
                          localAddressOf(getServiceClient()), lastStatus);
        }
        armRetry();
        return;
    }
    if (failed) {
        if (lastStatus == PROXY_LOGIN_SUCCESS) {
            DORN_LOG_INFO(this, function, "[disconnected] show msg : m_status = %1%, bson error = %2%, lastStatus = %3%.",
                          m_status.load(), msg::ofError(error), lastStatus);
            // A connection lost after a granted login must come back with a login, even if the
            // mode was connect-only.
            m_loginMode = 1;
        } else {
            DORN_LOG_INFO(this, function,
                          "[disconnected] not show msg : m_status = %1%, bson error = %2%, lastStatus = %3%.",
                          m_status.load(), msg::ofError(error), lastStatus);
        }
        // A session that is already disconnected does not report it again; in slot_loginStatus
        // another such report could start one more connect.
        if (lastStatus != PROXY_DISCONNECTED) {
            std::string reason;
            readStringField(reason, error, "error");
            kestu::safeGbk2Utf8(reason);
            report(function, PROXY_DISCONNECTED, reason);
        }
        // The address changes before the timer is armed, so that the retry already goes to the new
        // server.
        switchServer();
        armRetry();
        return;
    }
    if (m_loginMode == 1) {
        DORN_LOG_INFO(this, function, "[connected] relogin : local_addr = %1%, m_status = %2%, bson_error = empty.",
                      localAddressOf(getServiceClient()), m_status.load());
        report(function, PROXY_CONNECTED, msg::connected);
        const LoginInfo info = loginInfo();
        doOnceLogin(relogin, info.user, info.password);
    }
}

// The wait is read at each arming, so a changed timing counts from the next retry on.
void CProxyClient::armRetry() {
    m_reconnectTimer.arm(timing().retry, [this](const boost::system::error_code& error) { onReconnectTimer(error); });
}

void CProxyClient::onReconnectTimer(const boost::system::error_code& error) {
    // A cancelled wait ends with this error; without the check, the cancel in login could itself
    // start another login.
    if (error == boost::asio::error::operation_aborted) {
        return;
    }
    if (!m_loginWanted) {
        doOnlyConnect();
        return;
    }
    // Before setOnceLogined was called, a retry still counts as a first login.
    doLogin(m_onceLogined);
}

// Looks up the current server by the address the client is connected to, then walks round the list
// to the next usable entry.
void CProxyClient::switchServer() {
    CServiceClient* const service = getServiceClient();
    DornUserConfig* const config = getUserCfg();
    const boost::shared_ptr<wirro::RPCClient> client = service ? service->getClient() : nullptr;
    if (!client || !config) {
        return;
    }
    const std::lock_guard<std::mutex> lock(switchMutex);
    const std::vector<std::string> entries = config->m_vecServerAddr;
    const int count = static_cast<int>(entries.size());
    std::vector<std::string> servers;
    for (const std::string& entry : entries) {
        servers.push_back(serverOf(entry));
    }
    const std::string remote = client->remoteAddress();
    // This search runs even when switching is off, so the shared position keeps up with the real
    // server; without a match the former position stays.
    for (int index = 0; index < count; ++index) {
        if (!servers[index].empty() && servers[index] == remote) {
            s_serverIndex = index;
            break;
        }
    }
    const int current = s_serverIndex;
    if (!config->m_bSwitchServer || current < 0 || current >= count) {
        return;
    }
    // Entries without a server of their own are passed over.
    for (int step = 1; step <= count; ++step) {
        // With three entries and current 2, the steps try 0, 1 and then 2 again, so a list with
        // one usable entry ends at that same server.
        const int next = (current + step) % count;
        if (servers[next].empty()) {
            continue;
        }
        s_serverIndex = next;
        client->setAddress(servers[next]);
        // Reported only when the server really changes. The slots run with switchMutex held, so
        // they must not lead back into switchServer on this thread.
        if (config->m_strCurServer != servers[next]) {
            signal(PROXY_CONNECTING, msg::serverSwitched + servers[next]);
        }
        config->m_strCurServer = servers[next];
        return;
    }
}

// Only sets the flag: the timers and the connection are left alone, and onConnected sends no more
// login requests.
void CProxyClient::stop() {
    m_stopped = true;
}

EProxyConnectionStatus CProxyClient::getProxyStatus() const {
    return static_cast<EProxyConnectionStatus>(m_status.load());
}

void CProxyClient::setProxyLoginStatus(EProxyConnectionStatus status, std::string text) {
    report("Dorn_SDK::CProxyClient::setProxyLoginStatus", status, text);
}

void CProxyClient::report(const char* function, EProxyConnectionStatus status, const std::string& text) {
    DORN_LOG_INFO(this, function, msg::statusLine, static_cast<int>(status), text);
    signal(status, text);
}

void CProxyClient::signal(EProxyConnectionStatus status, const std::string& text) {
    m_sigLoginStatus(status, text);
}

void CProxyClient::slot_loginStatus(EProxyConnectionStatus status, std::string) {
    if (m_stopped) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_statusMutex);
        // The lock orders the writers; m_status is atomic, so the methods here read it without the
        // lock.
        m_status = status;
    }
    // Outside the lock: a connection that stands answers at once, and its picture report may
    // reach a host that logs in again from its callback.
    if (status == PROXY_DISCONNECTED &&
        modvane::LuaModuleCtrl::instance()->checkModule({"mdl_auth", "mdl_auth_client_login_security_code"})) {
        doOnlyConnect();
    }
}

// From here on a retry asks for a relogin, and a connect that completes goes on to the login
// request.
void CProxyClient::setOnceLogined() {
    m_onceLogined = true;
    m_loginMode = 1;
}

void CProxyClient::showReloginSuccessMsg() {
    DORN_LOG_WARN(this, "Dorn_SDK::CProxyClient::showReloginSuccessMsg", "proxy connection connect success");
}

// Without a service client the reply runs on the calling thread before this returns, and it is
// called unchecked, so it must not be empty.
void CProxyClient::requestProxy(const char* function, const bson::BSONObj& param, const ReplyCallback& reply) {
    CServiceClient* const service = getServiceClient();
    if (!service) {
        reply(bson::BSONObj(), kestu::RQError::makeErrorBson(kestu::RQError::NoRpcClient), true);
        return;
    }
    service->doRequestAsync(rqservice::RQSERVICE_CMD_PROXY_MANAGER, function, param, reply, 0);
}

// Returns one copy, so that user and password belong to the same login even if another thread
// calls login in between.
LoginInfo CProxyClient::loginInfo() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_loginInfo;
}

std::string CProxyClient::getRegUserName() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_loginInfo.user;
}

std::string CProxyClient::getExpireDate() const {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    return m_level2ExpireDate;
}

int CProxyClient::getLevel2auth() const {
    return m_level2Auth;
}

int CProxyClient::getResponseId() const {
    return m_responseId;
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
