// The reply to the login request: a transport error, a re-login's outcome, or a first login's
// result code with its status, text and follow-up; result 0 stores what the login grants and
// posts the post-login checks.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/ReplyFields.h"
#include "dornloginmodule/detail/ProxyClientText.h"
#include "dornloginmodule/detail/SdkLog.h"

#include <marlet/tolm.h>

#include <modvane/LuaModuleCtrl.h>

#include <algorithm>
#include <iterator>

namespace Dorn_SDK {

namespace {

constexpr char onLoginName[] = "Dorn_SDK::CProxyClient::onLogin";

// Where a row's text comes from.
enum class RowText {
    Fixed,
    // The reason, "" without one.
    Reason,
    // The reason when there is one, else the fixed text.
    ReasonOverFixed,
    // The reason when there is a non-empty one, else the fixed text.
    NonEmptyReasonOverFixed,
};

// What follows a row's report.
enum class FollowUp { Logout, SessionList, PinCodeConnection };

struct ResultRow {
    int result;
    EProxyConnectionStatus status;
    const char* text;
    RowText source;
    FollowUp then;
};

// Codes must stay unique, since rowOf takes the first match. Codes without a row, such as 1, 14
// and 15, are answered by otherResult. The empty text of the Reason rows is a placeholder, because
// rowText returns the reply's reason for them.
constexpr ResultRow resultTable[] = {
    {2, PROXY_LOGIN_ERROR, "用户数目超出上限", RowText::Fixed, FollowUp::SessionList},
    {3, PROXY_LOGIN_ERROR, "用户未激活", RowText::Fixed, FollowUp::Logout},
    {4, PROXY_LOGIN_ERROR, "用户已到期", RowText::Fixed, FollowUp::Logout},
    {5, PROXY_LOGIN_ERROR, "版本过低", RowText::Fixed, FollowUp::Logout},
    {6, PROXY_LOGIN_ERROR, "服务器未就绪", RowText::Fixed, FollowUp::Logout},
    {7, PROXY_LOGIN_ERROR, "版本被禁用", RowText::Fixed, FollowUp::Logout},
    {8, PROXY_AUTH_REFUSED, "密码错误", RowText::Fixed, FollowUp::Logout},
    {9, PROXY_LOGIN_ERROR, "用户未启用", RowText::Fixed, FollowUp::Logout},
    {10, PROXY_LOGIN_ERROR, "MAC地址非法", RowText::Fixed, FollowUp::Logout},
    {11, PROXY_LOGIN_ERROR, "", RowText::Reason, FollowUp::Logout},
    {12, PROXY_LOGIN_ERROR, "数据库查询错误", RowText::Fixed, FollowUp::Logout},
    {13, PROXY_LOGIN_ERROR, "登录参数错误", RowText::Fixed, FollowUp::Logout},
    {16, PROXY_LOGIN_ERROR, "IP地址非法", RowText::Fixed, FollowUp::Logout},
    {109, PROXY_LOGIN_ERROR, "", RowText::Reason, FollowUp::Logout},
    {110, PROXY_LOGIN_ERROR, "验证码错误", RowText::ReasonOverFixed, FollowUp::Logout},
    {111, PROXY_LOGIN_ERROR, "需要带验证码的客户端方可登录", RowText::ReasonOverFixed, FollowUp::PinCodeConnection},
    {112, PROXY_LOGIN_ERROR, "", RowText::Reason, FollowUp::Logout},
    {113, PROXY_LOGIN_ERROR, "", RowText::Reason, FollowUp::Logout},
    {114, PROXY_AUTH_REFUSED, "", RowText::Reason, FollowUp::Logout},
};

// Every code not in the table, and a result that is no int.
constexpr ResultRow otherResult{0, PROXY_LOGIN_ERROR, "您输入的用户名或密码有误", RowText::NonEmptyReasonOverFixed,
                                FollowUp::Logout};

// The returned reference points into static constants, so a caller may keep it. For example, 8
// finds the password row, while 14 reaches the end of the table and yields otherResult.
const ResultRow& rowOf(int result) {
    const auto found = std::find_if(std::begin(resultTable), std::end(resultTable),
                                    [result](const ResultRow& row) { return row.result == result; });
    return found == std::end(resultTable) ? otherResult : *found;
}

// The two mixed sources differ when the reply holds an empty reason: code 110 then gives the empty
// text, because the field was read, while otherResult falls back to its fixed text.
std::string rowText(const ResultRow& row, const bson::BSONObj& reply) {
    std::string reason;
    const bool hasReason = readStringField(reason, reply, "reason");
    switch (row.source) {
    case RowText::Fixed:
        return row.text;
    case RowText::Reason:
        return reason;
    case RowText::ReasonOverFixed:
        return hasReason ? reason : row.text;
    case RowText::NonEmptyReasonOverFixed:
        return reason.empty() ? row.text : reason;
    }
    return row.text;
}

}  // namespace

// Handles the answer to the request of doOnceLogin. The relogin flag bound there decides the path:
// a first login goes on to onFirstLoginResult and, if granted, to the posted checks, while a
// re-login is settled here without them.
void CProxyClient::onLogin(bool relogin, std::string user, std::string, const bson::BSONObj& reply,
                           const bson::BSONObj& error) {
    // Copied once, so that both comparisons judge the same value even if the status changes in
    // between. A reply that arrives outside this range, for instance after success was reported,
    // is dropped without a signal.
    const int status = m_status;
    if (status < PROXY_DISCONNECTED || status > PROXY_LOGGING_IN) {
        return;
    }
    // An empty BSON document takes 5 bytes, four for the length and one for the terminator, so a
    // larger size means that the error object has content. A stopped client takes the same way out
    // even without an error.
    if (error.objsize() > 5 || m_stopped) {
        DORN_LOG_INFO(this, onLoginName, msg::statusLine, static_cast<int>(PROXY_LOGIN_FAILED), msg::ofError(error));
        signal(PROXY_LOGIN_FAILED, msg::loginFailedBecause(error));
        return;
    }
    if (!relogin) {
        onFirstLoginResult(reply);
        return;
    }
    // Tells of the restored connection before the login result is examined. A refused re-login
    // therefore sends this success first and the login error right after it, so a listener must go
    // by the later status.
    signal(PROXY_LOGIN_SUCCESS, "服务重连成功!");
    int result = 0;
    // A result that is no int is no success.
    if (readNumberField(result, reply, "result") == NumberField::OutOfRange || result != 0) {
        std::string failure = "重登录失败";
        readStringField(failure, reply, "reason");
        report(onLoginName, PROXY_LOGIN_ERROR, failure);
        return;
    }
    DORN_LOG_INFO(this, onLoginName, msg::statusLine, static_cast<int>(PROXY_LOGIN_SUCCESS), "登录成功");
    // Must come before loginSuccessText, which reads the m_level2Auth that this call may set.
    parseLevel2Auth(reply);
    m_loginMode = 1;
    signal(PROXY_LOGIN_SUCCESS, loginSuccessText(user));
}

// Sorts the reply into three cases: no result field is a format error without a follow-up, result
// 0 goes to storeGrantedLogin, and the rest is reported through a row and then followed up.
void CProxyClient::onFirstLoginResult(const bson::BSONObj& reply) {
    if (!reply.hasField("result")) {
        report(onLoginName, PROXY_LOGIN_ERROR, "返回数据格式错误");
        return;
    }
    int result = 0;
    const bool fits = readNumberField(result, reply, "result") != NumberField::OutOfRange;
    if (fits) {
        // Stored for refusals as well as for success. A result that does not fit an int leaves the
        // previous value in place and is handled as otherResult.
        m_responseId = result;
        if (result == 0) {
            storeGrantedLogin(reply);
            return;
        }
    }
    const ResultRow& row = fits ? rowOf(result) : otherResult;
    const std::string text = rowText(row, reply);
    // The source also decides how the row is reported. For ReasonOverFixed the log gets the fixed
    // text while the signal carries the reason, so the two can differ; the other sources use one
    // text for both.
    switch (row.source) {
    case RowText::ReasonOverFixed:
        DORN_LOG_INFO(this, onLoginName, msg::statusLine, static_cast<int>(row.status), row.text);
        signal(row.status, text);
        break;
    case RowText::NonEmptyReasonOverFixed:
        signal(row.status, text);
        DORN_LOG_INFO(this, onLoginName, msg::statusLine, static_cast<int>(row.status), text);
        break;
    default:
        report(onLoginName, row.status, text);
        break;
    }
    // The follow-up comes after the report because logout signals statuses of its own; run
    // earlier, it would leave the login error as the last status instead of the logout.
    switch (row.then) {
    case FollowUp::Logout:
        logout(false);
        break;
    case FollowUp::SessionList: {
        std::vector<AddressItem> sessions;
        parseAddressList(reply, sessions);
        break;
    }
    case FollowUp::PinCodeConnection:
        doOnlyConnectForPinCode();
        break;
    }
}

// Copies what the reply grants into the session, then posts the access check. Success is not
// signalled here: checkAccessToLCClient does that once the permissions are known. Numeric fields
// that cannot be read leave their members as they were.
void CProxyClient::storeGrantedLogin(const bson::BSONObj& reply) {
    int type = 0;
    readIntField(type, reply, "type");
    int number = 0;
    if (readIntField(number, reply, "interval")) {
        m_interval = number;
    }
    if (readIntField(number, reply, "maxdisconnecttime")) {
        m_maxDisconnectTime = number;
    }
    if (readIntField(number, reply, "user_type")) {
        m_userType = number;
    }
    parseLevel2Auth(reply);
    // The value -1 marks a user type that is not yet known. With "type" 3 and no "user_type", a
    // member still at -1 becomes 3; with "user_type" 2 it is already 2 and stays so.
    if (m_userType == -1) {
        m_userType = type;
    }
    std::string registered;
    readStringField(registered, reply, "reguser");
    if (!registered.empty()) {
        // Converted before the lock is taken, which keeps the locked part to the assignment. The
        // stored name then replaces the typed one and is what logoutRequest sends.
        kestu::safeGbk2Utf8(registered);
        const std::lock_guard<std::mutex> lock(m_textMutex);
        m_loginInfo.user = registered;
    }
    std::string modules;
    readStringField(modules, reply, "module_auth");
    std::string tag;
    if (readStringField(tag, reply, "sessionTag")) {
        const std::lock_guard<std::mutex> lock(m_textMutex);
        m_sessionTag = tag;
    }
    DORN_LOG_INFO_PLAIN("receive user type : %1%", m_userType.load());
    DORN_LOG_INFO_PLAIN("receive module auth string : %1%", modules);
    // Has to precede the posted check, because hasAccessForLogin asks this same instance about its
    // modules.
    modvane::LuaModuleCtrl::instance()->init(modules);
    m_loop.post([this] { checkAccessToLCClient(); });
    if (readIntField(number, reply, "pwdlength")) {
        m_pwdLength = number;
    }
    // A length outside 8 to 16 is replaced by 8, not moved to the nearest bound: 20 becomes 8,
    // while 16 is kept.
    if (m_pwdLength < 8 || m_pwdLength > 16) {
        m_pwdLength = 8;
    }
    if (readIntField(number, reply, "effectiveDay")) {
        m_effectiveDay = number;
    }
}

// Serves first logins and re-logins alike. Without a token it selects level 2 quotes and returns
// early, so m_level2Auth and the expiry date keep their earlier values. With a token, just the
// value 1 in "useLevel2" selects level 2.
void CProxyClient::parseLevel2Auth(const bson::BSONObj& reply) {
    static constexpr char function[] = "Dorn_SDK::CProxyClient::parseLevel2Auth";
    std::string token;
    readStringField(token, reply, "token");
    if (token.empty()) {
        DORN_LOG_INFO(this, function, "no token setted, default set to use level2");
        tolm::changeQuoteLevel(tolm::QUOTE_LEVEL_2, std::string());
        return;
    }
    tolm::setAuthorizedToken(token);
    int level2 = 0;
    readIntField(level2, reply, "useLevel2");
    std::string expiry;
    readStringField(expiry, reply, "level2ExpireDate");
    {
        // The inner block releases the mutex before the quote level is changed and the log is
        // written.
        const std::lock_guard<std::mutex> lock(m_textMutex);
        m_level2ExpireDate = expiry;
    }
    m_level2Auth = level2;
    tolm::changeQuoteLevel(level2 == 1 ? tolm::QUOTE_LEVEL_2 : tolm::QUOTE_LEVEL_1, std::string());
    DORN_LOG_INFO(this, function, "level2 auth: %1%, expire date: %2%", level2, expiry);
}

// Entries keep their positions: the list gets one item per array element, and an element that is
// no object leaves its item at the defaults. With an object, a string and an object, list[1] stays
// default and list[2] holds the third. A missing or non-array "session" leaves the list untouched.
void CProxyClient::parseAddressList(const bson::BSONObj& reply, std::vector<AddressItem>& list) {
    const bson::BSONElement sessions = reply.getField("session");
    if (sessions.type() != mongo::Array) {
        return;
    }
    const bson::BSONObj entries = sessions.embeddedObject();
    list.resize(static_cast<std::size_t>(entries.nFields()));
    std::size_t index = 0;
    for (bson::BSONObjIterator entry(entries); entry.more(); ++index) {
        const bson::BSONElement element = entry.next();
        if (element.type() != mongo::Object) {
            continue;
        }
        const bson::BSONObj session = element.embeddedObject();
        AddressItem& item = list[index];
        readStringField(item.ip, session, "ip");
        // An absent port keeps the item's default, whereas a port that is present but unreadable
        // as an int ends up as 0.
        if (session.hasField("port")) {
            item.port = 0;
            readIntField(item.port, session, "port");
        }
        readStringField(item.datetime, session, "datetime");
    }
}

std::string CProxyClient::loginSuccessText(const std::string& user) const {
    return user + " 登录成功,L" + (m_level2Auth == 1 ? "2" : "1");
}

}  // namespace Dorn_SDK
