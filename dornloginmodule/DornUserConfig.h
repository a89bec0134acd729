#pragma once
// What the SDK reads from its configuration folder, and the permission records of the last
// login: the trading-system servers of usercfg.ini ("[Global] serverIP", ";"-separated) with the
// current one, and whether a failed connect moves on to the next ("switchDornservice").

#include <tallbook/records/Records.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace Dorn_SDK {

// The server of a usercfg.ini that names none: the simulated login server on this machine
// unless the build sets another (VARSELEX_LOGIN_SERVER).
std::string defaultServerAddress();

// The servers and permission records of the SDK.
class DornUserConfig {
public:
    // Reads the files of the facade's configuration folder.
    DornUserConfig();
    ~DornUserConfig();
    DornUserConfig(const DornUserConfig&) = delete;
    DornUserConfig& operator=(const DornUserConfig&) = delete;

    // In file order; the default address alone when the file gives no server.
    std::vector<std::string> m_vecServerAddr;
    bool m_bSwitchServer = false;
    std::string m_strCurServer;
    boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> m_pGlobalFeaturePermission;
    boost::shared_ptr<rqservice::CGetUserInfoResp> m_pUserInfo;

private:
    void load();
    void loadUsersFile();
};

}  // namespace Dorn_SDK
