/*
 * Drives the SDK's facade against a simulated login server and checks what the host's callbacks
 * receive: pictures, status reports and password replies, along with the set-up and release of the
 * session objects. A typical test sets the SDK up, scripts one server reply, makes the call and
 * waits on the recorded callbacks, since server replies come asynchronously. Counts taken before a
 * call serve as the index of the entry it brings. The facade remembers which reports it has passed
 * on, so earlier steps of a test influence which later reports are seen.
 */
#include "SdkFixture.h"

#include "dornloginmodule/testing/HandlerAccess.h"

#include <wirro/testing/GreyImage.h>
#include <wirro/testing/LogCapture.h>
#include <wirro/testing/ServerProcess.h>

#include <modvane/LuaModuleCtrl.h>

#include <kestu/Charset.h>
#include <kestu/RQError.h>

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;

// Converts a copy, because safeUtf82Gbk rewrites its argument in place.
std::string gbk(const std::string& utf8) {
    std::string text = utf8;
    kestu::safeUtf82Gbk(text);
    return text;
}

// The length is given explicitly, so the bytes may contain zeros or be empty. An empty string
// makes a binary field of length 0, which the tests tell apart from a reply with no content field.
bson::BSONObj binaryContent(const std::string& bytes) {
    bson::BSONObjBuilder reply;
    reply.appendBinData("content", static_cast<int>(bytes.size()), mongo::BinDataGeneral, bytes.data());
    return reply.obj();
}

TEST_F(SdkTest, RefreshPinDeliversTheServersPicture) {
    setUpSdk();
    const std::optional<std::string> picture = refreshPin();
    ASSERT_TRUE(picture);
    const std::optional<wirro::testing::GreyImage> image = wirro::testing::GreyImage::fromPng(*picture);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 80);
    EXPECT_LE(picture->size(), 1024u);
    EXPECT_EQ(m_host.reports(), (std::vector<HostCallbacks::Call>{report(PROXY_CONNECTED, "Request PinData"),
                                                                   report(PROXY_CONNECTED, "Request PinData success")}));
    EXPECT_EQ(sdk().getProxyClient()->getProxyStatus(), PROXY_DISCONNECTED) << "the facade's reports store no status";

    // On the standing connection the picture comes at once; the repeated texts are held back.
    const std::string bytes("\x89PNG\r\n\x1a\n\0picture", 17);
    // The scripted bytes hold a zero in the middle, so getting all of them back shows that the
    // picture travels with its length and not as a C string.
    m_server->scriptReply("getIdentifyingCode", binaryContent(bytes));
    EXPECT_EQ(refreshPin(), bytes);
    EXPECT_EQ(m_host.reports().size(), 2u);
}

TEST_F(SdkTest, AConnectionForAPictureCanBeMadeAgain) {
    const wirro::testing::LogCapture lines("RQStdFile");
    setUpSdk();
    ASSERT_TRUE(refreshPin());
    const std::size_t before = m_host.pictures().size();
    sdk().getProxyClient()->doOnlyConnectForPinCode();
    ASSERT_TRUE(m_host.waitForPictures(before + 1));
    EXPECT_TRUE(m_host.pictures()[before].text.has_value());
    EXPECT_EQ(lines.holding("[proxy_login_status] status = 1, message = 连接已断开").size(), 1u);
    EXPECT_EQ(lines.holding("[proxy_login_status] status = 0, message = 连接不登录").size(), 1u);
    EXPECT_EQ(sdk().getProxyClient()->getProxyStatus(), PROXY_DISCONNECTED) << "log lines only, no report";
    // The new connection replaces the old one, so the server has to settle at one. It is polled
    // because the server may notice the closing only after the new picture has arrived.
    EXPECT_TRUE(wirro::testing::eventually([&] { return m_server->connectionCount() == 1; }));
}

TEST_F(SdkTest, ThePictureReplyDecidesTheReport) {
    setUpSdk();
    struct Case {
        const char* name;
        std::function<void()> script;
        std::optional<std::string> picture;
        HostCallbacks::Call last;
    };
    // A binary field of length 0 counts as a picture: the optional is set and holds an empty
    // string. Content of another type is treated like missing content, so both give no picture and
    // the same report.
    const Case cases[] = {
        {"binary content of length 0", [&] { m_server->scriptReply("getIdentifyingCode", binaryContent("")); },
         std::string(), report(PROXY_CONNECTED, "Request PinData success")},
        {"string content", [&] { m_server->scriptReply("getIdentifyingCode", BSON("content" << "text")); }, std::nullopt,
         report(PROXY_LOGIN_ERROR, "GetPinData has no [content]")},
        {"no content", [&] { m_server->scriptReply("getIdentifyingCode", BSON("result" << 0)); }, std::nullopt,
         report(PROXY_LOGIN_ERROR, "GetPinData has no [content]")},
        {"an error", [&] { m_server->scriptError("getIdentifyingCode", BSON("code" << 9 << "error" << gbk("忙"))); },
         std::nullopt, report(PROXY_LOGIN_ERROR, "Get PinImage fail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        EXPECT_EQ(refreshPin(), c.picture);
        ASSERT_FALSE(m_host.reports().empty());
        // Only the last report is compared, because the reports leading up to it may be held back
        // as repeats from an earlier row.
        EXPECT_EQ(m_host.reports().back(), c.last);
    }
    // The length-0 picture still points somewhere.
    EXPECT_TRUE(m_host.pictures()[0].text.has_value());
}

// A host that asks for a new picture as soon as a login is refused gets it: the logout that follows
// the refusal closes the connection under the picture request, and the picture comes over the next.
TEST_F(SdkTest, APictureAskedForOnARefusalComesAfterTheLogout) {
    setUpSdk();
    // The host calls back into the facade from inside a report. A plain lock held by the facade
    // while it runs the callback could block this call for good.
    m_host.onReport([](int status, const std::string& text) {
        if (status == PROXY_LOGIN_ERROR && text == "验证码错误") {
            sdk().refreshPin();
        }
    });
    // Result 110 is the refusal that is reported as 验证码错误, the text the callback above waits for.
    m_server->scriptReply("login", BSON("result" << 110));
    // Unanswered until the logout's disconnect ends it.
    m_server->scriptNoReply("getIdentifyingCode");
    LoginInfo info;
    info.user = "alice";
    info.password = sha1Hex("secret");
    sdk().getProxyClient()->login(info);

    // Two requests go out but one callback is awaited. Had the interrupted request told the host
    // of its failure, entry 0 would hold no text and the check below would fail.
    ASSERT_TRUE(m_host.waitForPictures(1));
    const std::optional<std::string> picture = m_host.pictures()[0].text;
    ASSERT_TRUE(picture);
    EXPECT_TRUE(wirro::testing::GreyImage::fromPng(*picture));
    const std::vector<HostCallbacks::Call> reports = m_host.reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), report(PROXY_LOGIN_ERROR, "验证码错误")), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), report(PROXY_LOGGING_OUT, "alice 登出成功")), reports.end());
    EXPECT_EQ(std::find(reports.begin(), reports.end(), report(PROXY_LOGIN_ERROR, "Get PinImage fail")), reports.end());
    EXPECT_EQ(reports.back(), report(PROXY_CONNECTED, "Request PinData success"));
    std::size_t pictureRequests = 0;
    for (const wirro::sim::LoggedRequest& entry : m_server->requestLog()) {
        pictureRequests += entry.function == "getIdentifyingCode" ? 1 : 0;
    }
    // The first is the request left unanswered, the second its repeat after the disconnect. A
    // higher count would mean that the repeat is not limited to one.
    EXPECT_EQ(pictureRequests, 2u);
}

// Only a request that found the connection closed or gone because the session logs out, or logged out
// since the picture was asked for, is asked again, once.
TEST_F(SdkTest, APictureIsAskedAgainOnlyWhenTheLogoutClosedItsConnection) {
    setUpSdk();
    // Feeds an error to the picture handler and checks how it ends for the host. One picture
    // callback comes either way: with a picture if the request was repeated, since the server then
    // answers it, and without one if the failure was passed on. The failure report is counted only
    // from the reports added since the call. Several rows expect the same text again, so this also
    // relies on that error not being held back as a repeat.
    const auto expectFailureAnswered = [&](const bson::BSONObj& error, bool askedAgain, bool sentBeforeTheLogout = false) {
        const std::size_t before = m_host.pictures().size();
        const std::size_t reported = m_host.reports().size();
        if (sentBeforeTheLogout) {
            HandlerAccess::onGetPinDataFromBeforeTheLogout(sdk(), error);
        } else {
            HandlerAccess::onGetPinData(sdk(), bson::BSONObj(), error);
        }
        // A failed ASSERT leaves only this lambda, and the test goes on with its next step.
        ASSERT_TRUE(m_host.waitForPictures(before + 1));
        EXPECT_EQ(m_host.pictures()[before].text.has_value(), askedAgain);
        const std::vector<HostCallbacks::Call> reports = m_host.reports();
        EXPECT_EQ(std::count(reports.begin() + static_cast<long>(reported), reports.end(),
                             report(PROXY_LOGIN_ERROR, "Get PinImage fail")),
                  askedAgain ? 0 : 1);
    };
    struct Case {
        const char* name;
        EProxyConnectionStatus status;
        bson::BSONObj error;
        bool askedAgain;
    };
    const bson::BSONObj closed = kestu::RQError::makeErrorBson(kestu::RQError::ConnectionClosed);
    const bson::BSONObj notConnected = kestu::RQError::makeErrorBson(kestu::RQError::NotConnected);
    // These rows pass the current count of logout disconnects, so the session's status has to
    // justify the repeat. Two things must come together: the session is logging out, and the error
    // says that the connection was closed or absent. Code 9 during a logout fails the second
    // condition, a closed connection while logged in fails the first, and both reach the host as
    // failures.
    const Case cases[] = {
        {"closed while logging out", PROXY_LOGGING_OUT, closed, true},
        {"no connection while logging out", PROXY_LOGGING_OUT, notConnected, true},
        {"the server's error while logging out", PROXY_LOGGING_OUT, BSON("code" << 9), false},
        {"no connection after the logout", PROXY_DISCONNECTED, notConnected, false},
        {"closed while logged in", PROXY_LOGIN_SUCCESS, closed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sdk().getProxyClient()->setProxyLoginStatus(c.status, "test");
        expectFailureAnswered(c.error, c.askedAgain);
    }

    // Once the logout has disconnected: a request sent before that is asked again, a later one not.
    SCOPED_TRACE("after a logout");
    ASSERT_TRUE(refreshPin());
    sdk().getProxyClient()->setProxyLoginStatus(PROXY_LOGIN_ERROR, "test");
    const std::size_t from = m_host.reports().size();
    sdk().logout();
    // The disconnect has to be over before the next steps, because they pass a count one below the
    // current one to stand for a request sent before it.
    ASSERT_TRUE(wirro::testing::eventually([&] { return sdk().getProxyClient()->getProxyStatus() == PROXY_DISCONNECTED; }));
    EXPECT_EQ(m_host.reports().at(from), report(PROXY_LOGGING_OUT, "登出中"));
    // The status is already disconnected here, so it is the older count that earns the repeat. The
    // next call shows that a second late reply is repeated too, and the last one that the same
    // error with the current count is passed on as a failure.
    expectFailureAnswered(closed, true, true);
    expectFailureAnswered(notConnected, true, true);
    expectFailureAnswered(notConnected, false);
}

TEST_F(SdkTest, APictureFetchFailsWithoutAServer) {
    // The temporary server lives until the end of the return statement, so its port is read while
    // it runs and nothing of it listens there afterwards. That gives the test an address where a
    // connect fails.
    const unsigned short closed = [] {
        wirro::sim::DornSimOptions options;
        TempFolder folder;
        options.usersFile = folder.write("users.ini", "[users]\n");
        return wirro::sim::DornSimServer(options).port();
    }();
    setUpSdk("[Global]\nserverIP=127.0.0.1:" + std::to_string(closed) + "\n");
    sdk().refreshPin();
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // callback time to show up.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_host.pictures().empty()) << "a failed connect asks for no picture";
    EXPECT_TRUE(m_host.reports().empty());
}

TEST_F(SdkTest, RepeatedReportsAreHeldBackUntilASuccess) {
    setUpSdk();
    using Sequence = std::vector<HostCallbacks::Call>;
    struct Case {
        const char* name;
        Sequence reported;
        Sequence passed;
    };
    // In the row of the failed attempt eight reports go in and five come out: 2, 3, 4 and 15 from
    // the first round, then only the 15, as the second 2, 3 and 4 are repeats. So a 15 passes each
    // time but does not clear the record, while a 12 does both. The row with two texts shows that
    // the record reaches further back than the last report, for the third report is held back
    // although another text came in between.
    const Case cases[] = {
        {"the same report twice", {report(2, "连接中"), report(2, "连接中")}, {report(2, "连接中")}},
        {"a 12 in between",
         {report(2, "连接中"), report(12, "u 登录成功,L2"), report(2, "连接中")},
         {report(2, "连接中"), report(12, "u 登录成功,L2"), report(2, "连接中")}},
        {"14 twice", {report(14, "密码错误"), report(14, "密码错误")}, {report(14, "密码错误"), report(14, "密码错误")}},
        {"two texts of one status", {report(3, "a"), report(3, "b"), report(3, "a")}, {report(3, "a"), report(3, "b")}},
        {"a failed attempt and a second one",
         {report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中"), report(15, "登录失败"), report(2, "连接中"),
          report(3, "已建立连接"), report(4, "登录中"), report(15, "登录失败")},
         {report(2, "连接中"), report(3, "已建立连接"), report(4, "登录中"), report(15, "登录失败"), report(15, "登录失败")}},
        {"12 twice", {report(12, "x"), report(12, "x")}, {report(12, "x"), report(12, "x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCallbacks host;
        host.registerWith(sdk());
        // A login success clears the facade's record, so no row is affected by the one before it.
        // This report reaches the new host as well, which is why the first entry is erased before
        // the comparison.
        sdk().slot_onLoginStatus(PROXY_LOGIN_SUCCESS, "reset");
        for (const HostCallbacks::Call& call : c.reported) {
            // Reporting through the session, and not straight to the facade's slot, also stores
            // the status. The check after the loop reads the 12 that ends the last row.
            sdk().getProxyClient()->setProxyLoginStatus(static_cast<EProxyConnectionStatus>(call.number), *call.text);
        }
        Sequence passed = host.reports();
        passed.erase(passed.begin());
        EXPECT_EQ(passed, c.passed);
    }
    EXPECT_EQ(sdk().getProxyClient()->getProxyStatus(), PROXY_LOGIN_SUCCESS) << "every report stores its status";

    // A report while no callback is registered leaves no record.
    sdk().registerLoginMsgCb(nullptr);
    sdk().slot_onLoginStatus(PROXY_CONNECTING, "unheard");
    HostCallbacks host;
    host.registerWith(sdk());
    // Status and text equal those sent while no callback was registered. Had the facade recorded
    // that one, this would be held back as a repeat and the list would be empty.
    sdk().slot_onLoginStatus(PROXY_CONNECTING, "unheard");
    EXPECT_EQ(host.reports(), std::vector<HostCallbacks::Call>{report(2, "unheard")});
}

TEST_F(SdkTest, AnEmptyFolderIsRefusedWithOneReport) {
    sdk().setConfigDir("");
    EXPECT_EQ(m_host.reports(), std::vector<HostCallbacks::Call>{report(14, "配置文件路径不能为空！")});
    // The refusal is reported from within setConfigDir, on the caller's thread, so the test has
    // nothing to wait for.
    EXPECT_EQ(m_host.reports()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(sdk().getProxyClient(), nullptr);
    EXPECT_EQ(sdk().getServiceClient(), nullptr);
    EXPECT_EQ(sdk().getUserCfg(), nullptr);
    sdk().registerLoginMsgCb(nullptr);
    // The second refusal meets a null callback, which has to be skipped, and the count below stays
    // at 1.
    sdk().setConfigDir("");
    EXPECT_EQ(m_host.reports().size(), 1u);
}

TEST_F(SdkTest, InitSetsUpAndClearReleasesTheSessionObjects) {
    // No session exists yet, so these calls have to return without one. The version set here is
    // lost, as the check after the set-up shows.
    sdk().refreshPin();
    sdk().setSDKVersion("before init");
    EXPECT_EQ(sdk().getL2ExpireDate(), "");
    setUpSdk();
    ASSERT_NE(sdk().getProxyClient(), nullptr);
    ASSERT_NE(sdk().getServiceClient(), nullptr);
    ASSERT_NE(sdk().getUserCfg(), nullptr);
    EXPECT_EQ(sdk().getProxyClient()->sdkVersion(), "") << "a version before init is not kept";
    sdk().setSDKVersion("1.2.3");
    EXPECT_EQ(sdk().getProxyClient()->sdkVersion(), "1.2.3");
    EXPECT_EQ(sdk().getServiceClient()->getClientID(), 12);
    EXPECT_EQ(sdk().getServiceClient()->getClient()->remoteAddress(), m_server->address())
        << "the service client has its address as soon as init returns";
    // The user folder is the configuration folder with "../" appended as text; the path is not
    // shortened.
    EXPECT_EQ(getUserDir(), getConfigDir() + "../");

    // A second init replaces the objects of the first.
    sdk().setConfigDir(getConfigDir());
    // Fetching a picture proves that the replacement session can connect and deliver to the
    // callbacks registered earlier.
    ASSERT_TRUE(refreshPin());
    sdk().clear();
    EXPECT_EQ(sdk().getProxyClient(), nullptr);
    EXPECT_EQ(sdk().getServiceClient(), nullptr);
    EXPECT_EQ(sdk().getUserCfg(), nullptr);
    EXPECT_EQ(sdk().getL2ExpireDate(), "");
    EXPECT_FALSE(getConfigDir().empty()) << "the folder stays";
    // Clearing twice is allowed: the second call finds nothing left to release.
    sdk().clear();
}

TEST_F(SdkTest, PasswordsAreHashedExactlyOnce) {
    struct Case {
        std::string password;
        const char* hash;
    };
    // The third input is the SHA-1 of the empty text, taken here as a password. It has no fixed
    // hash in its row, so the expected value is computed with sha1Hex, and a shortcut that left
    // texts looking like a hash alone would fail.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"da39a3ee5e6b4b0d3255bfef95601890afd80709", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        std::string password = c.password;
        sdk().cryptPWD(password);
        EXPECT_EQ(password, c.hash ? std::string(c.hash) : sha1Hex(c.password)) << "a 40-byte text is hashed too";
        // cryptPWD overwrites its argument, so a second call hashes the hash. Callers therefore
        // have to call it once for each password they enter.
        sdk().cryptPWD(password);
        EXPECT_EQ(password, sha1Hex(c.hash ? std::string(c.hash) : sha1Hex(c.password)));
    }
}

TEST_F(SdkTest, ChangeUsePwdDeliversThePasswordReply) {
    setUpSdk();
    // Not connected: answered at once, on this thread.
    sdk().changeUsePwd("alice", sha1Hex("secret"), sha1Hex("fresh"));
    ASSERT_EQ(m_host.passwords().size(), 1u);
    EXPECT_EQ(m_host.passwords()[0].number, 0);
    EXPECT_NE(m_host.passwords()[0].text->find("200000"), std::string::npos) << *m_host.passwords()[0].text;
    EXPECT_EQ(m_host.passwords()[0].thread, std::this_thread::get_id());

    // Fetching a picture opens the connection that the password requests below need.
    ASSERT_TRUE(refreshPin());
    struct Case {
        const char* name;
        std::function<void()> script;
        std::string oldPassword;
        HostCallbacks::Call reply;
    };
    // The rows depend on their order. The second one really changes the password on the server
    // from "secret" to "fresh", so the later rows give "fresh" as the old one; their replies are
    // scripted. Success is the number 1 with an empty text, and a reply without a readable "error"
    // document counts as a failure without a text.
    const Case cases[] = {
        {"a wrong old password", nullptr, "wrong", {0, std::string("原密码错误"), {}}},
        {"the right one", nullptr, "secret", {1, std::string(), {}}},
        {"a reply without \"error\"", [&] { m_server->scriptReply("updateDornUserPassword", BSON("result" << 0)); },
         "fresh", {0, std::string(), {}}},
        {"an \"error\" that is no document", [&] { m_server->scriptReply("updateDornUserPassword", BSON("error" << 0)); },
         "fresh", {0, std::string(), {}}},
        {"an error reply", [&] { m_server->scriptError("updateDornUserPassword", BSON("code" << 4)); }, "fresh",
         {0, std::string("{ code: 4 }"), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script) {
            c.script();
        }
        const std::size_t before = m_host.passwords().size();
        sdk().changeUsePwd("alice", sha1Hex(c.oldPassword), sha1Hex("fresh"));
        ASSERT_TRUE(m_host.waitForPasswords(before + 1));
        // The expected entry carries a default thread id, which no running thread has, so this
        // comparison has to leave the thread out. The next line checks it separately.
        EXPECT_EQ(m_host.passwords()[before], c.reply);
        EXPECT_NE(m_host.passwords()[before].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(m_server->passwordHash("alice"), sha1Hex("fresh"));
}

TEST_F(SdkTest, AFolderWithAChineseNameLoadsItsFiles) {
    const std::string folder = folderWith(std::string(), "配置");
    // The file has to exist before setConfigDir loads the folder. The made-up module name is found
    // later only if this very file was read.
    m_folder.write("配置/modules.lua", "function getModules() return {\"mdl_auth\", \"mdl_picture_here\"} end\n");
    sdk().setConfigDir(folder);
    EXPECT_EQ(getConfigDir(), folder) << "kept in UTF-8";
    EXPECT_EQ(sdk().getUserCfg()->m_strCurServer, m_server->address());
    EXPECT_TRUE(modvane::LuaModuleCtrl::instance()->checkModule({"mdl_picture_here"}));
    EXPECT_TRUE(refreshPin());
}

TEST_F(SdkTest, NoLogLineHoldsAPasswordOrItsHash) {
    // Both captures start before the set-up so that its lines are included. This one serves to
    // show that the expected lines were written, the other is searched for secrets.
    const wirro::testing::LogCapture sdkLines("RQStdFile");
    const wirro::testing::LogCapture allLines;
    setUpSdk();
    ASSERT_TRUE(refreshPin());
    sdk().changeUsePwd("alice", sha1Hex("secret"), sha1Hex("fresh"));
    ASSERT_TRUE(m_host.waitForPasswords(1));
    m_server->scriptError("getIdentifyingCode", BSON("code" << 1));
    refreshPin();
    // Without these two checks an empty log would pass the search below.
    EXPECT_FALSE(sdkLines.holding("Request PinImage callback").empty());
    EXPECT_FALSE(sdkLines.holding("Get PinImage fail ,error: { code: 1 }").empty());
    // The hash is searched for as well as the password, since changeUsePwd is given the hash in
    // the password's place.
    for (const std::string& secret : {std::string("secret"), std::string("fresh"), sha1Hex("secret"), sha1Hex("fresh")}) {
        EXPECT_EQ(allLines.holding(secret), std::vector<std::string>()) << secret;
    }
}

TEST_F(SdkTest, AServerRunAsItsOwnProcessSendsAPicture) {
    // Port 0 lets the system choose a free port, so the process has to be running before its port
    // can go into the configuration text. The users file lists nobody, as a picture is fetched
    // without a login.
    wirro::testing::ServerProcess server(wirro::testing::dornsimServerProgram(),
                                         {"--listen", "127.0.0.1:0", "--users", m_folder.write("process.ini", "[users]\n")});
    setUpSdk("[Global]\nserverIP=127.0.0.1:" + std::to_string(server.port()) + "\n");
    const std::optional<std::string> picture = refreshPin();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(wirro::testing::GreyImage::fromPng(*picture));
}

}  // namespace
