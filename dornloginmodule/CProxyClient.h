#pragma once
// The login session of the SDK: it connects to the proxy service through the service client,
// sends the signed login request once the connection stands, reads the reply, runs the post-login
// checks, retries failed connects every 3 s (moving along the server list when switching is on),
// logs out behind a 3 s guard and counts how long it has not been logged in.
//
// Every report of a status passes m_sigLoginStatus, whose first slot, slot_loginStatus, stores the
// status; the facade's slot comes after it. The session runs its own event loop on a thread
// "netProxyClient" for its timers and the post-login checks; the destructor stops and joins it.
// Safe from any thread.

#include "dornloginmodule/ProxyTypes.h"
#include "dornloginmodule/detail/SessionLoop.h"

#include <wirro/RPCClient.h>

#include <bsoncompat/bson.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Dorn_SDK {

namespace testing {
struct HandlerAccess;
}

class CServiceClient;

// One open session of the user that a refused login lists.
struct AddressItem {
    std::string ip;
    int port = 0;
    std::string datetime;
};

// The waits of the sessions. The program keeps the defaults; tests shorten them.
struct SessionTiming {
    std::chrono::milliseconds retry{3000};
    std::chrono::milliseconds logoutGuard{3000};
    std::chrono::milliseconds disconnectWatch{5000};
};

// True for 1 and 14.
bool isProxyLoginFail(EProxyConnectionStatus status);
// True for 12.
bool isProxyLoginSuccess(EProxyConnectionStatus status);

// The login session.
class CProxyClient {
public:
    CProxyClient();
    virtual ~CProxyClient();
    CProxyClient(const CProxyClient&) = delete;
    CProxyClient& operator=(const CProxyClient&) = delete;

    // The waits of every session's timers, armed from now on.
    static void setTiming(const SessionTiming& timing);
    static SessionTiming timing();

    // Registers the handlers of the server's pushes "kickOut", "notifyAlluser" and
    // "pushStopUseLevel2" with the service client.
    void init();

    // Starts a login with the user, the password (its SHA-1 hex) and the broker id; the pin comes
    // from setPin. A session that is connected or connecting logs out first and then logs in; one that
    // is logging out logs in once the logout has ended.
    void login(const LoginInfo& info);
    // Sends the logout; with relogin, logs in again once disconnected, otherwise no retry logs in
    // until the next login.
    void logout(bool relogin);
    // From now on nothing is stored; reports still reach the signal's other slots.
    void stop();

    EProxyConnectionStatus getProxyStatus() const;
    // The status report: the log line, then m_sigLoginStatus.
    void setProxyLoginStatus(EProxyConnectionStatus status, std::string text);
    void slot_doLogin(bool relogin);
    void slot_loginStatus(EProxyConnectionStatus status, std::string text);
    // One tick of the disconnect watch.
    void slot_disconnectTimeout();
    // Not disconnected, and not logged in for the longest time the server allows.
    bool isLostTooLong() const;
    // Disconnects now and reports 1 with the text ("连接已断开" when it is empty).
    void immediateDisconnect(std::string& text);
    // Waits at most that many seconds while a logout is under way.
    void waitForLogout(int seconds);
    void setOnceLogined();
    // Reports 6 "登录成功" while a login is under way.
    void slot_authInitComplete();

    // The verification code that the next login request sends.
    void setPin(std::string code);

    // Connects without logging in; once connected, m_sigConnect(true, "") asks for a picture.
    void doOnlyConnect();
    // How many logouts have ended in their disconnect so far.
    unsigned logoutDisconnects() const;
    // Drops the connection and connects again without logging in.
    void doOnlyConnectForPinCode();
    // The short login "loginoffline" (connecting first at status 1): 4 "初始化中", then 6 "登录成功"
    // or 15 with the error. The user goes out lower-cased and is stored as given.
    void loginOffline(std::string user, std::string pass, int n);

    // Asks the proxy service to put a login out; the reply is dropped.
    void kickout(std::string user, std::string pass, std::string ip, int port);
    // Asks for the station messages from the session loop; the reply is dropped.
    void getStationMessage();
    // Reports 14 while a login is under way and the list could not be had.
    void slot_getSubUserList(std::map<std::string, bool> users, bool ok, std::string error);
    void slot_loadLocalConfig(std::string text);
    bool uploading() const;

    // The proxy settings of section "proxy" of the file; the password is kept there protected for
    // the user, and a clear-text one of an older file is taken as it stands.
    void loadProxyInfo(const std::string& path);
    // Writes them, keeping the file's other keys; without protection the password is left empty.
    void saveProxyInfo(const std::string& path);
    // Moves the RPC client to the address (ip:port), after a disconnect when connected; the next
    // login connects there as a first login.
    void setAddress(std::string address);
    // The account file of the user name below the user folder.
    std::string getUserFile(const std::string& name);

    // The registered user name (the user of the current login).
    std::string getRegUserName() const;
    // The expiry date of the level-2 quote right.
    std::string getExpireDate() const;
    // 1 when the login granted level-2 quotes.
    int getLevel2auth() const;
    // The "result" of the last first-login reply, -1 before one.
    int getResponseId() const;
    // The SDK version that the login request sends.
    void setSdkVersion(const std::string& version);
    std::string sdkVersion() const;

    // A connect in connect-only mode: (ok, text).
    boost::signals2::signal<void(bool, std::string)> m_sigConnect;
    boost::signals2::signal<void(EProxyConnectionStatus, std::string)> m_sigLoginStatus;
    boost::signals2::signal<void(std::string)> m_sigUserNotice;
    boost::signals2::signal<void()> m_sigUserDisabled;
    boost::signals2::signal<void(bool)> m_sigDoLogin;

protected:
    void doLogin(bool relogin);
    // The completion of every connect.
    void onConnected(bool relogin, std::string user, std::string password, const bson::BSONObj& result,
                     const bson::BSONObj& error, const bool& flag);
    void onReconnectTimer(const boost::system::error_code& error);
    void showReloginSuccessMsg();

    // The login request: fields, signature, hand-over; reports 4 "登录中".
    void doOnceLogin(bool relogin, std::string user, std::string password);
    // Appends "version" and "clientid".
    void signSDKLCRequest(bson::BSONObjBuilder& builder, std::string module);
    // Appends "oriSign" and "cryptSign", or nothing without signature material.
    void rsaSign(bson::BSONObjBuilder& builder);
    // The text resource of a loaded module, "" when there is none.
    std::string getStringTable(std::string module, int id);

    // The reply of the login request.
    void onLogin(bool relogin, std::string user, std::string password, const bson::BSONObj& reply,
                 const bson::BSONObj& error);
    void parseLevel2Auth(const bson::BSONObj& reply);
    void parseAddressList(const bson::BSONObj& reply, std::vector<AddressItem>& list);

    // The post-login checks, on the session loop.
    void checkAccessToLCClient();
    bool initGlobalFeaturePermissionInfo();
    bool doInitUserInfo();
    bool hasAccessForLogin();
    bool hasPermission(std::string name) const;

    // The server's pushes.
    void onKickOut(const bson::BSONObj& push);
    void onNotifyAlluser(const bson::BSONObj& push);
    void onPushStopUseLevel2(const bson::BSONObj& push);
    void onKickedUser(const bson::BSONObj& result, const bson::BSONObj& error);
    void onDeleteInfo(const bson::BSONObj& result, const bson::BSONObj& error);
    void onUploadInfo(const bson::BSONObj& result, const bson::BSONObj& error);
    void onUploadAccountsInfo(const bson::BSONObj& result, const bson::BSONObj& error, const bool& flag);

    void onOfflineConnected(std::string user, std::string pass, int n, const bson::BSONObj& result,
                            const bson::BSONObj& error, const bool& flag);
    void onLoginOffline(std::string user, std::string pass, int n, const bson::BSONObj& result,
                        const bson::BSONObj& error);
    // The disconnect of setAddress is done.
    void onChangeServer(const bson::BSONObj& result, const bson::BSONObj& error, bool flag, std::string address);

    void onLogout(const bson::BSONObj& result, const bson::BSONObj& error, bool relogin);
    void onDisconnected(const bson::BSONObj& result, const bson::BSONObj& error, bool relogin);
    void onLogoutTimer(const boost::system::error_code& error);

private:
    friend struct testing::HandlerAccess;

    // The log line of the function, then m_sigLoginStatus.
    void report(const char* function, EProxyConnectionStatus status, const std::string& text);
    // m_sigLoginStatus alone.
    void signal(EProxyConnectionStatus status, const std::string& text);
    void registerPushes(CServiceClient& service);
    void armRetry();
    // Moves the RPC client to the next server of the list after a failed or lost connection.
    void switchServer();
    // The first-login reply's result.
    void onFirstLoginResult(const bson::BSONObj& reply);
    void storeGrantedLogin(const bson::BSONObj& reply);
    // The status-12 text: the user, " 登录成功,L" and the quote level.
    std::string loginSuccessText(const std::string& user) const;
    bson::BSONObj logoutRequest();
    // A request of the proxy service; without a service client the reply hears the local error at once.
    void requestProxy(const char* function, const bson::BSONObj& param, const wirro::RPCCallback& reply);
    LoginInfo loginInfo() const;

    // First, so that the timers' waits end with it.
    detail::SessionLoop m_loop;
    detail::SessionTimer m_reconnectTimer;
    detail::SessionTimer m_logoutTimer;
    detail::SessionTimer m_disconnectTimer;
    std::unique_ptr<wirro::ProxyInfo> m_proxyInfo;
    std::mutex m_statusMutex;
    std::atomic<int> m_status{PROXY_DISCONNECTED};
    std::string m_userDir;
    std::atomic<bool> m_uploading{false};
    std::atomic<bool> m_uploadingAccounts{false};
    // Guards the texts and the proxy record.
    mutable std::mutex m_textMutex;
    LoginInfo m_loginInfo;
    std::atomic<int> m_pwdLength{8};
    std::atomic<int> m_effectiveDay{0};
    std::atomic<int> m_maxDisconnectTime{86400};
    std::atomic<int> m_lostSeconds{-1};
    std::string m_sessionTag;
    // 1: log in once connected; 0: connect only.
    std::atomic<int> m_loginMode{1};
    std::string m_level2ExpireDate;
    std::atomic<int> m_level2Auth{0};
    std::string m_sdkVersion;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_interval{500};
    std::atomic<int> m_userType{-1};
    std::atomic<bool> m_onceLogined{false};
    // From login to a logout that does not log in again: a retry logs in only while it is set, so that
    // a login the host has ended never completes by itself.
    std::atomic<bool> m_loginWanted{false};
    // A login asked for while a logout was under way starts once the logout has ended.
    std::atomic<bool> m_loginAfterLogout{false};
    std::atomic<int> m_responseId{-1};
    std::atomic<unsigned> m_logoutDisconnects{0};

    // The position in the server list of the server last found or moved to, for every session.
    static std::atomic<int> s_serverIndex;
};

}  // namespace Dorn_SDK
