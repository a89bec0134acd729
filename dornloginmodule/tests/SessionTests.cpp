/*
 * Drives the login session against the simulated server and compares the exact sequence of status
 * reports, texts included, with the expected one. A typical test starts a session, logs in, waits
 * for the report that ends the step and then compares the list of reports. Since reports pile up
 * over a test, each step remembers the list's size first and looks only at what came after. Server
 * replies are scripted for one request at a time, and logins and logouts both go out as "login"
 * requests that differ in "cmd", 0 and 1. Where a public call can't bring about a state,
 * HandlerAccess calls the session's handlers directly.
 */
#include "SessionFixture.h"

#include <wirro/testing/LogCapture.h>

#include <records/Constants.h>
#include <tallbook/records/Records.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;
using Reports = std::vector<HostCallbacks::Call>;

// The numbers are 2, 3, 4 and 12. A login that fails in its reply shares the first three, so the
// outcome of a login from a fresh session stands at index 3.
const Reports goodLogin = {report(PROXY_CONNECTING, "连接中"), report(PROXY_CONNECTED, "已建立连接"),
                           report(PROXY_LOGGING_IN, "登录中"), report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2")};

TEST_F(SessionTest, AGoodLoginReachesTwelveWithTheLevelTwoRight) {
    EXPECT_EQ(startSession().getProxyStatus(), PROXY_DISCONNECTED) << "a new session reports nothing";
    EXPECT_TRUE(m_reports->all().empty());
    login();
    ASSERT_TRUE(m_host.waitForReports(4));
    EXPECT_EQ(m_host.reports(), goodLogin);
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_SUCCESS);
    EXPECT_EQ(sdk().getL2ExpireDate(), "20991231");
    EXPECT_EQ(session()->getLevel2auth(), 1);
    // The response id is the result number of the login reply: 0 here, 8 for the wrong password in
    // the next test.
    EXPECT_EQ(session()->getResponseId(), 0);
    EXPECT_TRUE(HandlerAccess::onceLogined(*session()));
    EXPECT_EQ(HandlerAccess::sessionTag(*session()).size(), 16u);
    ASSERT_TRUE(sdk().getUserCfg()->m_pGlobalFeaturePermission);
    EXPECT_EQ(sdk().getUserCfg()->m_pGlobalFeaturePermission->m_nLoginLCClient, 1);
    ASSERT_TRUE(sdk().getUserCfg()->m_pUserInfo);

    // The token reaches the market client, and the level-2 quotes are asked for all markets.
    const std::vector<tolm::sim::Call> calls = tolm::sim::calls();
    // SetUp clears the recorded calls, so these two belong to this login. The token has to be set
    // before the quote level is asked for.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "setAuthorizedToken");
    ASSERT_EQ(calls[0].arguments.size(), 1u);
    EXPECT_EQ(calls[0].arguments[0].size(), 32u);
    EXPECT_EQ(calls[1].text(), "changeQuoteLevel(2, )");

    // Every report, the facade's own through the session too, ran off the caller's thread after 2.
    EXPECT_EQ(m_host.reports()[0].thread, std::this_thread::get_id());
    EXPECT_NE(m_host.reports()[3].thread, std::this_thread::get_id());
}

// Result 8 gives report 16, and then the session logs out by itself: it sends a logout request,
// reports 13 twice and 1, and closes the connection.
TEST_F(SessionTest, AWrongPasswordIsRefusedAndLogsOut) {
    startSession();
    login("u", "wrong");
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开")));
    EXPECT_EQ(m_host.reports(), joined({report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中"),
                                        report(PROXY_AUTH_REFUSED, "密码错误")},
                                       logoutReports("u")));
    EXPECT_EQ(session()->getResponseId(), 8);
    // Requests with cmd 1 are logouts. One is expected although the test never asked for a logout.
    EXPECT_EQ(loginRequests(1).size(), 1u);
    EXPECT_FALSE(sdk().getServiceClient()->isConnected());
}

TEST_F(SessionTest, TheLoginRequestHasItsFieldsInOrder) {
    // "client_id" and "clientid" are two different fields: the first is the number 12, the second
    // a text joined from the machine's identities.
    const std::vector<std::string> fields = {
        "user",      "client_id", "pass",     "cmd",      "mac",          "cpuid",
        "diskid",    "guid",      "cpuidex",  "biosid",   "diskname",     "hostname",
        "diskserialnumber", "diskinfo", "localip", "identifyingCode", "checkPin", "brokerIdentify",
        "version",   "clientid"};
    startSession();
    sdk().setSDKVersion("3.1.4");
    loginOk();
    // The log keeps every request of the test, so the index counts the logins: 0 is unsigned, 1
    // and 2 are signed, and 3 is unsigned again.
    const bson::BSONObj unsigned_ = loginRequests(0).at(0);
    EXPECT_EQ(fieldNames(unsigned_), fields) << "without signature material";
    EXPECT_EQ(unsigned_["user"].String(), "u");
    EXPECT_EQ(unsigned_["client_id"].type(), mongo::NumberInt);
    EXPECT_EQ(unsigned_["client_id"].Int(), 12);
    EXPECT_EQ(unsigned_["pass"].String(), sha1Hex("secret"));
    EXPECT_EQ(unsigned_["cmd"].type(), mongo::NumberInt);
    EXPECT_EQ(unsigned_["cpuid"].String(), "CPU0001");
    EXPECT_EQ(unsigned_["hostname"].String(), "testhost");
    EXPECT_EQ(unsigned_["diskserialnumber"].String(), "00000000CAFE0001");
    EXPECT_EQ(unsigned_["checkPin"].type(), mongo::Bool);
    EXPECT_TRUE(unsigned_["checkPin"].Bool());
    EXPECT_EQ(unsigned_["brokerIdentify"].String(), "broker-9");
    EXPECT_EQ(unsigned_["version"].String(), "3.1.4");
    // The processor, BIOS and disk ids are joined with four underscores each. User name and disk
    // model have no part in it.
    EXPECT_EQ(unsigned_["clientid"].String(), "CPU0001____BIOS42____DISK7");

    // With the signature pair, signed with the module's key, which the server verifies.
    m_server->setRequireSignature(true);
    // The module is loaded again with the text under id 105 and the private key under 106. The
    // running session picks up the new strings at its next login, without a restart.
    loadSignature();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开")));
    loginOk();
    const bson::BSONObj signed_ = loginRequests(0).at(1);
    std::vector<std::string> signedFields = fields;
    // The signature fields go at the very end, so the order of the fields before them doesn't
    // depend on whether a login is signed.
    signedFields.insert(signedFields.end(), {"oriSign", "cryptSign"});
    EXPECT_EQ(fieldNames(signed_), signedFields);
    EXPECT_EQ(signed_["oriSign"].String(), "the login's signature text");
    EXPECT_EQ(signed_["cryptSign"].type(), mongo::BinData);
    EXPECT_EQ(signed_["cryptSign"].binDataType(), mongo::BinDataGeneral);
    int length = 0;
    signed_["cryptSign"].binData(length);
    // An RSA signature is as long as the key's modulus: 2048 bits are 256 bytes.
    EXPECT_EQ(length, 256) << "a 2048-bit key's signature";

    // The same inputs give the same bytes.
    const std::size_t beforeSecondLogout = m_reports->size();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), beforeSecondLogout));
    loginOk();
    const bson::BSONObj again = loginRequests(0).at(2);
    // The raw bytes are compared, the signature among them. This holds only for a signature scheme
    // without a random part and for requests without a time or a counter.
    EXPECT_EQ(std::string(again.objdata(), again.objsize()), std::string(signed_.objdata(), signed_.objsize()));

    // Without the module's strings the server, which now wants a signature, refuses the login.
    loadCompanionModule({});
    const std::size_t beforeThirdLogout = m_reports->size();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), beforeThirdLogout));
    const std::size_t from = m_reports->size();
    login();
    // The positions from `from` on are 2, 3, 4, the refusal, then the logout's three reports. The
    // search starts behind the refusal, where the logout begins.
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), from + 4));
    EXPECT_EQ(m_reports->since(from).at(3), report(PROXY_LOGIN_ERROR, "登录参数错误"));
    EXPECT_EQ(fieldNames(loginRequests(0).at(3)), fields);
}

// The request names the first physical interface, else the first virtual one, else none, on
// interfaces of a fake machine whose sysfs tree tells a device-backed interface by its device folder.
TEST_F(SessionTest, TheRequestNamesTheFirstPhysicalElseTheFirstVirtualInterface) {
    using Address = kestu::InterfaceAddress;
    // The two flags of an address mark IPv6 and loopback, in this order. The addresses and names
    // are made up, so the result doesn't depend on the network of the machine that runs the test.
    const Address loopback{"lo", "127.0.0.1", false, true};
    const Address bridge{"br0", "198.51.100.1", false, false};
    const Address tunnel{"tun0", "203.0.113.2", false, false};
    const Address wired{"enp3s0", "192.0.2.7", false, false};
    const Address wiredV6{"enp3s0", "2001:db8::7", true, false};
    const Address wireless{"wlp2s0", "192.0.2.8", false, false};
    struct Case {
        const char* name;
        std::vector<Address> addresses;
        std::string ip;
        std::string mac;
    };
    // The order of the interfaces counts. In the first case wired wins over the virtual ones
    // before it and over wireless after it. In the third the tunnel wins because it stands before
    // the bridge. An IPv6 address on a physical interface doesn't make it a candidate, so address
    // and MAC both stay empty.
    const Case cases[] = {
        {"a physical one after virtual ones", {loopback, bridge, tunnel, wired, wireless}, "192.0.2.7", "52:54:00:00:00:07"},
        {"the first physical one", {wireless, wired}, "192.0.2.8", "52:54:00:00:00:08"},
        {"the first virtual one without a physical one", {loopback, tunnel, bridge}, "203.0.113.2", "02:00:00:00:00:02"},
        {"none: loopback and an IPv6 address only", {loopback, wiredV6}, "", ""},
        {"none: no interface", {}, "", ""},
    };
    const std::string sysfs = m_folder.path().string() + "/sys";
    for (const auto& [name, mac] : std::map<std::string, std::string>{{"enp3s0", "52:54:00:00:00:07"},
                                                                      {"wlp2s0", "52:54:00:00:00:08"},
                                                                      {"tun0", "02:00:00:00:00:02"},
                                                                      {"br0", "02:00:00:00:00:01"}}) {
        // The file ends with a line break, as in the real sysfs. The request must carry the MAC
        // without it.
        m_folder.write("sys/class/net/" + name + "/address", mac + "\n");
    }
    // Writing a file below "device" creates the folder that marks an interface as physical. tun0
    // and br0 get none.
    m_folder.write("sys/class/net/enp3s0/device/vendor", "0x8086\n");
    m_folder.write("sys/class/net/wlp2s0/device/vendor", "0x8086\n");
    kestu::setSysfsRoot(sysfs);
    startSession();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Set before the login, because the interfaces are read anew for each login request. Every
        // case makes one login, so case i finds its request at index i.
        kestu::overrideInterfaceAddresses(c.addresses);
        if (i > 0) {
            const std::size_t before = m_reports->size();
            session()->logout(false);
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), before));
        }
        loginOk();
        const bson::BSONObj request = loginRequests(0).at(i);
        EXPECT_EQ(request["localip"].String(), c.ip);
        EXPECT_EQ(request["mac"].String(), c.mac);
    }
}

// A machine whose firmware tables cannot be read names no BIOS in its client id: the two
// separators stand side by side.
TEST_F(SessionTest, TheClientIdKeepsItsSeparatorsWithoutABiosId) {
    // Taking away the override alone would let the BIOS id of the real machine through. The sysfs
    // root is therefore moved to a folder without any firmware files.
    kestu::overrideMachineIdentity(kestu::MachineIdentity::BiosId, std::nullopt);
    kestu::setSysfsRoot(m_folder.path().string() + "/empty-sys");
    startSession();
    loginOk();
    const bson::BSONObj request = loginRequests(0).at(0);
    EXPECT_EQ(request["biosid"].String(), "");
    // Eight underscores, four for each separator. The empty BIOS id keeps its place and the disk
    // id stays the third part.
    EXPECT_EQ(request["clientid"].String(), "CPU0001________DISK7");
}

// SetUp has loaded a module without strings, so the signature can only come from the folder next
// to the configuration. The files must be there before startSession, which sets up the SDK. The
// server demands a signature, so the login proves that the key was found as well as the text.
TEST_F(SessionTest, TheCompanionModuleComesWithTheConfigurationFolder) {
    m_folder.write("config/rmgzzid_FO/105", "the folder's signature text");
    m_folder.write("config/rmgzzid_FO/106", signingKeys().privatePem);
    m_server->setRequireSignature(true);
    startSession();
    loginOk();
    EXPECT_EQ(loginRequests(0).at(0)["oriSign"].String(), "the folder's signature text");
}

// Looks only at the request a login sends, so it skips the session's own connect: the service
// client is connected by hand, the status is set to 3 and the login step is called directly.
TEST_F(SessionTest, TheSignatureCoversTheFirst2047Characters) {
    const std::string longText(3000, 'x');
    struct Case {
        const char* name;
        std::map<int, std::string> strings;
        std::optional<std::string> signedText;
    };
    // Text and signature go together. If the text or the key is missing or the key can't be read,
    // the request has neither field and is still sent. A text of 3000 characters is cut to its
    // first 2047, and the cut text is what the request shows.
    const Case cases[] = {
        {"a text of 3000 characters", {{105, longText}, {106, signingKeys().privatePem}}, longText.substr(0, 2047)},
        {"a key that is no key", {{105, "text"}, {106, "not a key"}}, std::nullopt},
        {"no key", {{105, "text"}}, std::nullopt},
        {"no text", {{106, signingKeys().privatePem}}, std::nullopt},
    };
    startSession();
    CServiceClient* const service = sdk().getServiceClient();
    wirro::testing::CallbackLog connected;
    service->doConnect(connected.callback());
    ASSERT_TRUE(connected.waitFor(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCompanionModule(c.strings);
        // Left unanswered, so that no refusal logs the session out between the cases.
        m_server->scriptNoReply("login");
        session()->setProxyLoginStatus(PROXY_CONNECTED, "test");
        // Taken after the status was set by hand, because that makes a report of its own.
        const std::size_t from = m_reports->size();
        HandlerAccess::doOnceLogin(*session(), false);
        ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGGING_IN, "登录中"), from));
        // Report 4 comes before the request is handed over, so the server may log the request a
        // little later than the report.
        ASSERT_TRUE(wirro::testing::eventually([&] { return !loginRequests(0).empty(); }));
        const bson::BSONObj request = loginRequests(0).front();
        EXPECT_EQ(request.hasField("oriSign"), c.signedText.has_value());
        EXPECT_EQ(request.hasField("cryptSign"), c.signedText.has_value());
        if (c.signedText) {
            EXPECT_EQ(request["oriSign"].String(), *c.signedText);
        }
        // Keeps the log to one request per case. Otherwise the wait and front() would find the
        // request of the case before.
        m_server->clearRequestLog();
    }
}

TEST_F(SessionTest, TheStatusOfTheReplyIsTheLast) {
    startSession();
    // Not connected: the reply handler hears the local error before the hand-over returns.
    session()->setProxyLoginStatus(PROXY_CONNECTED, "test");
    HandlerAccess::doOnceLogin(*session(), false);
    // The first report comes from setting the status by hand. Because the reply can arrive during
    // the hand-over, status 4 has to be set before it. Set afterwards, it would overwrite the
    // failure and leave the session logging in for good.
    EXPECT_EQ(m_reports->since(1), (Reports{report(4, "登录中"), report(PROXY_LOGIN_FAILED, "登录失败：未连接到服务器")}));
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_FAILED);
}

// Plays one reply per case to a fresh session and checks the number, the text and whether the
// session logs out by itself afterwards.
TEST_F(SessionTest, TheResultTableDecidesTheOutcome) {
    bson::BSONObjBuilder sessions;
    sessions.append("result", 2);
    sessions.append("session", BSON_ARRAY(BSON("ip" << "10.1.1.1" << "port" << 7001 << "datetime" << "20240101")));
    struct Case {
        const char* name;
        bson::BSONObj reply;
        bool error;
        Reports after;
        bool logout;
    };
    // A fraction is cut off, so 3.7 counts as 3. NaN and 4294967296 give the general text; the
    // latter has 32 zero low bits and, simply narrowed to int, would pass for the success result
    // 0. For 110, 114, 11 and -5 the reason is the text, empty if it is missing or no string. A
    // full user, a missing result and an error document keep the connection, the others log out.
    const Case cases[] = {
        {"2", sessions.obj(), false, {report(14, "用户数目超出上限")}, false},
        {"8", BSON("result" << 8), false, {report(16, "密码错误")}, true},
        {"no result", BSON("reason" << "r"), false, {report(14, "返回数据格式错误")}, false},
        {"3.7", BSON("result" << 3.7), false, {report(14, "用户未激活")}, true},
        {"NaN", BSON("result" << std::nan("")), false, {report(14, "您输入的用户名或密码有误")}, true},
        {"an int64 beyond the int range", BSON("result" << (1LL << 32)), false, {report(14, "您输入的用户名或密码有误")}, true},
        {"an error document", BSON("code" << 9 << "error" << "x"), true, {report(15, "登录失败：x")}, false},
        {"114 with a reason", BSON("result" << 114 << "reason" << "原因"), false, {report(16, "原因")}, true},
        {"114 without one", BSON("result" << 114), false, {report(16, "")}, true},
        {"110 with an empty reason", BSON("result" << 110 << "reason" << ""), false, {report(14, "")}, true},
        {"1", BSON("result" << 1), false, {report(14, "您输入的用户名或密码有误")}, true},
        {"-5 with a reason", BSON("result" << -5 << "reason" << "停"), false, {report(14, "停")}, true},
        {"a reason that is no string", BSON("result" << 11 << "reason" << 5), false, {report(14, "")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->clearRequestLog();
        startSession();
        if (c.error) {
            m_server->scriptError("login", c.reply);
        } else {
            // The script is used up by the login. The logout request that may follow, also a
            // "login" call, gets the server's ordinary answer and can finish.
            m_server->scriptReply("login", c.reply);
        }
        login();
        Reports expected = joined({report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中")}, c.after);
        if (c.logout) {
            expected = joined(expected, logoutReports("u"));
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开")));
        } else {
            // A case without a logout has no closing report to wait for. One more round trip
            // through the client makes sure that whatever the reply set off has been delivered
            // before the list is compared.
            ASSERT_TRUE(m_reports->waitFor(c.after.back()));
            settleDelivery();
            EXPECT_TRUE(sdk().getServiceClient()->isConnected());
        }
        EXPECT_EQ(m_reports->all(), expected);
        EXPECT_EQ(loginRequests(1).size(), c.logout ? 1u : 0u);
        sdk().clear();
    }
}

// Result 111 is followed by a connect for a new picture instead of a logout. The user can then
// enter the code and try again.
TEST_F(SessionTest, Result111ConnectsForAPicture) {
    const wirro::testing::LogCapture lines("RQStdFile");
    startSession();
    m_server->scriptReply("login", BSON("result" << 111));
    login();
    ASSERT_TRUE(m_host.waitForPictures(1));
    EXPECT_TRUE(m_host.pictures()[0].text.has_value());
    // Skips the reports 2, 3 and 4. The connect for the picture shows up in the log with status 0
    // but makes no report of the session.
    EXPECT_EQ(m_reports->since(3), Reports{report(14, "需要带验证码的客户端方可登录")});
    EXPECT_EQ(lines.holding("[proxy_login_status] status = 14, message = 需要带验证码的客户端方可登录").size(), 1u);
    EXPECT_EQ(lines.holding("[proxy_login_status] status = 0, message = 连接不登录").size(), 1u);
    // This last report is seen by the host but is missing from the session's list above. The
    // session itself stays at 14.
    EXPECT_EQ(m_host.reports().back(), report(PROXY_CONNECTED, "Request PinData success"));
    EXPECT_EQ(session()->getProxyStatus(), PROXY_LOGIN_ERROR);
    EXPECT_EQ(HandlerAccess::loginMode(*session()), 0);

    // The reason replaces the text in the report, not in the log line.
    sdk().clear();
    startSession();
    m_server->scriptReply("login", BSON("result" << 111 << "reason" << "请用新客户端"));
    login();
    ASSERT_TRUE(m_reports->waitFor(report(14, "请用新客户端")));
    // Two, because the capture has been running since the first session. The user sees the
    // server's reason while the log keeps the fixed text.
    EXPECT_EQ(lines.holding("[proxy_login_status] status = 14, message = 需要带验证码的客户端方可登录").size(), 2u);
}

// Hands the reply of a successful login straight to the handler, without a connection, to check
// which values it keeps.
TEST_F(SessionTest, AResultZeroStoresWhatTheLoginGrants) {
    struct Case {
        const char* name;
        bson::BSONObj reply;
        int pwdLength;
        int userType;
    };
    // Password lengths of 12 and 16 are taken, but 17 gives 8 and not 16, so a value out of range
    // falls back to the default instead of the nearest limit. 7.9 and NaN give 8 as well.
    // "user_type" goes before "type", unless it is -1. A result sent as the text "0" counts as a
    // success.
    const Case cases[] = {
        {"nothing else", BSON("result" << 0), 8, 0},
        {"pwdlength 17", BSON("result" << 0 << "pwdlength" << 17), 8, 0},
        {"pwdlength 16", BSON("result" << 0 << "pwdlength" << 16), 16, 0},
        {"pwdlength 7.9", BSON("result" << 0 << "pwdlength" << 7.9), 8, 0},
        {"pwdlength NaN", BSON("result" << 0 << "pwdlength" << std::nan("")), 8, 0},
        {"user_type -1 and type 3", BSON("result" << 0 << "user_type" << -1 << "type" << 3), 8, 3},
        {"user_type 5", BSON("result" << 0 << "user_type" << 5 << "type" << 3), 8, 5},
        {"a string result", BSON("result" << "0" << "pwdlength" << 12), 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wirro::testing::LogCapture lines("RQStdFile");
        startSession();
        tolm::sim::clearCalls();
        session()->setProxyLoginStatus(PROXY_LOGGING_IN, "test");
        // The false says that the reply is no error document.
        HandlerAccess::onLogin(*session(), false, "u", c.reply);
        // The checks after a login run on the session's own loop. Their report is there to be read
        // only once the loop has been drained.
        HandlerAccess::drainLoop(*session());
        EXPECT_EQ(HandlerAccess::pwdLength(*session()), c.pwdLength);
        EXPECT_EQ(HandlerAccess::userType(*session()), c.userType);
        EXPECT_EQ(session()->getResponseId(), 0);
        EXPECT_EQ(session()->getRegUserName(), "") << "no \"reguser\"";
        // Without a token no token is set at the market client, yet level 2 is asked for all the
        // same. The log line below tells of this default.
        EXPECT_EQ(callTexts(), std::vector<std::string>{"changeQuoteLevel(2, )"});
        EXPECT_EQ(lines.holding("no token setted, default set to use level2").size(), 1u);
        EXPECT_EQ(lines.holding("receive module auth string : ").size(), 1u);
        // The checks then fail for want of a connection.
        EXPECT_EQ(m_reports->since(1).at(0), report(PROXY_RELOGIN_REQUIRED, "登录失败,请重新登录"));
        sdk().clear();
    }
}

TEST_F(SessionTest, TheLevelTwoRightComesWithAToken) {
    struct Case {
        const char* name;
        bson::BSONObj reply;
        int level2;
        std::string expiry;
        std::string level;
    };
    // Only a flag of exactly 1 asks for level 2. A flag of 2 is stored as it is but asks for level
    // 1. The second case also shows that a token without flag and date resets both, since the case
    // before left 1 and "20300101".
    const Case cases[] = {
        {"granted", BSON("token" << "T1" << "useLevel2" << 1 << "level2ExpireDate" << "20300101"), 1, "20300101", "2"},
        {"a token without a flag", BSON("token" << "T2"), 0, "", "1"},
        {"a flag of 2", BSON("token" << "T3" << "useLevel2" << 2.0 << "level2ExpireDate" << "x"), 2, "x", "1"},
    };
    // One session serves all cases on purpose: the last check needs the values that the third case
    // left behind.
    startSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tolm::sim::clearCalls();
        HandlerAccess::parseLevel2Auth(*session(), c.reply);
        EXPECT_EQ(session()->getLevel2auth(), c.level2);
        EXPECT_EQ(session()->getExpireDate(), c.expiry);
        EXPECT_EQ(callTexts(), (std::vector<std::string>{"setAuthorizedToken(" + c.reply["token"].String() + ")",
                                                          "changeQuoteLevel(" + c.level + ", )"}));
    }
    // Without a token the right stays as it was.
    HandlerAccess::parseLevel2Auth(*session(), BSON("useLevel2" << 1));
    EXPECT_EQ(session()->getLevel2auth(), 2);
    EXPECT_EQ(session()->getExpireDate(), "x");
}

TEST_F(SessionTest, TheSessionListOfAFullUserIsRead) {
    startSession();
    const std::vector<AddressItem> list = HandlerAccess::parseAddressList(
        *session(), BSON("session" << BSON_ARRAY(BSON("ip" << "10.0.0.1" << "port" << 80 << "datetime" << "d1")
                                                 << BSON("port" << "x") << 7 << BSON("port" << 9.5))));
    // Each element of the array gets an item, even the number 7, which is no document and yields
    // an empty one. A port that is no number becomes 0, and 9.5 becomes 9.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].ip, "10.0.0.1");
    EXPECT_EQ(list[0].port, 80);
    EXPECT_EQ(list[0].datetime, "d1");
    EXPECT_EQ(list[1].port, 0);
    EXPECT_EQ(list[2].ip, "");
    EXPECT_EQ(list[3].port, 9);
    // If "session" is no array, the list passed in comes back unchanged, here with its two empty
    // items.
    EXPECT_EQ(HandlerAccess::parseAddressList(*session(), BSON("session" << 3), std::vector<AddressItem>(2)).size(), 2u);
    EXPECT_TRUE(HandlerAccess::parseAddressList(*session(), BSON("result" << 2)).empty());
}

// A login the server has accepted still has to pass the permission checks. Each case changes one
// reply and leaves the others as the server gives them.
TEST_F(SessionTest, APostLoginCheckCanRefuseTheLogin) {
    const auto userInfo = [](std::map<std::string, int> permissions) {
        rqservice::CGetUserInfoResp info;
        info.m_mapPermission = std::move(permissions);
        return BSON("error" << BSON("code" << 0) << "response" << info.toBsonWithBson());
    };
    // The global info is written without a type mark, unlike the user record above, which is read
    // by its mark.
    const auto global = [](int flag) {
        rqservice::CGlobalFeaturePermissionInfo permissions;
        permissions.m_nLoginLCClient = flag;
        bson::BSONObjBuilder info;
        permissions.appendElementsWithNoTypeIdWithBson(info);
        return BSON("pInfo" << info.obj());
    };
    struct Case {
        const char* name;
        std::function<void(wirro::sim::DornSimServer&)> script;
        HostCallbacks::Call outcome;
        bool logout;
    };
    // A permission that is missing from the user's map doesn't refuse the login, but a value of 0
    // or -1 does, and so does a global flag of 2. An error code refuses even with a record beside
    // it. Missing data gives 17 and asks for a new login, a missing right gives 14. Both end in a
    // logout.
    const Case cases[] = {
        {"no m_nLoginLCClient", [&](auto& server) { server.scriptReply("getUserInfo", userInfo({{"other", 0}})); },
         report(12, "u 登录成功,L2"), false},
        {"m_nLoginLCClient 0", [&](auto& server) { server.scriptReply("getUserInfo", userInfo({{"m_nLoginLCClient", 0}})); },
         report(14, "没有登录客户端权限"), true},
        {"m_nLoginLCClient -1", [&](auto& server) { server.scriptReply("getUserInfo", userInfo({{"m_nLoginLCClient", -1}})); },
         report(14, "没有登录客户端权限"), true},
        {"a global flag of 2", [&](auto& server) { server.scriptReply("queryGlobalFeaturePermissionInfo", global(2)); },
         report(14, "没有登录客户端权限"), true},
        {"no pInfo", [](auto& server) { server.scriptReply("queryGlobalFeaturePermissionInfo", BSON("error" << BSON("code" << 0))); },
         report(17, "登录失败,请重新登录"), true},
        {"no user record", [](auto& server) { server.scriptReply("getUserInfo", BSON("error" << BSON("code" << 0))); },
         report(17, "登录失败,请重新登录"), true},
        {"an error beside the record",
         [&](auto& server) {
             rqservice::CGetUserInfoResp info;
             server.scriptReply("getUserInfo", BSON("error" << BSON("code" << 3) << "response" << info.toBsonWithBson()));
         },
         report(14, "没有登录客户端权限"), true},
        {"the modules not granted",
         [](auto& server) {
             // A script replaces the whole reply, so the user, the token and the level-2 flag have
             // to be given again beside the module list that this case is about.
             server.scriptReply("login", BSON("result" << 0 << "reguser" << "u" << "token" << "t" << "useLevel2" << 1
                                                       << "module_auth" << "mdl_auth"));
         },
         report(14, "没有登录客户端权限"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSession();
        c.script(*m_server);
        login();
        Reports expected = joined({report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中")}, {c.outcome});
        if (c.logout) {
            ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开")));
            expected = joined(expected, logoutReports("u"));
        } else {
            ASSERT_TRUE(m_reports->waitFor(c.outcome));
        }
        EXPECT_EQ(m_reports->all(), expected);
        // A refused login counts as never made, although its reply had the result 0.
        EXPECT_EQ(HandlerAccess::onceLogined(*session()), !c.logout);
        // The checks ran on the session loop.
        EXPECT_NE(m_reports->all().at(3).thread, m_reports->all().at(0).thread);
        sdk().clear();
    }
}

// The session comes back without any call from the host. The second half lets the repeated login
// fail, which is handled differently from a first login.
TEST_F(SessionTest, ADroppedConnectionLogsInAgain) {
    startSession();
    loginOk();
    const std::size_t from = m_reports->size();
    m_server->dropAll();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2"), from));
    const Reports after = m_reports->since(from);
    // One report of the loss, three of the new connect and login, then 12 twice: once for the
    // restored service and once for the login itself.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[0].number, PROXY_DISCONNECTED);
    EXPECT_FALSE(after[0].text->empty()) << "the connection's error text";
    EXPECT_EQ(Reports(after.begin() + 1, after.end()),
              (Reports{report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中"), report(12, "服务重连成功!"),
                       report(12, "u 登录成功,L2")}));
    const std::vector<bson::BSONObj> requests = loginRequests(0);
    ASSERT_EQ(requests.size(), 2u);
    // No new picture is shown for a re-login. The old code is sent again, and checkPin tells the
    // server not to check it.
    EXPECT_FALSE(requests[1]["checkPin"].Bool()) << "a re-login";
    EXPECT_EQ(requests[1]["identifyingCode"].String(), requests[0]["identifyingCode"].String());

    // A re-login whose result is no number fails without a logout.
    m_server->scriptReply("login", BSON("result" << std::nan("")));
    const std::size_t again = m_reports->size();
    m_server->dropAll();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_ERROR, "重登录失败"), again));
    settleDelivery();
    EXPECT_EQ(m_reports->since(again).back(), report(PROXY_LOGIN_ERROR, "重登录失败"));
    // The restored service is reported as soon as a reply arrives, before its result is judged, so
    // this report comes even when the re-login then fails.
    EXPECT_EQ(m_reports->since(again).at(4), report(12, "服务重连成功!"));
    EXPECT_TRUE(loginRequests(1).empty());
}

TEST_F(SessionTest, AFailedConnectMovesAlongTheServerList) {
    // A second server is started only to get a free port. It is gone at the end of the statement,
    // so a connect to that port fails.
    const unsigned short closed = [this] { return wirro::sim::DornSimServer(serverOptions()).port(); }();
    const std::string good = m_server->address();
    // Entries are separated by semicolons and carry a name before the address. "short:9" is no
    // full address and is passed over: the only switch reported goes straight to the third entry.
    startSession("[Global]\nserverIP=a:127.0.0.1:" + std::to_string(closed) + ";short:9;b:" + good +
                 "\nswitchDornservice=1\n");
    login();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2")));
    const Reports reports = m_reports->all();
    // The failed try gives 2 and 1, the switch reports 2 with the new address, and the login that
    // follows adds its usual four.
    ASSERT_EQ(reports.size(), 7u);
    EXPECT_EQ(reports[0], report(2, "连接中"));
    EXPECT_EQ(reports[1].number, PROXY_DISCONNECTED);
    EXPECT_EQ(Reports(reports.begin() + 2, reports.end()),
              (Reports{report(2, "交易服务器地址已切换到：" + good), report(2, "连接中"), report(3, "已建立连接"),
                       report(4, "登录中"), report(12, "u 登录成功,L2")}));
    EXPECT_EQ(sdk().getUserCfg()->m_strCurServer, good);

    // Without switching the session stays on its server and retries there.
    sdk().clear();
    startSession("[Global]\nserverIP=a:127.0.0.1:" + std::to_string(closed) + ";b:" + good + "\n");
    login();
    // A try that fails gives two reports, 2 and 1. Five reports therefore mean that the third try
    // has begun and that the session keeps on trying at the same address.
    ASSERT_TRUE(wirro::testing::eventually([&] { return m_reports->size() >= 5; }));
    for (const HostCallbacks::Call& call : m_reports->all()) {
        EXPECT_TRUE(call.number == PROXY_DISCONNECTED || call == report(2, "连接中")) << call.number << " " << *call.text;
    }
    EXPECT_EQ(sdk().getServiceClient()->getClient()->remoteAddress(), "127.0.0.1:" + std::to_string(closed));
    session()->logout(false);
}

// What login() does depends on the status: at 13 it keeps the data for later, at 14 it connects at
// once, and at 12 it logs out before it logs in.
TEST_F(SessionTest, LoginAtEachStatus) {
    startSession();
    // At 13 the new data is only stored.
    session()->setProxyLoginStatus(PROXY_LOGGING_OUT, "test");
    login("someone");
    EXPECT_EQ(session()->getRegUserName(), "someone");
    EXPECT_EQ(m_reports->size(), 1u);

    // At 14 without a connection the login starts at once.
    session()->setProxyLoginStatus(PROXY_LOGIN_ERROR, "test");
    loginOk();
    // The first two reports come from setting the status by hand.
    EXPECT_EQ(m_reports->since(2), goodLogin);

    // At 12 the session logs out first.
    const std::size_t from = m_reports->size();
    loginOk();
    EXPECT_EQ(m_reports->since(from), joined(logoutReports("u"), goodLogin));
}

// A login asked for while the session logs out is not lost: it starts once the logout has ended, as the
// user who pressed 登录 expects.
TEST_F(SessionTest, ALoginDuringALogoutStartsOnceTheLogoutHasEnded) {
    startSession();
    loginOk();
    // The delay holds back the confirmation of the logout, the next "login" request. At 300 ms it
    // stays below the guard of 400 ms, so the logout ends by its confirmation and not by the
    // guard. The login below is still certain to fall within it.
    m_server->scriptDelay("login", 300ms);
    const std::size_t from = m_reports->size();
    session()->logout(false);
    ASSERT_EQ(session()->getProxyStatus(), PROXY_LOGGING_OUT);
    login();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2"), from));
    // The login isn't reported while it waits. Its first report follows the last one of the
    // logout.
    EXPECT_EQ(m_reports->since(from), joined(logoutReports("u"), goodLogin));
}

TEST_F(SessionTest, LogoutAtOneAtTwelveAndOnTheGuard) {
    startSession();
    // With nobody logged in there is nothing to send: the session reports 1 and is done.
    session()->logout(false);
    EXPECT_EQ(m_reports->all(), Reports{report(1, "连接已断开")});
    EXPECT_TRUE(loginRequests(1).empty());

    loginOk();
    std::size_t from = m_reports->size();
    sdk().logout();
    ASSERT_TRUE(m_reports->waitFor(report(1, "连接已断开"), from));
    EXPECT_EQ(m_reports->since(from), logoutReports("u"));
    EXPECT_FALSE(HandlerAccess::onceLogined(*session()));
    const bson::BSONObj request = loginRequests(1).at(0);
    // A logout request is much shorter than a login: no machine identities beyond "clientid", no
    // picture code and no signature.
    EXPECT_EQ(fieldNames(request), (std::vector<std::string>{"user", "client_id", "pass", "cmd", "version", "clientid"}));
    EXPECT_EQ(request["pass"].String(), sha1Hex("secret"));
    EXPECT_EQ(request["cmd"].Int(), 1);
    // The guard was cancelled: nothing more comes.
    std::this_thread::sleep_for(CProxyClient::timing().logoutGuard + 100ms);
    EXPECT_EQ(m_reports->since(from).size(), 3u);

    // Without a confirmation the guard ends the logout; the connection stays.
    loginOk();
    from = m_reports->size();
    m_server->scriptNoReply("login");
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(1, "连接已断开"), from));
    EXPECT_EQ(m_reports->since(from), (Reports{report(13, "u登出中"), report(1, "连接已断开")}));
    // Only a confirmed logout closes the connection. After the guard the session reports 1 but is
    // still connected, and its login still counts as made.
    EXPECT_TRUE(sdk().getServiceClient()->isConnected());
    EXPECT_TRUE(HandlerAccess::onceLogined(*session()));

    // With relogin the login starts again once disconnected.
    loginOk();
    from = m_reports->size();
    // The data of the last login is used again, so no further call to login() is needed.
    session()->logout(true);
    ASSERT_TRUE(m_reports->waitFor(report(12, "u 登录成功,L2"), from));
    EXPECT_EQ(m_reports->since(from), joined(logoutReports("u"), goodLogin));
}

// A picture asked for while the login's connection is still being opened takes that connection:
// the login's own completion finds the connect-only mode and sends no login request.
TEST_F(SessionTest, APictureRefreshWhileTheLoginConnectsTakesTheConnection) {
    HeldRelay relay(m_server->port());
    startSession("[Global]\nserverIP=" + relay.address() + "\n");
    login();
    // The relay has taken the connection but passes nothing on, so the connect is certain to be
    // unfinished when the picture is asked for. Released before that, the login could go through
    // first.
    ASSERT_TRUE(wirro::testing::eventually([&] { return relay.accepted(); }));
    sdk().refreshPin();
    relay.release();
    ASSERT_TRUE(m_host.waitForPictures(1));
    ASSERT_TRUE(m_host.pictures()[0].text.has_value());
    // The picture alone doesn't prove that no login was sent. After one more round trip a login
    // request would have reached the log.
    settleDelivery();
    EXPECT_EQ(m_reports->all(), Reports{report(PROXY_CONNECTING, "连接中")});
    // The status stays at 2: neither the connect nor the picture moves the session on, and it
    // takes a new login to do so.
    EXPECT_EQ(session()->getProxyStatus(), PROXY_CONNECTING);
    EXPECT_TRUE(loginRequests(0).empty());
}

// A connect-only completion raises the picture request before anything else, also when the session
// is stopped or its login failed; then the retry of those states comes.
TEST_F(SessionTest, AConnectOnlyCompletionAfterStopOrAtFifteenAsksForAPictureBeforeItsRetry) {
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "status 15");
        const wirro::testing::LogCapture lines("RQStdFile");
        startSession();
        if (stopped) {
            session()->stop();
        } else {
            session()->setProxyLoginStatus(PROXY_LOGIN_FAILED, "test");
        }
        // The host's record runs on through both rounds, so the second must wait for one picture
        // more than it already has.
        const std::size_t pictures = m_host.pictures().size();
        sdk().refreshPin();
        ASSERT_TRUE(m_host.waitForPictures(pictures + 1));
        std::vector<std::string> messages;
        for (const wirro::testing::LogCapture::Line& line : lines.lines()) {
            messages.push_back(line.message);
        }
        // Finds the first log line that contains the text, or the end of the list if there is
        // none.
        const auto at = [&](const std::string& text) {
            return std::find_if(messages.begin(), messages.end(),
                                [&](const std::string& message) { return message.find(text) != std::string::npos; });
        };
        // Both lines have to be found before their places are compared. A missing second line
        // would give the end of the list, and the comparison would then hold for the wrong reason.
        ASSERT_NE(at("Request PinImage"), messages.end());
        ASSERT_NE(at("[connected] : local_addr = 127.0.0.1"), messages.end());
        EXPECT_LT(at("Request PinImage"), at("[connected] : local_addr = 127.0.0.1"));
    }
}

// Logout while the login's connection is being opened reports 1 alone; the connect goes on and,
// once it stands, the login request goes out.
TEST_F(SessionTest, LogoutAtTwoLeavesTheConnectUnderWay) {
    HeldRelay relay(m_server->port());
    startSession("[Global]\nserverIP=" + relay.address() + "\n");
    login();
    ASSERT_TRUE(wirro::testing::eventually([&] { return relay.accepted(); }));
    // Nobody is logged in yet, so no logout request is sent and the report of 1 comes at once. It
    // doesn't take back the login that waits for the connection.
    session()->logout(false);
    EXPECT_EQ(m_reports->all(), (Reports{report(PROXY_CONNECTING, "连接中"), report(PROXY_DISCONNECTED, "连接已断开")}));
    relay.release();
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2")));
    EXPECT_EQ(m_reports->since(2), (Reports{report(3, "已建立连接"), report(4, "登录中"), report(12, "u 登录成功,L2")}));
    EXPECT_TRUE(loginRequests(1).empty());
}

// A second logout while the first waits for its confirmation sends again, and its guard replaces
// the first one's: one report of 1 ends both.
TEST_F(SessionTest, ASecondLogoutAtThirteenSendsAgainUnderOneGuard) {
    startSession();
    loginOk();
    // One script covers one request, so each of the two logouts needs its own. With a single one
    // the second logout would be confirmed and close the connection.
    m_server->scriptNoReply("login");
    m_server->scriptNoReply("login");
    const std::size_t from = m_reports->size();
    session()->logout(false);
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_DISCONNECTED, "连接已断开"), from));
    ASSERT_TRUE(wirro::testing::eventually([&] { return loginRequests(1).size() == 2; }));
    // Waits longer than a guard runs. If the first guard were still active beside the second,
    // another report of 1 would turn up here.
    std::this_thread::sleep_for(CProxyClient::timing().logoutGuard + 100ms);
    EXPECT_EQ(m_reports->since(from),
              (Reports{report(13, "u登出中"), report(13, "u登出中"), report(PROXY_DISCONNECTED, "连接已断开")}));
    EXPECT_TRUE(sdk().getServiceClient()->isConnected());
}

// A confirmation that comes after the guard still logs out: 13 and 1 once more, and the
// connection closes.
TEST_F(SessionTest, AConfirmationAfterTheGuardStillLogsOut) {
    startSession();
    loginOk();
    // Three times the guard, 1200 ms against 400 ms, so that the guard has ended the logout well
    // before the confirmation arrives.
    m_server->scriptDelay("login", CProxyClient::timing().logoutGuard * 3);
    const std::size_t from = m_reports->size();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGGING_OUT, "u 登出成功"), from));
    // The closing report has the same text as the one from the guard. Waiting for its text could
    // stop at the earlier one, so the number of reports is awaited instead.
    ASSERT_TRUE(wirro::testing::eventually([&] { return m_reports->size() >= from + 4; }));
    EXPECT_EQ(m_reports->since(from), (Reports{report(13, "u登出中"), report(PROXY_DISCONNECTED, "连接已断开"),
                                               report(13, "u 登出成功"), report(PROXY_DISCONNECTED, "连接已断开")}));
    EXPECT_FALSE(sdk().getServiceClient()->isConnected());
    EXPECT_FALSE(HandlerAccess::onceLogined(*session()));
}

TEST_F(SessionTest, TheDisconnectWatchCounts) {
    startSession();
    ASSERT_TRUE(wirro::testing::eventually([&] { return HandlerAccess::lostSeconds(*session()) >= 9; }));
    // The watch counts in steps of five, so the values seen here are 4, 9, 14 and so on. A tick
    // takes 40 ms in these tests, not the time it stands for.
    EXPECT_EQ(HandlerAccess::lostSeconds(*session()) % 5, 4);
    // The count alone doesn't decide: at status 1 the session isn't held to be lost, however long
    // it lasts.
    EXPECT_FALSE(session()->isLostTooLong()) << "disconnected";
    session()->setProxyLoginStatus(PROXY_LOGIN_SUCCESS, "test");
    // A successful login sets the count back to 0. Waiting for that gives the next part a known
    // start: it then takes four ticks to reach 20.
    ASSERT_TRUE(wirro::testing::eventually([&] { return HandlerAccess::lostSeconds(*session()) == 0; }));
    HandlerAccess::setMaxDisconnectTime(*session(), 20);
    session()->setProxyLoginStatus(PROXY_LOGIN_ERROR, "test");
    EXPECT_TRUE(wirro::testing::eventually([&] { return session()->isLostTooLong(); }));
    EXPECT_GE(HandlerAccess::lostSeconds(*session()), 20);

    const auto waited = [&](int seconds) {
        const auto start = std::chrono::steady_clock::now();
        session()->waitForLogout(seconds);
        return std::chrono::steady_clock::now() - start;
    };
    session()->setProxyLoginStatus(PROXY_LOGGING_OUT, "test");
    // Even with a limit of 0 seconds a session that is logging out is given one pause before the
    // call returns.
    EXPECT_GE(waited(0), 50ms) << "one pause";
    session()->setProxyLoginStatus(PROXY_DISCONNECTED, "test");
    // No pause: the quickest of three calls, since a loaded machine may hold up any one of them.
    EXPECT_LT(std::min({waited(1), waited(1), waited(1)}), 50ms);
}

TEST_F(SessionTest, AnImmediateDisconnectAndTheInitReport) {
    startSession();
    loginOk();
    std::string none;
    std::string reason = "维护";
    session()->immediateDisconnect(none);
    session()->immediateDisconnect(reason);
    // Skips the four reports of the login. An empty reason gives the standard text, another is
    // reported as it is. The second call reports again although the session is already at 1.
    EXPECT_EQ(m_reports->since(4), (Reports{report(1, "连接已断开"), report(1, "维护")}));
    EXPECT_TRUE(wirro::testing::eventually([&] { return !sdk().getServiceClient()->isConnected(); }));

    struct Case {
        EProxyConnectionStatus status;
        bool stopped;
        bool reported;
    };
    // The report of 6 comes only at status 4 and only while the session runs. The stopped case has
    // to be the last, because the session isn't started again after it.
    for (const Case& c : {Case{PROXY_LOGGING_IN, false, true}, Case{PROXY_DISCONNECTED, false, false},
                          Case{PROXY_LOGIN_SUCCESS, false, false}, Case{PROXY_LOGGING_IN, true, false}}) {
        SCOPED_TRACE(c.status);
        session()->setProxyLoginStatus(c.status, "test");
        if (c.stopped) {
            session()->stop();
        }
        // Taken after the status was set, so that its own report isn't mistaken for that of the
        // slot.
        const std::size_t from = m_reports->size();
        session()->slot_authInitComplete();
        EXPECT_EQ(m_reports->since(from), c.reported ? Reports{report(6, "登录成功")} : Reports());
    }
    EXPECT_TRUE(isProxyLoginFail(PROXY_DISCONNECTED));
    EXPECT_TRUE(isProxyLoginFail(PROXY_LOGIN_ERROR));
    // Status 15 doesn't count as a failed login here, despite its name, while 1 and 14 do.
    // Likewise, 6 is no success although its report reads like one.
    EXPECT_FALSE(isProxyLoginFail(PROXY_LOGIN_FAILED));
    EXPECT_TRUE(isProxyLoginSuccess(PROXY_LOGIN_SUCCESS));
    EXPECT_FALSE(isProxyLoginSuccess(PROXY_AUTH_INIT_COMPLETE));
}

// Runs a signed login, a logout and a refused login, then gathers every secret that was in use and
// searches all captured log lines for each of them.
TEST_F(SessionTest, NoLogLineHoldsASecret) {
    // One capture takes the SDK's own log, the other is opened without a name. Both have to exist
    // before the session starts, or its first lines would be missed.
    const wirro::testing::LogCapture sdkLines("RQStdFile");
    const wirro::testing::LogCapture allLines;
    const std::string signatureText = "signature-text-4711";
    loadSignature(signatureText);
    m_server->setRequireSignature(true);
    startSession();
    loginOk();
    session()->logout(false);
    ASSERT_TRUE(m_reports->waitFor(report(1, "连接已断开"), 4));
    login("u", "wrong-password");
    ASSERT_TRUE(m_reports->waitFor(report(16, "密码错误")));
    // The first login fills positions 0 to 3, its logout 4 to 6 and the refused login 7 to 10.
    // Starting at 12 passes over the disconnect at 6 and finds the one at 13.
    ASSERT_TRUE(m_reports->waitFor(report(1, "连接已断开"), 12));
    // Shows that the capture does record the session's lines. Without this check an empty log
    // would pass the whole test.
    EXPECT_FALSE(sdkLines.holding("[proxy_login_status] status = 4, message = 登录中").empty());

    std::vector<std::string> secrets = {"secret", sha1Hex("secret"), "wrong-password", sha1Hex("wrong-password"),
                                        signatureText};
    const bson::BSONObj request = loginRequests(0).at(0);
    int length = 0;
    const char* const signature = request["cryptSign"].binData(length);
    // The signature is searched for in two forms, as raw bytes and as the text a printed BSON
    // document would show.
    secrets.emplace_back(signature, static_cast<std::size_t>(length));
    secrets.push_back(bson::BSONObjBuilder().appendBinData("s", length, mongo::BinDataGeneral, signature).obj().toString());
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        if (call.function == "setAuthorizedToken") {
            // The token is made by the server and can't be known in advance, so it is taken from
            // the call that passed it to the market client.
            secrets.push_back(call.arguments.at(0));
        }
    }
    // Every line of the key's body.
    std::istringstream key(signingKeys().privatePem);
    // A log line can hold only a part of the key, so each line counts as a secret of its own. The
    // lines with dashes are left out because they are the same for any key.
    for (std::string line; std::getline(key, line);) {
        if (line.find("-----") == std::string::npos) {
            secrets.push_back(line);
        }
    }
    // Makes sure that the key's lines were really collected and that the loop below has something
    // to search for.
    ASSERT_GT(secrets.size(), 10u);
    for (const std::string& secret : secrets) {
        // Compared with an empty list instead of testing for emptiness, so that a failure prints
        // the lines that hold the secret.
        EXPECT_EQ(sdkLines.holding(secret), std::vector<std::string>()) << secret;
        EXPECT_EQ(allLines.holding(secret), std::vector<std::string>()) << secret;
    }
}

}  // namespace
