/*
 * Sets the login SDK up, takes it down and routes its events to the host's callbacks. init first
 * clears what an earlier init made, loads the configuration, then makes the service client and
 * after it the session, whose signals arrive in slot_connect and slot_onLoginStatus. A new
 * connection makes slot_connect ask for a verification picture through the service client, and
 * onGetPinData hands the reply to the host. The session objects are reached through atomic
 * pointers, while callbacks, folder and reported texts share one mutex. Callbacks are copied under
 * that mutex and run after its release.
 */
#include "dornloginmodule/DornLoginModule.h"

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornUserConfig.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <registration/regist.h>
#include <records/Constants.h>
#include <tallbook/regist.h>

#include <wirro/RPCEngine.h>

#include <modvane/LuaModuleCtrl.h>

#include <platform/win32/StringResource.h>

#include <kestu/Configuration.h>
#include <kestu/Digest.h>
#include <kestu/RQError.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

// The same id goes into the service client and into the "client_id" of the picture request.
constexpr int clientId = 12;

}  // namespace

// The instance is made by the first call and destroyed at program exit, where its destructor runs
// clear.
DornLoginModule* DornLoginModule::getIns() {
    static DornLoginModule instance;
    return &instance;
}

DornLoginModule::DornLoginModule() = default;

DornLoginModule::~DornLoginModule() {
    clear();
}

void DornLoginModule::setConfigDir(const std::string& dir) {
    if (dir.empty()) {
        std::function<void(int, std::string)> callback;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_fnLoginMsgCb;
        }
        if (callback) {
            callback(PROXY_LOGIN_ERROR, "配置文件路径不能为空！");
        }
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_strConfigDir = dir;
    }
    // Called after the lock is released: init reads the folder through getConfigDir, which takes
    // the same non-recursive mutex.
    init();
}

void DornLoginModule::init() {
    DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::init", "start init");
    // A second init without clear would leave the first one's clients running.
    clear();
    rqservice::regist_Structs();
    rqservice::regist_StructsEx();
    rqservice::regist_StructsBase();
    rqservice::regist_StructsStkInfo();
    rqservice::regist_ClientTraderCommon();
    // The folder stays UTF-8: every use of it is a file path, and Linux file names are bytes.
    const std::string folder = getConfigDir();
    modvane::LuaModuleCtrl::instance()->init(folder + "/modules.lua", "getModules");
    // The companion module whose strings sign the login request, when the folder ships it.
    const std::string companion = folder + "/rmgzzid_FO";
    // A folder without the companion is no error: the test answers false and init goes on.
    if (std::filesystem::is_directory(companion)) {
        win32::LoadStringModule(L"rmgzzid_FO", companion);
    }
    // Must exist before startServiceClient, which takes the server address from it and otherwise
    // falls back to the default one.
    m_pUserCfg = new DornUserConfig();
    const auto configuration = boost::make_shared<kestu::Configuration>(folder + "/usercfg.ini", false);
    configuration->load("");
    // The engine needs its configuration before the service client is made, since a
    // "client_dornservice" entry there overrides the address given to setAddress.
    wirro::RPCEngine::instance()->init(configuration);
    // Made here rather than on a thread of its own, so that a login right after init finds it.
    startServiceClient();
    CProxyClient* const proxy = new CProxyClient();
    m_pProxyClient = proxy;
    proxy->init();
    // Connected once both clients are published: slot_connect returns without requesting a picture
    // when it finds no service client.
    proxy->m_sigConnect.connect(boost::bind(&DornLoginModule::slot_connect, this, _1, _2));
    proxy->m_sigLoginStatus.connect(boost::bind(&DornLoginModule::slot_onLoginStatus, this, _1, _2));
    DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::init", "end init");
}

void DornLoginModule::startServiceClient() {
    CServiceClient* const service = new CServiceClient();
    service->setClientID(clientId);
    DornUserConfig* const config = m_pUserCfg;
    service->setAddress(config ? config->m_strCurServer : defaultServerAddress());
    service->start();
    // Published last, so that other threads never get a client that still lacks its id or address.
    m_pServiceClient = service;
}

void DornLoginModule::setSDKVersion(const std::string& version) {
    // The version is not kept here: without a session, before init or after clear, the call has no
    // effect.
    if (CProxyClient* const proxy = m_pProxyClient) {
        proxy->setSdkVersion(version);
    }
}

// Registering does not reset the reported texts: one already passed to an earlier callback stays
// held back from the new one until the next login success.
void DornLoginModule::registerLoginMsgCb(std::function<void(int, std::string)> callback) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fnLoginMsgCb = std::move(callback);
}

void DornLoginModule::registerGetPinDataCb(std::function<void(const char*, int)> callback) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fnGetPinDataCb = std::move(callback);
}

void DornLoginModule::registerChangePwdMsgCb(std::function<void(int, std::string)> callback) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fnChangePwdMsgCb = std::move(callback);
}

// Works in place, so a second call would hash the hash. For example, "abc" becomes
// "a9993e364706816aba3e25717850c26c9cd0d89d".
void DornLoginModule::cryptPWD(std::string& password) {
    unsigned char digest[20];
    sha1_checksum(digest, password.data(), password.size());
    // 20 digest bytes give 40 hex digits, plus the terminating null that the assignment below
    // relies on.
    char hex[41];
    hexlify(hex, digest, sizeof digest);
    password = hex;
}

void DornLoginModule::changeUsePwd(const std::string& user, const std::string& oldPassword,
                                   const std::string& newPassword) {
    if (CServiceClient* const service = m_pServiceClient) {
        service->updateDornUserPassword_async(user, oldPassword, newPassword,
                                              boost::bind(&DornLoginModule::onUpdateRQUserPassword, this, _1, _2), 0);
    }
}

// Only connects: the request for the picture follows from slot_connect once the session reports
// the connection.
void DornLoginModule::refreshPin() {
    if (CProxyClient* const proxy = m_pProxyClient) {
        proxy->doOnlyConnect();
    }
}

void DornLoginModule::logout() {
    if (CProxyClient* const proxy = m_pProxyClient) {
        proxy->logout(false);
    }
}

void DornLoginModule::clear() {
    // Swapping in null first means that later slots and getters find no object, and that a
    // repeated or overlapping clear does not delete the same one twice.
    CServiceClient* const service = m_pServiceClient.exchange(nullptr);
    CProxyClient* const proxy = m_pProxyClient.exchange(nullptr);
    if (service) {
        service->stop();
    }
    if (proxy) {
        proxy->stop();
    }
    // Connect completions bound to the session can still be on their way: the RPC client ends
    // first, dropping them, before the session goes.
    if (service) {
        if (const boost::shared_ptr<wirro::RPCClient> client = service->getClient()) {
            client->retire();
        }
    }
    delete proxy;
    delete service;
    delete m_pUserCfg.exchange(nullptr);
}

std::string DornLoginModule::getL2ExpireDate() {
    CProxyClient* const proxy = m_pProxyClient;
    return proxy ? proxy->getExpireDate() : std::string();
}

std::string DornLoginModule::getConfigDir() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_strConfigDir;
}

// The module keeps ownership of what this getter and the next two return. The pointers are null
// before init and end with the next clear or init, so callers should fetch them anew rather than
// store them.
CProxyClient* DornLoginModule::getProxyClient() {
    return m_pProxyClient;
}

CServiceClient* DornLoginModule::getServiceClient() {
    return m_pServiceClient;
}

DornUserConfig* DornLoginModule::getUserCfg() {
    return m_pUserCfg;
}

void DornLoginModule::slot_connect(bool connected, std::string) {
    CServiceClient* const service = m_pServiceClient;
    if (!connected || !service) {
        return;
    }
    // Reported before the request goes out, so that its outcome is always the last report.
    DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::slot_connect", "Request PinImage");
    slot_onLoginStatus(PROXY_CONNECTED, "Request PinData");
    CProxyClient* const proxy = m_pProxyClient;
    // Taken before the request goes out and bound to its reply, so onGetPinData can tell whether a
    // logout broke the connection meanwhile.
    const unsigned logouts = proxy ? proxy->logoutDisconnects() : 0;
    service->doRequestAsync(rqservice::RQSERVICE_CMD_PROXY_MANAGER, "getIdentifyingCode", BSON("client_id" << clientId),
                            boost::bind(&DornLoginModule::onGetPinData, this, _1, _2, _3, logouts), 0);
}

void DornLoginModule::slot_onLoginStatus(EProxyConnectionStatus status, std::string text) {
    std::function<void(int, std::string)> callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Leaves before recording the text, so a report that nobody heard does not count as
        // passed.
        if (!m_fnLoginMsgCb) {
            return;
        }
        if (status == PROXY_LOGIN_SUCCESS) {
            m_mapReportedMsg.clear();
        } else if (status < PROXY_LOGIN_ERROR) {
            // Texts are remembered per status. With status 11 and the texts A, B, A, the first two
            // pass and the second A is held back; after a login success A passes again.
            std::list<std::string>& reported = m_mapReportedMsg[status];
            if (std::find(reported.begin(), reported.end(), text) != reported.end()) {
                return;
            }
            reported.push_back(text);
        }
        callback = m_fnLoginMsgCb;
    }
    // Runs without the lock, so the host may register callbacks or read the folder from inside it.
    callback(status, text);
}

void DornLoginModule::onGetPinData(const bson::BSONObj& result, const bson::BSONObj& error, const bool&,
                                   unsigned logoutsBefore) {
    DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::onGetPinData", "Request PinImage callback");
    std::function<void(const char*, int)> callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_fnGetPinDataCb;
    }
    // An empty BSON document takes 5 bytes, a four-byte length and a terminator, so anything
    // larger carries an error.
    if (error.objsize() > 5) {
        DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::onGetPinData", "Get PinImage fail ,error: %1%",
                      msg::ofError(error));
        // The session's own logout closed the connection under the request or just before it (a
        // host asks for a new picture as soon as a login is refused): the picture comes over the
        // next connection.
        CProxyClient* const proxy = m_pProxyClient;
        kestu::RQError cause;
        cause.bsonValueFromObj(error);
        // Either sign is enough: the logout is still under way, or its disconnect has been
        // counted, say 2 at the request and 3 now. Other errors, and lost connections without a
        // logout, are reported as failures below.
        const bool byLogout = proxy && (proxy->getProxyStatus() == PROXY_LOGGING_OUT ||
                                        proxy->logoutDisconnects() != logoutsBefore);
        if (byLogout &&
            (cause.code() == kestu::RQError::ConnectionClosed || cause.code() == kestu::RQError::NotConnected)) {
            DORN_LOG_INFO(this, "Dorn_SDK::DornLoginModule::onGetPinData", "the logout closed the connection, connecting again");
            proxy->doOnlyConnect();
            return;
        }
        slot_onLoginStatus(PROXY_LOGIN_ERROR, "Get PinImage fail");
        if (callback) {
            // A null pointer with length 0 tells the host that no picture came.
            callback(nullptr, 0);
        }
        return;
    }
    const bson::BSONElement content = result.getField("content");
    // A missing field has the end-of-object type, so it takes this branch just like one of a wrong
    // type.
    if (content.type() != mongo::BinData) {
        slot_onLoginStatus(PROXY_LOGIN_ERROR, "GetPinData has no [content]");
        if (callback) {
            callback(nullptr, 0);
        }
        return;
    }
    slot_onLoginStatus(PROXY_CONNECTED, "Request PinData success");
    int length = 0;
    // Points into the reply's own buffer, so the host must copy the bytes it needs after its
    // callback returns.
    const char* const data = content.binData(length);
    if (callback) {
        callback(data, length);
    }
}

void DornLoginModule::onUpdateRQUserPassword(bool ok, std::string text) {
    std::function<void(int, std::string)> callback;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_fnChangePwdMsgCb;
    }
    if (callback) {
        // The host gets the outcome as 1 or 0, with the text passed on unchanged.
        callback(ok ? 1 : 0, text);
    }
}

// The free functions from here on go through getIns, so the first use of one may create the
// instance; the three object getters still return null until init has run.
CProxyClient* getProxyClient() {
    return DornLoginModule::getIns()->getProxyClient();
}

CServiceClient* getServiceClient() {
    return DornLoginModule::getIns()->getServiceClient();
}

DornUserConfig* getUserCfg() {
    return DornLoginModule::getIns()->getUserCfg();
}

std::string getConfigDir() {
    return DornLoginModule::getIns()->getConfigDir();
}

std::string getUserDir() {
    return getConfigDir() + "../";
}

}  // namespace Dorn_SDK
