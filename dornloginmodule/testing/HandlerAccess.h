/*
 * Runs the SDK's reply handlers directly on documents that the caller made, so that no server has
 * to send them. Several functions fill in arguments a test has no use for, such as a user name or
 * the count of logout disconnects, and the getters and setters read or change the session's state
 * between the steps. The handlers run on the calling thread, but what they post to the session
 * loop runs later, so a caller that needs its effect calls drainLoop next.
 */
#pragma once
// The test-only friend through which the tests and the fuzz targets reach the SDK's private and
// protected handlers and members.

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"

#include <future>
#include <string>
#include <vector>

namespace Dorn_SDK::testing {

struct HandlerAccess {
    // As the reply of a request that went out after the session's last logout disconnect.
    static void onGetPinData(DornLoginModule& sdk, const bson::BSONObj& result, const bson::BSONObj& error) {
        // The current count tells the handler that no logout disconnect came between request and
        // reply. Without a session object the count is 0.
        const CProxyClient* const session = sdk.m_pProxyClient;
        sdk.onGetPinData(result, error, false, session ? session->logoutDisconnects() : 0);
    }
    // As the reply of a request that went out before the last logout disconnect.
    static void onGetPinDataFromBeforeTheLogout(DornLoginModule& sdk, const bson::BSONObj& error) {
        const CProxyClient* const session = sdk.m_pProxyClient;
        // One below the current count makes the request look older than the last disconnect: after
        // one disconnect, 0 is passed. It is meant for a session that has had such a disconnect,
        // so that the lower count is one it really had.
        sdk.onGetPinData(bson::BSONObj(), error, false, session ? session->logoutDisconnects() - 1 : 0);
    }
    static void notify(CServiceClient& service, const std::string& name, const bson::BSONObj& document) {
        service.notify(name, document);
    }
    // The folder that the configuration reads, without the rest of init.
    static void setConfigDir(DornLoginModule& sdk, const std::string& dir) {
        const std::lock_guard<std::mutex> lock(sdk.m_mutex);
        sdk.m_strConfigDir = dir;
    }

    static void onLogin(CProxyClient& session, bool relogin, const std::string& user, const bson::BSONObj& reply,
                        const bson::BSONObj& error = bson::BSONObj()) {
        session.onLogin(relogin, user, std::string(), reply, error);
    }
    static void doOnceLogin(CProxyClient& session, bool relogin) {
        // User and password are those the session already holds, so they have to be set
        // beforehand. The local object keeps the strings alive for the whole call, whatever the
        // attempt changes in the session.
        const LoginInfo info = session.loginInfo();
        session.doOnceLogin(relogin, info.user, info.password);
    }
    // The list comes in by value and goes to the parser by reference, so the result is returned
    // and the caller's own vector stays as it was. Passing a filled list shows what parsing does
    // with entries already there.
    static std::vector<AddressItem> parseAddressList(CProxyClient& session, const bson::BSONObj& reply,
                                                     std::vector<AddressItem> list = {}) {
        session.parseAddressList(reply, list);
        return list;
    }
    static void parseLevel2Auth(CProxyClient& session, const bson::BSONObj& reply) { session.parseLevel2Auth(reply); }
    // Waits until the work posted to the session loop so far has run.
    static void drainLoop(CProxyClient& session) {
        // The marker runs after the work posted before it, as the loop takes work in order; work
        // which that work posts in turn comes later and is not waited for. Don't call this on the
        // loop's own thread, where the wait would hold up the marker it waits for.
        std::promise<void> done;
        session.m_loop.post([&done] { done.set_value(); });
        done.get_future().wait();
    }

    static void registerPushes(CProxyClient& session, CServiceClient& service) { session.registerPushes(service); }
    static void onLoginOffline(CProxyClient& session, const bson::BSONObj& reply, const bson::BSONObj& error) {
        session.onLoginOffline("User", "pass", 0, reply, error);
    }
    static void onKickedUser(CProxyClient& session, const bson::BSONObj& reply, const bson::BSONObj& error) {
        session.onKickedUser(reply, error);
    }
    // The return value is copied while the guard still holds the mutex, so the caller gets one
    // consistent state and needs no lock to read it.
    static wirro::ProxyInfo proxyInfo(const CProxyClient& session) {
        const std::lock_guard<std::mutex> lock(session.m_textMutex);
        return *session.m_proxyInfo;
    }
    static void setProxyInfo(CProxyClient& session, const wirro::ProxyInfo& proxy) {
        const std::lock_guard<std::mutex> lock(session.m_textMutex);
        *session.m_proxyInfo = proxy;
    }

    static int pwdLength(const CProxyClient& session) { return session.m_pwdLength; }
    static int effectiveDay(const CProxyClient& session) { return session.m_effectiveDay; }
    static int userType(const CProxyClient& session) { return session.m_userType; }
    static int interval(const CProxyClient& session) { return session.m_interval; }
    static int maxDisconnectTime(const CProxyClient& session) { return session.m_maxDisconnectTime; }
    static void setMaxDisconnectTime(CProxyClient& session, int seconds) { session.m_maxDisconnectTime = seconds; }
    static int lostSeconds(const CProxyClient& session) { return session.m_lostSeconds; }
    static int loginMode(const CProxyClient& session) { return session.m_loginMode; }
    static bool onceLogined(const CProxyClient& session) { return session.m_onceLogined; }
    static std::string sessionTag(const CProxyClient& session) {
        const std::lock_guard<std::mutex> lock(session.m_textMutex);
        return session.m_sessionTag;
    }
};

}  // namespace Dorn_SDK::testing
