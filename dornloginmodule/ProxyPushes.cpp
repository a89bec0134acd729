// What the proxy service pushes to a running session (the kick-out, the deleted or disabled user,
// the withdrawn level-2 right) and the session's side requests.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/ReplyFields.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <records/Constants.h>

#include <marlet/tolm.h>

#include <kestu/BsonText.h>

#include <boost/bind/bind.hpp>

namespace Dorn_SDK {

namespace {

using boost::placeholders::_1;
using boost::placeholders::_2;

// Values of "action" that onNotifyAlluser acts on; with any other number, such as 1, it returns
// without a report.
constexpr int userDeleted = 0;
constexpr int userDisabled = 3;

}  // namespace

void CProxyClient::init() {
    if (CServiceClient* const service = getServiceClient()) {
        registerPushes(*service);
    }
}

// The bindings hold a plain this pointer, so this object has to outlive its registrations.
void CProxyClient::registerPushes(CServiceClient& service) {
    service.addPushFunction("kickOut", boost::bind(&CProxyClient::onKickOut, this, _1));
    service.addPushFunction("notifyAlluser", boost::bind(&CProxyClient::onNotifyAlluser, this, _1));
    service.addPushFunction("pushStopUseLevel2", boost::bind(&CProxyClient::onPushStopUseLevel2, this, _1));
}

void CProxyClient::onKickOut(const bson::BSONObj& push) {
    std::string reason;
    readStringField(reason, push, "reason");
    // A stopped session drops the push. Otherwise the error is reported before the logout, with an
    // empty text when the push has no string reason.
    if (m_stopped) {
        return;
    }
    report("Dorn_SDK::CProxyClient::onKickOut", PROXY_LOGIN_ERROR, reason);
    logout(false);
}

void CProxyClient::onNotifyAlluser(const bson::BSONObj& push) {
    if (!push.hasField("action") || m_stopped) {
        return;
    }
    // Stays -1 when the field is no number or exceeds the int range, which ends in the silent
    // return below. A double is cut toward zero, so 3.7 counts as 3, the disabled user.
    int action = -1;
    readIntField(action, push, "action");
    std::string text;
    if (action == userDeleted) {
        text = "该用户已经被删除, 请联系用户管理员!";
    } else if (action == userDisabled) {
        text = "该用户已经被停用, 请退出" + getRegUserName();
        // Fires before the report and the logout, while m_sigUserNotice follows both.
        m_sigUserDisabled();
    } else {
        return;
    }
    report("Dorn_SDK::CProxyClient::onNotifyAlluser", PROXY_LOGIN_ERROR, text);
    logout(false);
    m_sigUserNotice(text);
}

void CProxyClient::onPushStopUseLevel2(const bson::BSONObj& push) {
    std::string reason;
    readStringField(reason, push, "reason");
    // Only a 1 is turned into 0; any other value of m_level2Auth stays. The quote levels drop and
    // the signal goes out whether or not the exchange took place.
    int granted = 1;
    m_level2Auth.compare_exchange_strong(granted, 0);
    DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::onPushStopUseLevel2", "on push stop use Level2,[reason]:%1%", reason);
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_1, "SZ");
    tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_1, "SH");
    signal(PROXY_LEVEL2_REVOKED, "L2权限被踢出");
}

void CProxyClient::kickout(std::string user, std::string pass, std::string ip, int port) {
    bson::BSONObjBuilder builder;
    builder.append("user", user);
    builder.append("pass", pass);
    builder.append("ip", ip);
    builder.append("port", port);
    signSDKLCRequest(builder, "rmgzzid_FO");
    requestProxy("kickUser", builder.obj(), boost::bind(&CProxyClient::onKickedUser, this, _1, _2));
}

void CProxyClient::onKickedUser(const bson::BSONObj& result, const bson::BSONObj&) {
    kestu::bsonToString(result);
}

void CProxyClient::getStationMessage() {
    // Checked first so that no job is queued without a connection. The job looks the client up
    // again, because it runs later, on the loop's thread.
    const CServiceClient* const service = getServiceClient();
    if (!service || !service->isConnected()) {
        return;
    }
    m_loop.post([] {
        if (CServiceClient* const current = getServiceClient()) {
            bson::BSONObj error;
            current->doRequest(rqservice::RQSERVICE_CMD_PROXY_MANAGER, "stationMessage", bson::BSONObj(), error, 0);
        }
    });
}

void CProxyClient::onDeleteInfo(const bson::BSONObj& result, const bson::BSONObj& error) {
    kestu::bsonToString(result);
    kestu::bsonToString(error);
}

void CProxyClient::slot_getSubUserList(std::map<std::string, bool>, bool ok, std::string) {
    // One copy, so that both bounds test the same status. A failed list is reported from 2 to 11:
    // at 4 it is, at PROXY_LOGIN_SUCCESS (12) it is not.
    const int status = m_status;
    if (status >= PROXY_CONNECTING && status <= 11 && !m_stopped && !ok) {
        report("Dorn_SDK::CProxyClient::slot_getSubUserList", PROXY_LOGIN_ERROR, "获取子用户列表出错");
    }
}

void CProxyClient::slot_loadLocalConfig(std::string) {}

// The error document is not looked at, so a failed upload also clears the flag that uploading()
// returns.
void CProxyClient::onUploadInfo(const bson::BSONObj&, const bson::BSONObj&) {
    m_uploading = false;
}

void CProxyClient::onUploadAccountsInfo(const bson::BSONObj&, const bson::BSONObj&, const bool&) {
    m_uploadingAccounts = false;
}

bool CProxyClient::uploading() const {
    return m_uploading;
}

}  // namespace Dorn_SDK
