#pragma once
// The login session of the SDK: its status, the status report on its signal, and the connection
// made only for a verification picture. Every report of a status passes m_sigLoginStatus, whose
// first slot, slot_loginStatus, stores the status; the facade's slot comes after it.

#include "dornloginmodule/ProxyTypes.h"

#include <bsoncompat/bson.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <mutex>
#include <string>

namespace Dorn_SDK {

namespace testing {
struct HandlerAccess;
}

// The login session.
class CProxyClient {
public:
    CProxyClient();
    virtual ~CProxyClient();
    CProxyClient(const CProxyClient&) = delete;
    CProxyClient& operator=(const CProxyClient&) = delete;

    // Registers the handlers of the server's pushes with the service client.
    void init();
    // From now on nothing is stored; reports still reach the signal's other slots.
    void stop();

    EProxyConnectionStatus getProxyStatus() const;
    // The status report: the log line, then m_sigLoginStatus.
    void setProxyLoginStatus(EProxyConnectionStatus status, std::string text);
    void slot_loginStatus(EProxyConnectionStatus status, std::string text);

    // Connects without logging in; once connected, m_sigConnect(true, "") asks for a picture.
    void doOnlyConnect();
    // Drops the connection and connects again without logging in.
    void doOnlyConnectForPinCode();

    // The registered user name (the user of the current login).
    std::string getRegUserName() const;
    // The expiry date of the level-2 quote right.
    std::string getExpireDate() const;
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
    // The completion of every connect.
    void onConnected(bool relogin, std::string user, std::string password, const bson::BSONObj& result,
                     const bson::BSONObj& error, const bool& flag);

private:
    friend struct testing::HandlerAccess;

    std::mutex m_statusMutex;
    std::atomic<int> m_status{PROXY_DISCONNECTED};
    std::atomic<bool> m_stopped{false};
    // 1: log in once connected; 0: connect only.
    std::atomic<int> m_loginMode{1};
    // Guards the texts below.
    mutable std::mutex m_textMutex;
    LoginInfo m_loginInfo;
    std::string m_sdkVersion;
    std::string m_level2ExpireDate;
};

}  // namespace Dorn_SDK
