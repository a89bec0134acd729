/*
 * Exercises a login session against a simulated server through server pushes, side requests,
 * offline logins, stored proxy settings, a changed address and a clear in mid-connect. A typical
 * test starts a session, logs in, notes the size of the report list, triggers one event and waits
 * for the last report it expects before comparing everything since that mark. The wait matters
 * because reports can arrive on other threads, and an earlier comparison could see half a list.
 * UserEvents merges the reports with two session signals where their relative order counts, and
 * SilentPort holds a connect open.
 */
#include "SessionFixture.h"

#include <platform/win32/Protect.h>

#include <wirro/testing/LogCapture.h>

#include <kestu/Configuration.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;
using Reports = std::vector<HostCallbacks::Call>;

// The session's reports and its two user signals, as texts in the order they were raised.
class UserEvents {
public:
    explicit UserEvents(CProxyClient& session) {
        // A status becomes its number, a blank and its text, so status 13 with "u登出中" is stored as
        // "13 u登出中" and one list can hold reports and signals side by side.
        m_connections.emplace_back(session.m_sigLoginStatus.connect([this](EProxyConnectionStatus status, std::string text) {
            add(std::to_string(static_cast<int>(status)) + " " + text);
        }));
        m_connections.emplace_back(session.m_sigUserDisabled.connect([this] { add("disabled"); }));
        m_connections.emplace_back(session.m_sigUserNotice.connect([this](std::string text) { add("notice " + text); }));
    }
    // Returns a copy made under the lock, so callers can walk the list while the session goes on
    // adding to it.
    std::vector<std::string> all() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Polls a fresh snapshot each time and matches the whole text, not a part of it. The result is
    // false when the event has not turned up by the end of the polling.
    bool waitFor(const std::string& event) const {
        return wirro::testing::eventually([&] {
            const std::vector<std::string> events = all();
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    }

private:
    void add(std::string event) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
    // Declared last and therefore destroyed first: the slots are disconnected before the list and
    // the mutex they write through go away.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

// The SDK cases of the pushes, the side roads and the proxy settings, with the protection key in
// the test's folder.
class PushTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        win32::SetProtectKeyPath((m_folder.path() / "key" / "protect.key").string());
    }
    void TearDown() override {
        SessionTest::TearDown();
        // Resets the path after the base class has finished, so that a later test does not inherit
        // a key path inside this test's folder.
        win32::SetProtectKeyPath(std::string());
    }

    // Besides "u", two users that log in offline.
    wirro::sim::DornSimOptions serverOptions() override {
        // Keeps the base options and swaps in another users file, whose passwords are SHA-1 hex.
        // The names are lower case on purpose of the offline test, which logs in as "Trader" and
        // "MiXed" and expects the requests to carry "trader" and "mixed".
        wirro::sim::DornSimOptions options = SessionTest::serverOptions();
        options.usersFile = m_folder.write("users.ini", "[users]\nu = " + sha1Hex("secret") + "\ntrader = " +
                                                            sha1Hex("t") + "\nmixed = " + sha1Hex("m") + "\n");
        return options;
    }

    // The "param" documents of the requests of the proxy function, in order.
    std::vector<bson::BSONObj> proxyRequests(const std::string& function) const {
        std::vector<bson::BSONObj> requests;
        for (const wirro::sim::LoggedRequest& entry : m_server->requestLog()) {
            if (entry.function == function) {
                // getOwned copies the subdocument, since a BSONObj built on raw data only points
                // into the logged body and would not outlast it.
                requests.push_back(bson::BSONObj(entry.body.data())["param"].Obj().getOwned());
            }
        }
        return requests;
    }
};

TEST_F(PushTest, ADisabledOrDeletedUserIsLoggedOut) {
    struct Case {
        const char* name;
        bson::BSONObj push;
        std::vector<std::string> events;
    };
    const std::string disabled = "该用户已经被停用, 请退出u";
    const std::string deleted = "该用户已经被删除, 请联系用户管理员!";
    // The two cases differ in more than text: action 3 also raises the disabled signal, ahead of
    // its status 14, while action 0 raises none. Writing the zero as 0.0 shows that a double is
    // accepted as the number too.
    const Case cases[] = {
        {"action 3", BSON("action" << 3), {"disabled", "14 " + disabled, "13 u登出中", "notice " + disabled}},
        {"action 0.0", BSON("action" << 0.0), {"14 " + deleted, "13 u登出中", "notice " + deleted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own session because the push logs the user out.
        startSession();
        loginOk();
        // Attached only after the login, so the login's own statuses stay out of the compared
        // list.
        const UserEvents events(*session());
        m_server->push("notifyAlluser", c.push);
        ASSERT_TRUE(events.waitFor("1 连接已断开"));
        std::vector<std::string> expected = c.events;
        // Both cases end in the same two logout events. The last of them is the one waited for
        // above, so the list is complete when it is compared.
        expected.insert(expected.end(), {"13 u 登出成功", "1 连接已断开"});
        EXPECT_EQ(events.all(), expected);
        sdk().clear();
    }

    // Other actions, and pushes without a number, change nothing.
    startSession();
    loginOk();
    const UserEvents events(*session());
    // The string "3" must not count as the number 3, and a 3 under another key must not count as
    // an action.
    for (const bson::BSONObj& push : {BSON("action" << 2), BSON("action" << -1), BSON("action" << "3"), BSON("x" << 3)}) {
        m_server->push("notifyAlluser", push);
    }
    // An absence cannot be waited for as an event. Without settling first, the empty list could
    // merely mean that the pushes had not been handled yet.
    settleDelivery();
    EXPECT_TRUE(events.all().empty());
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_SUCCESS);
}

TEST_F(PushTest, TheLevelTwoRightCanBeWithdrawn) {
    startSession();
    loginOk();
    // Drops the calls the login itself caused, so that callTexts below holds just those of the
    // withdrawal.
    tolm::sim::clearCalls();
    const std::size_t from = m_reports->size();
    m_server->push("pushStopUseLevel2", BSON("reason" << "expired"));
    // The report has a fixed text; the pushed reason "expired" does not appear in it.
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LEVEL2_REVOKED, "L2权限被踢出"), from));
    EXPECT_EQ(session()->getLevel2auth(), 0);
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"changeQuoteLevel(1, SZ)", "changeQuoteLevel(1, SH)"}));
    EXPECT_EQ(sdk().getL2ExpireDate(), "20991231") << "the expiry date stays";
    EXPECT_TRUE(sdk().getServiceClient()->isConnected()) << "no logout";
    // loginRequests(1) selects the logout requests, as the count in the kick-out test shows, so an
    // empty list means that none was sent.
    EXPECT_TRUE(loginRequests(1).empty());
}

TEST_F(PushTest, AKickOutLogsOutUnlessTheSessionIsStopped) {
    startSession();
    loginOk();
    std::size_t from = m_reports->size();
    m_server->push("kickOut", BSON("reason" << "另一处登录"));
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), from));
    // The pushed reason becomes the text of status 14, and the usual logout reports follow it.
    EXPECT_EQ(m_reports->since(from), joined({report(14, "另一处登录")}, logoutReports("u")));

    loginOk();
    m_server->push("kickOut", BSON("reason" << 7));
    // The search still starts at the first kick-out's mark. That does no harm, since its status 14
    // carried a text and cannot match the empty one.
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_ERROR, ""), from)) << "a reason that is no text";
    // Searching from the old mark would find the first kick-out's disconnect at once. Starting at
    // the newest report skips that one, yet still finds the new disconnect if it has already
    // arrived.
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), m_reports->size() - 1));

    // Stopped, the kick-out is dropped while the level-2 withdrawal still acts.
    loginOk();
    session()->stop();
    from = m_reports->size();
    m_server->push("kickOut", BSON("reason" << "r"));
    m_server->push("notifyAlluser", BSON("action" << 3));
    // Pushed after the two that must be dropped, so that its report gives the test something
    // definite to wait for before it settles and compares.
    m_server->push("pushStopUseLevel2", BSON("reason" << "r"));
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LEVEL2_REVOKED, "L2权限被踢出"), from));
    settleDelivery();
    EXPECT_EQ(m_reports->since(from), Reports{report(PROXY_LEVEL2_REVOKED, "L2权限被踢出")});
    EXPECT_EQ(session()->getLevel2auth(), 0);
    // Counts over the server's whole log, so a logout caused by either dropped push would make it
    // three.
    EXPECT_EQ(loginRequests(1).size(), 2u) << "the two logouts before";
}

TEST_F(PushTest, TheSideRequestsGoOutAndTheirRepliesAreDropped) {
    startSession();
    EXPECT_FALSE(session()->uploading());
    // Called before the login, where it must send nothing. The count of one stationMessage request
    // further down proves it, as the method is called twice in all.
    session()->getStationMessage();
    loginOk();
    sdk().setSDKVersion("2.0");
    session()->kickout("U2", "hash", "10.0.0.9", 7001);
    session()->getStationMessage();
    ASSERT_TRUE(wirro::testing::eventually([&] { return !proxyRequests("kickUser").empty(); }));
    ASSERT_TRUE(wirro::testing::eventually([&] { return !proxyRequests("stationMessage").empty(); }));
    // Runs the session's loop empty, so that work still queued there is done before the requests
    // are counted.
    HandlerAccess::drainLoop(*session());
    EXPECT_EQ(proxyRequests("stationMessage").size(), 1u) << "none while disconnected";
    const bson::BSONObj kick = proxyRequests("kickUser").at(0);
    EXPECT_EQ(fieldNames(kick), (std::vector<std::string>{"user", "pass", "ip", "port", "version", "clientid"}));
    EXPECT_EQ(kick["user"].String(), "U2");
    // The port must travel as a 32-bit integer, not as text or a double.
    EXPECT_EQ(kick["port"].type(), mongo::NumberInt);
    EXPECT_EQ(kick["version"].String(), "2.0");
    settleDelivery();

    const std::size_t from = m_reports->size();
    // At the logged-in status neither value of the flag has an effect. Once the status is set to
    // 4, the same pair of calls yields exactly one status 14, with a fixed text instead of the "e"
    // passed in.
    session()->slot_getSubUserList({}, true, "e");
    session()->slot_getSubUserList({}, false, "e");
    session()->setProxyLoginStatus(PROXY_LOGGING_IN, "test");
    session()->slot_getSubUserList({}, true, "e");
    session()->slot_getSubUserList({}, false, "e");
    EXPECT_EQ(m_reports->since(from), (Reports{report(4, "test"), report(14, "获取子用户列表出错")}));
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_ERROR);
}

TEST_F(PushTest, PictureModulesConnectForAPictureOnEveryDisconnect) {
    // Goes into the folder that holds usercfg.ini by default, and is written before the session
    // starts so that it is there when the modules are looked up.
    m_folder.write("config/modules.lua",
                   "function getModules() return { \"mdl_auth\", \"mdl_auth_client_login_security_code\" } end\n");
    startSession();
    // A logout at status 1 reports 1, and with the modules on a picture follows.
    session()->logout(false);
    // The picture comes after the reports compared below, so waiting for it means that they are
    // all recorded.
    ASSERT_TRUE(m_host.waitForPictures(1));
    EXPECT_TRUE(m_host.pictures()[0].text.has_value());
    EXPECT_EQ(m_host.reports(), (Reports{report(1, "连接已断开"), report(3, "Request PinData"),
                                         report(3, "Request PinData success")}));
    EXPECT_EQ(session()->getProxyStatus(), PROXY_DISCONNECTED) << "the facade's reports pass the session by";
    EXPECT_EQ(HandlerAccess::loginMode(*session()), 0);

    // The picture's code logs in; a login connection standing, the login request goes out at once.
    loginOk();
    const std::size_t pictures = m_host.pictures().size();
    const std::size_t from = m_reports->size();
    EXPECT_TRUE(refreshPin());
    EXPECT_EQ(m_host.pictures().size(), pictures + 1);
    EXPECT_EQ(m_reports->since(from), Reports()) << "no status change";
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_SUCCESS);
    EXPECT_TRUE(sdk().getServiceClient()->isConnected());
    // Still the one login request from loginOk: fetching a picture on the standing connection
    // sends no second one.
    EXPECT_EQ(loginRequests(0).size(), 1u);
}

TEST_F(PushTest, AnOfflineLogin) {
    startSession();
    // At 1 it connects first.
    session()->loginOffline("Trader", "pw-hash", 0);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_AUTH_INIT_COMPLETE, "登录成功")));
    // Starting from status 1 the connect shows up as status 2, followed by 4 and 6. The later
    // logins on an open connection lack the 2.
    EXPECT_EQ(m_reports->all(), (Reports{report(2, "连接中"), report(4, "初始化中"), report(6, "登录成功")}));
    ASSERT_EQ(proxyRequests("loginoffline").size(), 1u);
    const bson::BSONObj request = proxyRequests("loginoffline").at(0);
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"user", "client_id", "pass", "cmd", "version", "clientid"}));
    // The request carries the name in lower case, while getRegUserName further down returns it as
    // typed.
    EXPECT_EQ(request["user"].String(), "trader");
    EXPECT_EQ(request["pass"].String(), "pw-hash");
    EXPECT_EQ(request["cmd"].Int(), 3);
    EXPECT_EQ(bson::BSONObj(m_server->requestLog().back().body.data())["user"].String(), "")
        << "the envelope's user before any login";
    EXPECT_EQ(session()->getRegUserName(), "Trader");
    sdk().clear();

    // At 12 on the open connection, with no status 2.
    startSession();
    loginOk();
    std::size_t from = m_reports->size();
    session()->loginOffline("MiXed", "p", 0);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_AUTH_INIT_COMPLETE, "登录成功"), from));
    EXPECT_EQ(m_reports->since(from), (Reports{report(4, "初始化中"), report(6, "登录成功")}));
    EXPECT_EQ(proxyRequests("loginoffline").back()["user"].String(), "mixed");
    EXPECT_EQ(session()->getRegUserName(), "MiXed");
    EXPECT_TRUE(sdk().getServiceClient()->isConnected());

    // Refused, or with no connection, it ends in 15 and keeps the user.
    m_server->scriptError("loginoffline", BSON("code" << 5 << "error" << "no"));
    from = m_reports->size();
    session()->loginOffline("Other", "p", 0);
    // Waits for a count instead of a given report, because only part of the refusal's text is
    // known here: it has to contain the server's "no".
    ASSERT_TRUE(wirro::testing::eventually([&] { return m_reports->size() >= from + 2; }));
    EXPECT_EQ(m_reports->since(from).at(1).number, PROXY_LOGIN_FAILED);
    EXPECT_NE(m_reports->since(from).at(1).text->find("no"), std::string::npos);
    EXPECT_EQ(session()->getRegUserName(), "MiXed");
    sdk().getServiceClient()->doDisconnect(ReplyCallback());
    ASSERT_TRUE(wirro::testing::eventually([&] { return !sdk().getServiceClient()->isConnected(); }));
    from = m_reports->size();
    session()->loginOffline("Other", "p", 0);
    // No wait is needed: without a connection the failure is reported before the call returns. The
    // status is 15 and not 1 here, so the call does not connect first and no status 2 appears.
    EXPECT_EQ(m_reports->since(from).size(), 2u);
    EXPECT_EQ(m_reports->since(from).at(0), report(4, "初始化中"));
    EXPECT_EQ(m_reports->since(from).at(1).number, PROXY_LOGIN_FAILED);
    // A reply at 15 is dropped.
    HandlerAccess::onLoginOffline(*session(), bson::BSONObj(), bson::BSONObj());
    EXPECT_EQ(m_reports->since(from).size(), 2u);
    EXPECT_EQ(session()->getRegUserName(), "MiXed");
}

TEST_F(PushTest, ProxySettingsKeepTheirPasswordProtected) {
    // Captures from before the session starts, so the checks at the end cover the lines of saving
    // and loading alike.
    const wirro::testing::LogCapture lines("RQStdFile");
    startSession();
    const std::string password = "proxy-Pa55-word";
    // Seeds a foreign section, an unknown key and an old address: saving has to keep the first two
    // and replace the third.
    const std::string file = m_folder.write("proxy.ini", "[other]\nkeep=1\n[proxy]\nextra=yes\nip=old\n");
    wirro::ProxyInfo proxy;
    proxy.type = 1;
    proxy.ip = "10.1.2.3";
    proxy.port = 3128;
    proxy.need_check = true;
    proxy.username = "puser";
    proxy.password = password;
    HandlerAccess::setProxyInfo(*session(), proxy);
    session()->saveProxyInfo(file);
    const std::string saved = TempFolder::read(file);
    EXPECT_EQ(saved.find(password), std::string::npos);
    kestu::Configuration stored;
    ASSERT_TRUE(stored.load(file));
    EXPECT_EQ(stored.read("other", "keep"), "1");
    EXPECT_EQ(stored.read("proxy", "extra"), "yes");
    EXPECT_EQ(stored.read("proxy", "ip"), "10.1.2.3");
    EXPECT_EQ(stored.read("proxy", "need_check"), "1");
    EXPECT_EQ(win32::Unprotect(stored.read("proxy", "password")), password);

    // Clears the settings held in memory, so that the values compared afterwards can only come
    // from the file.
    HandlerAccess::setProxyInfo(*session(), wirro::ProxyInfo());
    session()->loadProxyInfo(file);
    const wirro::ProxyInfo loaded = HandlerAccess::proxyInfo(*session());
    EXPECT_EQ(loaded.type, 1);
    EXPECT_EQ(loaded.ip, "10.1.2.3");
    EXPECT_EQ(loaded.port, 3128);
    EXPECT_TRUE(loaded.need_check);
    EXPECT_EQ(loaded.username, "puser");
    EXPECT_EQ(loaded.password, password);

    // An older file's values as they stand, and the defaults of missing keys.
    struct Case {
        const char* name;
        std::string text;
        int type;
        int port;
        bool needCheck;
        std::string password;
    };
    // Only need_check=1 switches the check on; 2 reads as false. A missing type gives 0 and a
    // missing port gives 80, and a password that cannot be unprotected is taken over unchanged.
    const Case cases[] = {
        {"a clear-text password", "[proxy]\ntype=1\nport=8080\npassword=clear words\n", 1, 8080, false, "clear words"},
        {"no port and no type", "[proxy]\nneed_check=2\n", 0, 80, false, ""},
        {"a value that does not unprotect", "[proxy]\nneed_check=1\npassword=VlAxAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n",
         0, 80, true, "VlAxAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {"no file", "", 0, 80, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text means that no file is written and the path leads nowhere.
        const std::string path = c.text.empty() ? (m_folder.path() / "none.ini").string()
                                                : m_folder.write(std::string("old-") + c.name + ".ini", c.text);
        session()->loadProxyInfo(path);
        const wirro::ProxyInfo old = HandlerAccess::proxyInfo(*session());
        EXPECT_EQ(old.type, c.type);
        EXPECT_EQ(old.port, c.port);
        EXPECT_EQ(old.need_check, c.needCheck);
        EXPECT_EQ(old.password, c.password);
        EXPECT_EQ(old.ip, "");
    }
    EXPECT_EQ(lines.holding(password), std::vector<std::string>());
    // The protected form must stay out of the log as well, not just the clear text.
    EXPECT_EQ(lines.holding(stored.read("proxy", "password")), std::vector<std::string>());
}

TEST_F(PushTest, WithoutAUsableKeyThePasswordIsNotSaved) {
    const wirro::testing::LogCapture lines("RQStdFile");
    // Puts 31 characters where the key is looked for, which the test relies on being unusable as a
    // key.
    m_folder.write("key/protect.key", std::string(31, 'k'));
    startSession();
    wirro::ProxyInfo proxy;
    proxy.ip = "h";
    proxy.password = "unsealed-secret";
    HandlerAccess::setProxyInfo(*session(), proxy);
    const std::string file = (m_folder.path() / "proxy.ini").string();
    session()->saveProxyInfo(file);
    EXPECT_EQ(TempFolder::read(file).find("unsealed-secret"), std::string::npos);
    kestu::Configuration stored;
    ASSERT_TRUE(stored.load(file));
    EXPECT_EQ(stored.read("proxy", "ip"), "h");
    // Six keys match the six settings of the round trip above, so the password entry is written
    // but left empty.
    EXPECT_TRUE(stored.keys("proxy").size() == 6u && stored.read("proxy", "password").empty());
    EXPECT_EQ(lines.holding("the proxy password cannot be protected").size(), 1u);
    EXPECT_TRUE(lines.holding("unsealed-secret").empty());
    // The unusable key file must be left as it was, neither replaced nor repaired.
    EXPECT_EQ(TempFolder::read((m_folder.path() / "key" / "protect.key").string()), std::string(31, 'k'));
}

TEST_F(PushTest, AnotherServerAddressWhileLoggedIn) {
    // Built from the same options, so both servers accept the same users.
    wirro::sim::DornSimServer second(serverOptions());
    startSession();
    loginOk();
    const std::size_t from = m_reports->size();
    session()->setAddress(second.address());
    EXPECT_FALSE(HandlerAccess::onceLogined(*session())) << "cleared at once";
    ASSERT_TRUE(wirro::testing::eventually([&] { return !sdk().getServiceClient()->isConnected(); }));
    // While logged in, the switch finishes after setAddress has returned, so the test polls first
    // for the lost connection and then for the new client's address.
    ASSERT_TRUE(wirro::testing::eventually(
        [&] { return sdk().getServiceClient()->getClient()->remoteAddress() == second.address(); }));
    EXPECT_EQ(m_reports->since(from), Reports()) << "no report";
    // The status stays at 12 although the connection is gone, because the switch reports nothing.
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_SUCCESS);

    // The next login goes to the new server, as a first login.
    loginOk();
    bool seen = false;
    for (const wirro::sim::LoggedRequest& entry : second.requestLog()) {
        seen = seen || entry.function == "login";
    }
    EXPECT_TRUE(seen);

    // Disconnected, the new client is in place when the call returns.
    const std::size_t loggedIn = m_reports->size();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(1, "连接已断开"), loggedIn));
    // The report and the closed connection are waited for separately, since the next setAddress is
    // expected to act at once only when disconnected.
    ASSERT_TRUE(wirro::testing::eventually([&] { return !sdk().getServiceClient()->isConnected(); }));
    session()->setAddress(m_server->address());
    EXPECT_EQ(sdk().getServiceClient()->getClient()->remoteAddress(), m_server->address());
    EXPECT_EQ(session()->getUserFile("abc"), getUserDir() + "/abc/accountInfo.ini");
}

TEST_F(PushTest, ASecondInitLogsInWithItsOwnTimers) {
    startSession();
    loginOk();
    sdk().clear();
    EXPECT_EQ(sdk().getProxyClient(), nullptr);
    // The second session's first connect is refused, and its retry timer brings it to 12.
    startSession();
    m_server->refuseNext("busy");
    // Plain login is used because the first attempt is meant to fail; the wait below covers the
    // retry.
    login();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2")));
    const Reports reports = m_reports->all();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[1], report(PROXY_DISCONNECTED, "busy"));
}

// A port that takes connections and never answers, so that a connect stays under way.
class SilentPort {
public:
    // The socket listens but nothing calls accept. The system completes the TCP handshake from the
    // backlog, so a client gets connected and then waits for an answer that never comes.
    SilentPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero from the initialisation, which lets the system pick a free one.
        // getsockname then writes the chosen port back into the same structure.
        socklen_t size = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_socket, 8);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_socket); }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    int m_socket;
    unsigned short m_port = 0;
};

TEST_F(PushTest, ClearDuringAConnect) {
    const SilentPort silent;
    for (int round = 0; round < 3; ++round) {
        startSession("[Global]\nserverIP=" + silent.address() + "\n");
        login();
        ASSERT_TRUE(m_reports->waitFor(report(PROXY_CONNECTING, "连接中")));
        // Waits 0, 20 and 40 milliseconds in the three rounds, so that clear meets the connect at
        // different stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        sdk().clear();
        // The list starts anew with each session, so the single report is this round's status 2.
        EXPECT_EQ(m_reports->size(), 1u) << "the connect's completion never came";
    }
    // The SDK works on afterwards.
    startSession();
    loginOk();
}

}  // namespace
