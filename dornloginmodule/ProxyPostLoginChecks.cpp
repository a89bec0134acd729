// The checks between a login reply with result 0 and the report of success: the global feature
// permissions and the user's information are fetched from the trade service and stored, and the
// user must have the right to log in with this client. They run on the session loop.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/DornUserConfig.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <modvane/LuaModuleCtrl.h>

#include <kestu/RQError.h>

#include <boost/pointer_cast.hpp>

namespace Dorn_SDK {

namespace {

constexpr char loginPermission[] = "m_nLoginLCClient";

}  // namespace

// The order matters: the two queries store the records that hasAccessForLogin then reads. A
// failure is signalled before logout(false), whose own statuses follow it. No signal stands in the
// second branch because doInitUserInfo has already sent one.
void CProxyClient::checkAccessToLCClient() {
    static constexpr char function[] = "Dorn_SDK::CProxyClient::checkAccessToLCClient";
    DORN_LOG_INFO(this, function, "start check");
    if (!initGlobalFeaturePermissionInfo()) {
        signal(PROXY_RELOGIN_REQUIRED, msg::reloginRequired);
        DORN_LOG_INFO(this, function, msg::statusLine, 1, "获取全局权限失败");
        logout(false);
        return;
    }
    if (!doInitUserInfo()) {
        logout(false);
        return;
    }
    if (!hasAccessForLogin()) {
        static constexpr char refused[] = "没有登录客户端权限";
        DORN_LOG_INFO(this, function, "[login_status] status = %1%, message = %2%", 14, refused);
        signal(PROXY_LOGIN_ERROR, refused);
        logout(false);
        return;
    }
    DORN_LOG_INFO(this, function, msg::statusLine, 12, "登录成功");
    // Set before the report: a host that logs out from its callback must find them already set.
    m_onceLogined = true;
    m_loginMode = 1;
    signal(PROXY_LOGIN_SUCCESS, loginSuccessText(getRegUserName()));
}

bool CProxyClient::initGlobalFeaturePermissionInfo() {
    boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> record;
    bson::BSONObj requestError;
    if (CServiceClient* const service = getServiceClient()) {
        service->queryGlobalFeaturePermissionInfo(record, &requestError, 0);
    } else {
        // Stands in for the query's error, so that a missing service client leaves through the
        // same logged path as a failed request.
        requestError = kestu::RQError::makeErrorBson(kestu::RQError::NoRpcClient);
    }
    if (requestError.objsize() > 5) {
        DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::initGlobalFeaturePermissionInfo", "ERROR:%1%",
                      msg::ofError(requestError));
        return false;
    }
    // Stored even when the query gave no record, so a null replaces the permissions of an earlier
    // login; the return value then reports the failure.
    if (DornUserConfig* const config = getUserCfg()) {
        config->m_pGlobalFeaturePermission = record;
    }
    return record != nullptr;
}

// Missing data, or data of an unexpected type in an error-free answer, fails with a request to log
// in again. Data that comes with an error returns true but stores a null record; hasPermission
// then refuses, and the user is told of a missing right instead.
bool CProxyClient::doInitUserInfo() {
    kestu::RQError error;
    boost::shared_ptr<rqservice::IData> data;
    bson::BSONObj requestError;
    if (CServiceClient* const service = getServiceClient()) {
        service->getUserInfo(error, data, &requestError, 0);
    }
    // Returns false so that both failing branches can signal, log and return in one statement.
    const auto failed = [this] {
        signal(PROXY_RELOGIN_REQUIRED, msg::reloginRequired);
        DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::doInitUserInfo", msg::statusLine, 1, "获取用户信息失败");
        return false;
    };
    if (!data) {
        return failed();
    }
    boost::shared_ptr<rqservice::CGetUserInfoResp> info;
    if (requestError.objsize() <= 5 && error.isSuccess()) {
        info = boost::dynamic_pointer_cast<rqservice::CGetUserInfoResp>(data);
        if (!info) {
            return failed();
        }
    }
    if (DornUserConfig* const config = getUserCfg()) {
        config->m_pUserInfo = info;
    }
    return true;
}

// Three conditions must hold together: the module check, a global flag of exactly 1, and the
// user's own permission. A missing configuration or record counts as a refusal.
bool CProxyClient::hasAccessForLogin() {
    if (!modvane::LuaModuleCtrl::instance()->checkModule({"mdl_auth", "mdl_auth_login_lanchuan_client"})) {
        return false;
    }
    const DornUserConfig* const config = getUserCfg();
    if (!config || !config->m_pGlobalFeaturePermission || config->m_pGlobalFeaturePermission->m_nLoginLCClient != 1) {
        return false;
    }
    return hasPermission(loginPermission);
}

bool CProxyClient::hasPermission(std::string name) const {
    const DornUserConfig* const config = getUserCfg();
    if (!config || !config->m_pUserInfo) {
        return false;
    }
    const auto& permissions = config->m_pUserInfo->m_mapPermission;
    const auto found = permissions.find(name);
    // A name missing from the map is allowed, and a listed one needs a value above 0: no entry
    // gives true, 0 gives false and 1 gives true. Without user information the answer was already
    // false above.
    return found == permissions.end() || found->second > 0;
}

void CProxyClient::slot_authInitComplete() {
    const int status = m_status;
    // Accepts the statuses from PROXY_CONNECTING up to 11. A status of 12, the number logged above
    // for a successful login, is thus not replaced by the initialisation status.
    if (status < PROXY_CONNECTING || status > 11 || m_stopped) {
        return;
    }
    report("Dorn_SDK::CProxyClient::slot_authInitComplete", PROXY_AUTH_INIT_COMPLETE, "登录成功");
}

}  // namespace Dorn_SDK
