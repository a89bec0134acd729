#pragma once
// Where every call enters the login SDK: the process-wide facade that sets the SDK up from its
// configuration folder, owns the session objects, hands status reports to the host's LoginMsg
// callback (holding back repeats), fetches verification pictures, hashes passwords and starts
// a password change. Texts passed to the host are UTF-8. Safe from any thread.

#include "dornloginmodule/ProxyTypes.h"

#include <bsoncompat/bson.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace Dorn_SDK {

namespace testing {
struct HandlerAccess;
}

class CProxyClient;
class CServiceClient;
class DornUserConfig;

// The SDK's entry point.
class DornLoginModule {
public:
    static DornLoginModule* getIns();

    // An empty folder gives LoginMsg(14, "配置文件路径不能为空！"); any other is kept (UTF-8)
    // and init runs.
    void setConfigDir(const std::string& dir);
    // Sets the SDK up from the configuration folder; a second init replaces what the first made.
    void init();
    void setSDKVersion(const std::string& version);

    // Each replaces the earlier one; an empty function unregisters.
    void registerLoginMsgCb(std::function<void(int, std::string)> callback);
    void registerGetPinDataCb(std::function<void(const char*, int)> callback);
    void registerChangePwdMsgCb(std::function<void(int, std::string)> callback);

    // The password becomes the lower-case SHA-1 hex of its bytes.
    void cryptPWD(std::string& password);
    // Both passwords as cryptPWD made them; ChangePwdMsg hears the outcome.
    void changeUsePwd(const std::string& user, const std::string& oldPassword, const std::string& newPassword);
    // A new verification picture for GetPinData.
    void refreshPin();
    // Logs the session out.
    void logout();
    // Stops and releases the session objects; the callbacks and the folder stay.
    void clear();

    std::string getL2ExpireDate();
    std::string getConfigDir();
    CProxyClient* getProxyClient();
    CServiceClient* getServiceClient();
    DornUserConfig* getUserCfg();

    void slot_connect(bool connected, std::string text);
    // Passes the report to LoginMsg, except a status below 14 whose text was passed since the
    // last status 12.
    void slot_onLoginStatus(EProxyConnectionStatus status, std::string text);

private:
    friend struct testing::HandlerAccess;

    DornLoginModule();
    ~DornLoginModule();

    void startServiceClient();
    // logoutsBefore: the session's logout disconnects when the request went out.
    void onGetPinData(const bson::BSONObj& result, const bson::BSONObj& error, const bool& flag, unsigned logoutsBefore);
    void onUpdateRQUserPassword(bool ok, std::string text);

    std::atomic<CProxyClient*> m_pProxyClient{nullptr};
    std::atomic<CServiceClient*> m_pServiceClient{nullptr};
    std::atomic<DornUserConfig*> m_pUserCfg{nullptr};
    // Guards the callbacks, the folder and the reported texts; never held while a callback runs.
    std::mutex m_mutex;
    std::function<void(const char*, int)> m_fnGetPinDataCb;
    std::function<void(int, std::string)> m_fnLoginMsgCb;
    std::string m_strConfigDir;
    std::function<void(int, std::string)> m_fnChangePwdMsgCb;
    std::map<int, std::list<std::string>> m_mapReportedMsg;
};

CProxyClient* getProxyClient();
CServiceClient* getServiceClient();
DornUserConfig* getUserCfg();
std::string getConfigDir();
// The configuration folder followed by "../".
std::string getUserDir();

}  // namespace Dorn_SDK
