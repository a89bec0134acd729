/*
 * Tests the simulated login server inside the test process: its picture codes, logins, signatures,
 * trade requests, scripted answers, request log and start-up checks. A test calls start, which
 * writes a users file, creates the server and connects a client; requests then go through that
 * client, while the server object is used directly to read its state or to change its behaviour.
 * Refusals take two forms: a login that is turned down is an ordinary reply with a result code,
 * whereas a request the server cannot handle is thrown by the client as a BSON document.
 */
#include "LoginRequests.h"

#include <wirro/sim/DornSimServer.h>
#include <wirro/testing/GreyImage.h>
#include <wirro/testing/KeyMaterial.h>
#include <wirro/testing/LogCapture.h>

#include <tallbook/records/Records.h>
#include <tallbook/regist.h>

#include <recorda/recorda.h>

#include <kestu/Charset.h>
#include <kestu/RQError.h>

#include <boost/pointer_cast.hpp>

#include <future>

namespace {

using namespace wirro;
using namespace wirro::testing;
using kestu::testing::TempFolder;
using wirro::sim::DornSimOptions;
using wirro::sim::DornSimServer;
using wirro::sim::PinPicture;

// The conversion works in place, so it is done on a copy. Expected texts are written in UTF-8 here
// and compared with the GBK that the server sends.
std::string gbk(const std::string& utf8) {
    std::string text = utf8;
    kestu::safeUtf82Gbk(text);
    return text;
}

// Returns the names in document order, so comparing the list checks the order of the fields and
// the absence of extra ones as well as their presence.
std::vector<std::string> fieldNames(const bson::BSONObj& document) {
    std::vector<std::string> names;
    for (bson::BSONObjIterator fields(document); fields.more();) {
        names.emplace_back(fields.next().fieldName());
    }
    return names;
}

TEST(PinPictures, EveryDigitIsDrawnReadablyAndSmall) {
    PinPicture picture(1);
    // The first ten codes put each digit in each of the four cells; the last three mix digits, so
    // that neighbours differ.
    for (const char* code : {"0000", "1111", "2222", "3333", "4444", "5555", "6666", "7777", "8888", "9999", "0819",
                             "7253", "4606"}) {
        SCOPED_TRACE(code);
        const std::string png = picture.draw(code);
        EXPECT_LE(png.size(), PinPicture::maxBytes);
        // The digits are read back from the finished PNG, which tests that the drawing is legible
        // and not just that it was made.
        EXPECT_EQ(digitsOf(png), code);
    }
}

// The server is not started in SetUp, because tests need to choose options, timing or log capture
// first. The folder is declared before the server and so outlives it, along with the files the
// server was given.
class DornSim : public ClientTest {
protected:
    // Replaces any usersFile in the options with a freshly written one, to which extraUsers adds
    // further sections. Call it once, before login, proxy or picture, since these use the client
    // it creates.
    void start(DornSimOptions options = {}, const std::string& extraUsers = std::string()) {
        options.usersFile = writeUsersFile(m_folder, extraUsers);
        m_server = std::make_unique<DornSimServer>(options);
        m_client = clientOf(m_server->address());
        // A fatal failure here leaves start but not the test that called it.
        ASSERT_TRUE(connect(*m_client, m_connected));
    }

    // Returns the reply whatever its result code is; an error answer or a time-out is thrown as a
    // BSON document instead.
    bson::BSONObj login(const LoginFields& fields) { return m_client->request("proxy", loginRequest(fields)); }
    bson::BSONObj proxy(const std::string& function, const bson::BSONObj& param = bson::BSONObj()) {
        return m_client->request("proxy", envelope(function, param));
    }
    std::string picture() { return pictureOf(proxy("getIdentifyingCode", BSON("client_id" << 12))); }

    TempFolder m_folder;
    std::unique_ptr<DornSimServer> m_server;
    CallbackLog m_connected;
    boost::shared_ptr<RPCClient> m_client;
};

TEST_F(DornSim, AGoodLoginGetsWhatALoginNeeds) {
    start();
    const bson::BSONObj reply = login(loginOf("alice", "secret"));
    // The exact list in its exact order, so adding, dropping or moving a field in the login reply
    // has to be repeated here.
    EXPECT_EQ(fieldNames(reply), (std::vector<std::string>{"result", "reguser", "token", "useLevel2", "level2ExpireDate",
                                                           "module_auth", "maxdisconnecttime", "user_type", "pwdlength",
                                                           "effectiveDay", "sessionTag"}));
    EXPECT_EQ(reply["result"].Int(), 0);
    EXPECT_EQ(reply["reguser"].String(), gbk("alice"));
    EXPECT_FALSE(reply["token"].String().empty());
    EXPECT_EQ(reply["useLevel2"].Int(), 1);
    EXPECT_FALSE(reply["level2ExpireDate"].String().empty());
    EXPECT_EQ(reply["module_auth"].String(), "mdl_auth,mdl_auth_login_lanchuan_client");
    EXPECT_GT(reply["maxdisconnecttime"].Int(), 0);
    EXPECT_FALSE(reply["sessionTag"].String().empty());
    EXPECT_NE(login(loginOf("alice", "secret"))["token"].String(), reply["token"].String()) << "a token per login";
}

// Takes the checks one at a time: password, user, then picture code, the last only where the login
// asks for it to be checked.
TEST_F(DornSim, TheUserTableAndThePictureCodeDecideALogin) {
    start();
    struct Case {
        const char* name;
        LoginFields fields;
        int result;
    };
    // Before any picture no code is in force.
    EXPECT_EQ(login(loginOf("alice", "secret", true, "0000"))["result"].Int(), 0);
    const std::string png = picture();
    const std::string code = m_server->currentPinCode();
    ASSERT_EQ(code.size(), 4u);
    // Any fixed code could by chance be the right one, so 4321 stands in when the picture shows
    // 1234.
    const std::string wrong = code == "1234" ? "4321" : "1234";
    // All cases use the code of the same picture. The wrong code is still refused after three
    // earlier logins, so an attempt does not use the code up.
    const Case cases[] = {
        {"the right password and code", loginOf("alice", "secret", true, code), 0},
        {"a wrong password", loginOf("alice", "wrong", true, code), 8},
        {"a user not in the table", loginOf("carol", "secret", true, code), 1},
        {"a wrong code when checked", loginOf("alice", "secret", true, wrong), 110},
        {"a wrong code when not checked", loginOf("alice", "secret", false, wrong), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bson::BSONObj reply = login(c.fields);
        EXPECT_EQ(reply["result"].Int(), c.result);
        if (c.result != 0) {
            // A refused login carries the result code and nothing else, neither a reason nor a
            // token.
            EXPECT_EQ(fieldNames(reply), std::vector<std::string>{"result"}) << "no reason";
        }
    }
    // The same "login" function serves for logging out: cmd = 1 needs a user but no password.
    EXPECT_EQ(m_client->request("proxy", envelope("login", BSON("user" << "alice" << "cmd" << 1)))["result"].Int(), 0)
        << "a logout";
}

TEST_F(DornSim, APictureShowsTheCodeItRemembers) {
    start();
    for (int round = 0; round < 2; ++round) {
        const std::string png = picture();
        EXPECT_LE(png.size(), PinPicture::maxBytes);
        const std::optional<GreyImage> image = GreyImage::fromPng(png);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, PinPicture::width);
        EXPECT_EQ(image->height, PinPicture::height);
        for (int cell = 0; cell < 4; ++cell) {
            // Checks the strip of each digit by itself, so that one blank cell cannot hide behind
            // three dark ones.
            EXPECT_GT(image->darkIn(cell * PinPicture::cellWidth, 0, (cell + 1) * PinPicture::cellWidth, image->height), 20)
                << "cell " << cell;
        }
        EXPECT_EQ(digitsOf(png), m_server->currentPinCode());
    }
}

// With a public key configured, a signature that is present must be right, and a wrong one gives
// 13. A missing signature passes until setRequireSignature makes it an error with the same code.
TEST_F(DornSim, SignaturesAreVerifiedWithThePublicKey) {
    const KeyPair keys = makeRsaKeyPair();
    const KeyPair other = makeRsaKeyPair();
    DornSimOptions options;
    options.publicKeyFile = m_folder.write("public.pem", keys.publicPem);
    start(options);
    LoginFields signedLogin = loginOf("alice", "secret");
    signedLogin.privateKeyPem = keys.privatePem;
    LoginFields wronglySigned = signedLogin;
    // A proper signature by the wrong key, so the refusal comes from the verification and not from
    // a malformed value.
    wronglySigned.privateKeyPem = other.privatePem;
    EXPECT_EQ(login(signedLogin)["result"].Int(), 0);
    EXPECT_EQ(login(wronglySigned)["result"].Int(), 13);
    EXPECT_EQ(login(loginOf("alice", "secret"))["result"].Int(), 0) << "unsigned is accepted unless refused";
    m_server->setRequireSignature(true);
    EXPECT_EQ(login(loginOf("alice", "secret"))["result"].Int(), 13);
    EXPECT_EQ(login(signedLogin)["result"].Int(), 0);
}

// Without a key the demand could not be met by any login, so the call throws and must leave the
// server as it was. The logins afterwards check that: signed or not, both succeed.
TEST_F(DornSim, SignaturesCannotBeRequiredWithoutAKeyToVerifyThem) {
    start();
    EXPECT_THROW(m_server->setRequireSignature(true), std::logic_error);
    LoginFields anySignature = loginOf("alice", "secret");
    anySignature.privateKeyPem = makeRsaKeyPair().privatePem;
    EXPECT_EQ(login(anySignature)["result"].Int(), 0) << "signatures stay unchecked and not required";
    EXPECT_EQ(login(loginOf("alice", "secret"))["result"].Int(), 0);
}

TEST_F(DornSim, SideRequestsOfTheProxyService) {
    start();
    EXPECT_EQ(proxy("loginoffline", BSON("user" << "alice" << "pass" << "x" << "cmd" << 3))["result"].Int(), 0);
    EXPECT_EQ(proxy("kickUser", BSON("user" << "alice"))["result"].Int(), 0);
    EXPECT_EQ(proxy("stationMessage")["messages"].type(), mongo::Array);
    // Two ways to get an error: a known function whose request names a user missing from the table
    // and leaves out the other fields, and a function that does not exist.
    for (const char* function : {"loginoffline", "nothing"}) {
        SCOPED_TRACE(function);
        try {
            proxy(function, BSON("user" << "carol"));
            ADD_FAILURE() << "no error";
        } catch (const bson::BSONObj& error) {
            EXPECT_NE(errorCode(error), 0);
            EXPECT_FALSE(errorText(error).empty());
        }
    }
}

// Covers the requests that use the trade form. Their failures come back in an error document
// inside a normal reply, with code 0 for success; only a request of the wrong form is thrown.
TEST_F(DornSim, TradeRequestsAnswerTheRecordsAndChangeThePassword) {
    start();
    // The parser below builds objects by their registered type, so both registrations must come
    // before the first parse.
    rqservice::regist_Structs();
    rqservice::regist_ClientTraderCommon();
    const bson::BSONObj user = m_client->request("getUserInfo", tradeRequest("getUserInfo"));
    EXPECT_EQ(user["error"]["code"].Int(), 0);
    // The cast gives null if the response was parsed into another type, which the assertion
    // catches before the pointer is used.
    const auto info = boost::dynamic_pointer_cast<rqservice::CGetUserInfoResp>(
        rqservice::TypeManager::instance()->parse(user["response"].Obj()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_mapPermission, (std::map<std::string, int>{{"m_nLoginLCClient", 1}}));

    const bson::BSONObj global =
        m_client->request("queryGlobalFeaturePermissionInfo", tradeRequest("queryGlobalFeaturePermissionInfo"));
    rqservice::CGlobalFeaturePermissionInfo permissions;
    permissions.bsonValueFromObj(global["pInfo"].Obj());
    EXPECT_EQ(permissions.m_nLoginLCClient, 1);

    // The old password is hashed here, but the new one is passed through as given, so that a test
    // can send something that is no hash at all.
    const auto change = [&](const std::string& oldPassword, const std::string& newHash) {
        return m_client->request("updateDornUserPassword",
                                 tradeRequest("updateDornUserPassword", BSON("user" << "alice" << "oldPass"
                                                                                     << sha1Hex(oldPassword) << "newPass"
                                                                                     << newHash)));
    };
    const bson::BSONObj refused = change("wrong", sha1Hex("fresh"));
    EXPECT_EQ(refused["error"]["code"].Int(), 1);
    EXPECT_EQ(errorText(refused["error"].Obj()), "原密码错误");
    EXPECT_EQ(change("secret", "not a hash")["error"]["code"].Int(), 2);
    // Neither the wrong old password nor the malformed new hash may have touched the stored value.
    EXPECT_EQ(m_server->passwordHash("alice"), sha1Hex("secret"));
    // Comparing the whole text shows that a successful change answers with the error code 0 and no
    // other field.
    EXPECT_EQ(change("secret", sha1Hex("fresh")).toString(), BSON("error" << BSON("code" << 0)).toString());
    EXPECT_EQ(m_server->passwordHash("alice"), sha1Hex("fresh"));
    // The login uses the same stored hash as the password change, so the new password works at
    // once and the old one gives 8.
    EXPECT_EQ(login(loginOf("alice", "fresh"))["result"].Int(), 0);
    EXPECT_EQ(login(loginOf("alice", "secret"))["result"].Int(), 8);

    EXPECT_THROW(m_client->request("getUserInfo", BSON("params" << BSON("function" << "getUserInfo"))), bson::BSONObj)
        << "a request without the trade form";
    EXPECT_THROW(m_client->request("getUserInfo", tradeRequest("queryGlobalFeaturePermissionInfo")), bson::BSONObj)
        << "a request named apart from its function";
}

// Scripts are kept per function and each is used for one request, after which the normal answer
// returns. They can replace a reply, send an error, withhold the answer or delay it.
TEST_F(DornSim, ScriptsReplaceTheNextAnswers) {
    RPCTiming timing = RPCEngine::instance()->timing();
    // The withheld kickUser answer has to run into this time-out, so it is kept short, yet well
    // above the scripted delays of 150 ms and 100 ms, which must not trigger it.
    timing.requestTimeout = 1s;
    RPCEngine::instance()->setTiming(timing);
    start();
    m_server->scriptReply("login", BSON("result" << 3));
    m_server->scriptError("getUserInfo", BSON("code" << 5 << "error" << gbk("忙")));
    m_server->scriptNoReply("kickUser");
    // Two scripts for one function are used in the order they were added: the first request gets
    // the normal answer after 150 ms, the second gets the scripted one after 100 ms.
    m_server->scriptDelay("stationMessage", 150ms);
    m_server->scriptReply("stationMessage", BSON("messages" << 1), 100ms);

    EXPECT_EQ(login(loginOf("alice", "secret")).toString(), BSON("result" << 3).toString());
    EXPECT_EQ(login(loginOf("alice", "secret"))["result"].Int(), 0) << "a script is used once";
    try {
        m_client->request("getUserInfo", tradeRequest("getUserInfo"));
        ADD_FAILURE() << "no error";
    } catch (const bson::BSONObj& error) {
        EXPECT_EQ(errorCode(error), 5);
        EXPECT_EQ(errorText(error), "忙");
    }
    try {
        proxy("kickUser");
        ADD_FAILURE() << "a reply";
    } catch (const bson::BSONObj& error) {
        EXPECT_EQ(errorCode(error), kestu::RQError::RequestTimedOut);
    }
    // Only lower bounds are checked, since a loaded machine can make an answer later but never
    // earlier than its delay.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(proxy("stationMessage")["messages"].type(), mongo::Array);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(proxy("stationMessage")["messages"].Int(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

// A [reply.bob] section changes single fields of one user's login reply. An empty value removes
// the field, digits become a number, other text is sent as GBK and unknown names are added;
// alice's reply stays as it was.
TEST_F(DornSim, TheUsersFileOverridesAUsersReply) {
    start({}, "[reply.bob]\nuseLevel2 = 0\ntoken =\nreguser = 鲍勃\nlevel2ExpireDate = 20250101\nextra = x\n");
    const bson::BSONObj reply = login(loginOf("bob", "hunter2"));
    EXPECT_EQ(reply["result"].Int(), 0);
    EXPECT_EQ(reply["useLevel2"].Int(), 0);
    // eoo is what BSON returns for a missing field, so this tells a removed token from an empty
    // one.
    EXPECT_TRUE(reply["token"].eoo());
    EXPECT_EQ(reply["reguser"].String(), gbk("鲍勃"));
    EXPECT_EQ(reply["level2ExpireDate"].Int(), 20250101) << "a number is an int32";
    EXPECT_EQ(reply["extra"].String(), "x");
    EXPECT_EQ(login(loginOf("alice", "secret"))["useLevel2"].Int(), 1);
}

TEST_F(DornSim, TheRequestLogKeepsTheRawBodiesAndNoLogLineHoldsOne) {
    // Created before the server so that the lines logged while it starts are searched too.
    const LogCapture capture;
    start();
    m_server->clearRequestLog();
    const LoginFields fields = loginOf("alice", "secret", true, "9876");
    // Built from the same fields as the request that login sends, so the byte comparison below
    // depends on loginRequest giving identical bytes both times.
    const bson::BSONObj request = loginRequest(fields);
    login(fields);
    m_client->request("updateDornUserPassword",
                      tradeRequest("updateDornUserPassword",
                                   BSON("user" << "alice" << "oldPass" << sha1Hex("secret") << "newPass" << sha1Hex("next"))));
    const std::vector<sim::LoggedRequest> log = m_server->requestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "proxy");
    EXPECT_EQ(log[0].function, "login");
    // The logged body is compared byte for byte, including the zero bytes inside BSON, hence the
    // string with an explicit length.
    EXPECT_EQ(log[0].body, std::string(request.objdata(), static_cast<std::size_t>(request.objsize())));
    EXPECT_EQ(log[1].name, "updateDornUserPassword");
    EXPECT_EQ(log[1].function, "updateDornUserPassword");

    // Without any captured line, the searches below would pass without testing anything.
    EXPECT_FALSE(capture.lines().empty());
    // Looks for the password in plain text and as a hash, the new hash, the user name and the
    // picture code, each of which was in one of the two requests.
    for (const std::string& secret : {sha1Hex("secret"), sha1Hex("next"), std::string("secret"), std::string("alice"),
                                      std::string("9876"), std::string("1.0")}) {
        // holding returns the lines that contain the text, so a failure prints the offending lines
        // along with it.
        EXPECT_EQ(capture.holding(secret), std::vector<std::string>()) << secret;
    }
}

TEST_F(DornSim, PushesReachEveryConnection) {
    start();
    std::promise<std::string> pushed;
    // Set before the push, since a push that arrives with no function set would leave the promise
    // unfulfilled. The promise takes one value, so the test sends exactly one push.
    m_client->setNotificationFunc([&](const std::string& name, const bson::BSONObj& body) {
        pushed.set_value(name + ":" + body["reason"].String());
    });
    m_server->push("kickOut", BSON("reason" << "r"));
    std::future<std::string> received = pushed.get_future();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), "kickOut:r");
}

// Each case has a single thing wrong and is otherwise usable, so the exception can be traced to
// it. The constructor itself must throw, which means that no half-configured server is ever left
// running.
TEST_F(DornSim, OptionsItCannotUseAreRefused) {
    const std::string users = writeUsersFile(m_folder);
    struct Case {
        const char* name;
        DornSimOptions options;
    };
    std::vector<Case> cases;
    cases.push_back({"no users file", {}});
    cases.back().options.usersFile = (m_folder.path() / "none.ini").string();
    cases.push_back({"a pin code of letters", {}});
    cases.back().options.usersFile = users;
    cases.back().options.pinCode = "12a4";
    cases.push_back({"a file's pin code of five digits", {}});
    // The code comes from the users file here and from the options in the case above; both sources
    // are held to four digits.
    cases.back().options.usersFile = m_folder.write("five.ini", "[users]\n[server]\npin_code = 12345\n");
    cases.push_back({"a public key that is no key", {}});
    cases.back().options.usersFile = users;
    cases.back().options.publicKeyFile = m_folder.write("bad.pem", "not a key");
    cases.push_back({"signatures required without a key to verify them", {}});
    cases.back().options.usersFile = m_folder.write("signed.ini", "[users]\n[server]\nrequire_signature = 1\n");
    // The first two addresses are not loopback, the first standing for all interfaces, and the
    // third has no port.
    for (const char* listen : {"0.0.0.0:0", "192.0.2.1:0", "127.0.0.1"}) {
        cases.push_back({listen, {}});
        cases.back().options.usersFile = users;
        cases.back().options.listen = listen;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is part of the check: a bad configuration is a runtime_error, unlike the
        // logic_error that setRequireSignature throws for a wrong call on a running server.
        EXPECT_THROW(DornSimServer server(c.options), std::runtime_error);
    }
}

}  // namespace
