// The backend against the real login SDK and a simulated login server on 127.0.0.1, from a
// temporary program folder whose Resources/config/usercfg.ini names the server.

#include "HandlerRecord.h"

#include "loginbridge/backend/DornLoginBackendFactory.h"
#include "loginbridge/manager/DornLoginManager.h"

#include "tesselcore/testsupport/LogCapture.h"

#include <wirro/RPCEngine.h>
#include <wirro/sim/DornSimServer.h>
#include <wirro/testing/GreyImage.h>
#include <wirro/testing/LogCapture.h>

#include <kestu/Charset.h>

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

using namespace norvane::tessel;
using namespace norvane::tessel::dornlogin;
using namespace norvane::tessel::dornlogin::testing;
using kestu::testing::sha1Hex;
using kestu::testing::TempFolder;

// Converts a copy in place. The literals here are UTF-8, while the handlers receive GBK, so an
// expected status text has to pass through this before it is compared.
std::string Gbk(const std::string& utf8)
{
    std::string text = utf8;
    kestu::safeUtf82Gbk(text);
    return text;
}

// Packs the bytes as binary data under "content", the shape in which a scripted reply to
// "getIdentifyingCode" carries its picture; zero bytes survive because the length is passed along.
bson::BSONObj BinaryContent(const std::string& bytes)
{
    bson::BSONObjBuilder reply;
    reply.appendBinData("content", static_cast<int>(bytes.size()), mongo::BinDataGeneral, bytes.data());
    return reply.obj();
}

// A level-2 expiry text of 70 characters, longer than the caller's buffer.
const std::string kLongExpiry = "2099-12-31 23:59:59 level-2 right; this text runs past sixty-three byt";

class SdkRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cut test needs a text longer than 63 characters; this fails early if someone edits
        // the constant.
        ASSERT_EQ(kLongExpiry.size(), 70u);
        wirro::RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = 3s;
        // The engine is one instance for the whole process, so these short timeouts would leak
        // into later tests if TearDown did not put the defaults back.
        wirro::RPCEngine::instance()->setTiming(timing);
        wirro::sim::DornSimOptions options;
        // The server's user list holds SHA-1 hex digests instead of plain passwords. Only u1 gets
        // a scripted expiry date in its login reply.
        options.usersFile = folder_.write("server/users.ini", "[users]\nu1 = " + sha1Hex("p1") + "\nu2 = " +
                                                                  sha1Hex(kSecret) + "\n[reply.u1]\nlevel2ExpireDate = " +
                                                                  kLongExpiry + "\n");
        options.pinCode = "1234";
        server_ = std::make_unique<wirro::sim::DornSimServer>(options);
        folder_.write("program/Resources/config/usercfg.ini", "[Global]\nserverIP=" + server_->address() + "\n");
        previous_ = std::filesystem::current_path();
        // Init is given "/Resources/config" and finds it below the current directory, so the test
        // must stand in the program folder before Init runs. The old directory is saved first for
        // TearDown.
        std::filesystem::current_path(folder_.path() / "program");
        backend_ = DornLoginBackendFactory().CreateLoginBackend(L"backend.login.dorn", L"");
        record_.RegisterAll(*backend_, "a");
    }

    void TearDown() override
    {
        // Tests that release the backend themselves leave this pointer null. Others have already
        // called Close, so Close has to bear a second call.
        if (backend_) {
            backend_->Close();
        }
        std::filesystem::current_path(previous_);
        wirro::RPCEngine::instance()->setTiming(wirro::RPCTiming());
    }

    // Init as the login form calls it.
    int Init() { return backend_->Init("/Resources/config", "9.0.0.03312"); }

    // A login that reaches status 12.
    void LoginOk(const char* user = "u1", const char* password = "p1")
    {
        backend_->Login(user, password, "1234");
        // The wait scans the whole record, so a status 12 from an earlier login satisfies it too;
        // call Clear before a second login. A failed assertion leaves only this helper, and the
        // calling test runs on.
        ASSERT_TRUE(record_.WaitFor([](const HandlerCall& call) { return call.handler == "a:status" && call.number == 12; }))
            << ::testing::PrintToString(record_.Calls());
    }

    // The "param" documents of the first-login requests the server received (a logout goes out as a
    // "login" request of another "cmd").
    std::vector<bson::BSONObj> LoginRequests() const
    {
        std::vector<bson::BSONObj> requests;
        for (const wirro::sim::LoggedRequest& entry : server_->requestLog()) {
            if (entry.function != "login") {
                continue;
            }
            // The outer BSONObj merely views the bytes of entry.body, so getOwned copies the part
            // that has to outlive the loop.
            const bson::BSONObj param = bson::BSONObj(entry.body.data())["param"].Obj().getOwned();
            if (param["cmd"].numberInt() == 0) {
                requests.push_back(param);
            }
        }
        return requests;
    }

    // The status numbers that handler "a" received, in order of arrival.
    std::vector<int> Statuses() const
    {
        std::vector<int> statuses;
        for (const HandlerCall& call : record_.CallsOf("a:status")) {
            statuses.push_back(call.number);
        }
        return statuses;
    }

    // An unusual text, so that finding it in a log line cannot be a coincidence. SetUp makes it
    // the password of u2.
    static constexpr const char* kSecret = "Qz7-pass-Qz7";

    TempFolder folder_;
    std::unique_ptr<wirro::sim::DornSimServer> server_;
    std::filesystem::path previous_;
    std::shared_ptr<dataservice::LoginBackend> backend_;
    // Members are destroyed in reverse order, so the record goes before the backend whose handlers
    // point into it. That is why TearDown closes the backend first.
    HandlerRecord record_;
};

TEST_F(SdkRoadTest, InitStartsTheSdkAndTheLoginSendsItsVersion)
{
    ASSERT_EQ(Init(), 1);
    EXPECT_EQ(::getL2ExpireDate(), "") << "no login yet";
    LoginOk();
    const std::vector<bson::BSONObj> requests = LoginRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["version"].str(), "9.0.0.03312");
    // The expected hash is written out, so this check does not depend on sha1Hex, which also fills
    // the server's user list.
    EXPECT_EQ(requests[0]["pass"].str(), "b78f576611ec06f96af3ca654c22172a5d746c40");
    EXPECT_EQ(requests[0]["identifyingCode"].str(), "1234");
    EXPECT_EQ(requests[0]["user"].str(), "u1");
    const std::vector<int> statuses = Statuses();
    // The whole sequence is compared, so a repeated, missing or reordered status fails as well as
    // a wrong last one.
    EXPECT_EQ(statuses, (std::vector<int>{2, 3, 4, 12}));
    EXPECT_EQ(record_.CallsOf("a:status").back().bytes, Gbk("u1 登录成功,L2"));
}

// Forty characters is also the length of a SHA-1 hex digest, and 'f' is a hex digit. A shortcut
// that took such input for an existing hash would send it as typed, and this test would catch it.
// The password is wrong for u1, so the login ends with 16 instead of 12.
TEST_F(SdkRoadTest, APasswordOf40CharactersGoesOutHashedLikeAnyOther)
{
    ASSERT_EQ(Init(), 1);
    const std::string forty(40, 'f');
    backend_->Login("u1", forty.c_str(), "1234");
    ASSERT_TRUE(record_.WaitFor([](const HandlerCall& call) { return call.number == 16; }));
    const std::vector<bson::BSONObj> requests = LoginRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["pass"].str(), sha1Hex(forty));
}

TEST_F(SdkRoadTest, AnEmptyUserReportsOnceAndSendsNothing)
{
    ASSERT_EQ(Init(), 1);
    backend_->Login("", "p1", "");
    // A report the SDK made on one of its threads would arrive within this time.
    std::this_thread::sleep_for(300ms);
    // Exact equality with the whole record also rules out a second status and any picture or
    // password call.
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"a:status", 14, Gbk("用户名为空")}}));
    EXPECT_TRUE(LoginRequests().empty());
}

TEST_F(SdkRoadTest, APasswordChangeSendsBothPasswordsHashed)
{
    ASSERT_EQ(Init(), 1);
    LoginOk();
    backend_->ChangePassword("u1", "p1", "p2-new");
    ASSERT_TRUE(record_.WaitFor([](const HandlerCall& call) { return call.handler == "a:password"; }));
    EXPECT_EQ(record_.CallsOf("a:password"), (std::vector<HandlerCall>{{"a:password", 1, ""}}));
    EXPECT_EQ(server_->passwordHash("u1"), sha1Hex("p2-new"));
    bool sent = false;
    for (const wirro::sim::LoggedRequest& entry : server_->requestLog()) {
        if (entry.name == "updateDornUserPassword") {
            sent = true;
            EXPECT_NE(entry.body.find(sha1Hex("p1")), std::string::npos);
            EXPECT_NE(entry.body.find(sha1Hex("p2-new")), std::string::npos);
            // A hex digest has no letter 'p', so this search can match only the plain text, never
            // part of a hash.
            EXPECT_EQ(entry.body.find("p2-new"), std::string::npos) << "the plain text stays here";
        }
    }
    EXPECT_TRUE(sent);
}

TEST_F(SdkRoadTest, TheExpiryDateIsCutToTheCallersBuffer)
{
    ASSERT_EQ(Init(), 1);
    LoginOk();
    char buffer[dataservice::LoginBackend::kL2ExpireDateSize];
    // The filler makes the terminator at index 63 provable: it is zero only if the call wrote it.
    std::memset(buffer, 'x', sizeof buffer);
    const test::LogCapture log;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backend_->GetL2ExpireDate(buffer), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "diagnostics go to the log, not the terminal";
    // The log gets all 70 characters, once, while the caller gets 63 and a zero byte; the last 7
    // are dropped for the caller alone.
    EXPECT_EQ(log.Find("sdk charExpireDate:" + kLongExpiry).size(), 1u);
    EXPECT_EQ(std::string(buffer, 63), kLongExpiry.substr(0, 63));
    EXPECT_EQ(buffer[63], '\0');
}

TEST_F(SdkRoadTest, PicturesReachEveryHandlerWholeOrCut)
{
    ASSERT_EQ(Init(), 1);
    record_.RegisterAll(*backend_, "b");
    backend_->RefreshPin();
    // Waiting for "b" and then reading the calls of "a" relies on "a" being served first.
    ASSERT_TRUE(record_.WaitFor([](const HandlerCall& call) { return call.handler == "b:picture"; }));
    const std::vector<HandlerCall> first = record_.CallsOf("a:picture");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(record_.CallsOf("b:picture"), (std::vector<HandlerCall>{{"b:picture", first[0].number, first[0].bytes}}));
    const std::optional<wirro::testing::GreyImage> image = wirro::testing::GreyImage::fromPng(first[0].bytes);
    ASSERT_TRUE(image) << "the whole picture";
    EXPECT_EQ(image->width, 80);

    std::string large(1500, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        // Multiplying by 7 runs through all 256 byte values before repeating, with a zero at 0,
        // 256, 512 and so on. A copy that stopped at a zero byte or started at the wrong place
        // would show.
        large[i] = static_cast<char>(i * 7);
    }
    server_->scriptReply("getIdentifyingCode", BinaryContent(large));
    backend_->RefreshPin();
    // The first picture is still in the record, so the length is what singles out the second: 1500
    // bytes are cut to 1024.
    ASSERT_TRUE(record_.WaitFor([](const HandlerCall& call) { return call.handler == "b:picture" && call.number == 1024; }));
    EXPECT_EQ(record_.CallsOf("a:picture").back(), (HandlerCall{"a:picture", 1024, large.substr(0, 1024)}));
}

TEST_F(SdkRoadTest, CloseLogsOutThenHearsNothingAndSendsNothing)
{
    ASSERT_EQ(Init(), 1);
    LoginOk();
    record_.Clear();
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    backend_->SetLoginMsgEventHandler(L"thread", [&onCaller, caller](int status, std::string text) {
        // Comparing thread ids shows that the status is delivered within the call to Close and not
        // from an SDK thread.
        if (status == 13 && text == Gbk("u1登出中") && std::this_thread::get_id() == caller) {
            onCaller = true;
        }
    });
    backend_->Close();
    const std::vector<HandlerCall> during = record_.CallsOf("a:status");
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during.front(), (HandlerCall{"a:status", 13, Gbk("u1登出中")}));
    EXPECT_TRUE(onCaller) << "reported synchronously inside Close";

    const std::size_t afterClose = record_.Calls().size();
    const std::size_t requests = LoginRequests().size();
    // Two attempts to provoke a status follow: a login, and a set-up with an empty folder, which
    // reports 14 wherever a callback is still installed.
    backend_->Login("u1", "p1", "1234");
    ::init(std::string());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(record_.Calls().size(), afterClose) << "no status after Close";
    EXPECT_EQ(LoginRequests().size(), requests) << "Login after Close sends nothing";
}

TEST_F(SdkRoadTest, InitFromARemovedDirectoryFailsButInstallsTheCallbacks)
{
    const std::filesystem::path gone = folder_.path() / "gone";
    std::filesystem::create_directories(gone);
    // The directory is entered and then removed, which leaves the process with a current directory
    // that has no path, so Init cannot build the configuration path.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    EXPECT_EQ(Init(), 0);
    ::init(std::string());
    // The single status comes from the direct init call, which shows that the callbacks are in
    // place and that the failed Init reported nothing itself.
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"a:status", 14, Gbk("配置文件路径不能为空！")}}));
}

TEST_F(SdkRoadTest, ABackendReleasedAfterItsInitHearsNothingLater)
{
    ASSERT_EQ(Init(), 1);
    const std::weak_ptr<dataservice::LoginBackend> released = backend_;
    backend_.reset();
    // Expiry proves that the callbacks held by the SDK do not own the backend; a strong reference
    // in one of them would keep it alive here.
    ASSERT_TRUE(released.expired());
    ::init(std::string());
    ::clear();
    EXPECT_TRUE(record_.Calls().empty());
}

TEST_F(SdkRoadTest, NoLogLineHoldsAPasswordOrItsHash)
{
    // The captures start before Init and last beyond the backend's release, so set-up, login,
    // password change, logout and destruction are all covered.
    const wirro::testing::LogCapture sdkLines("RQStdFile");
    const wirro::testing::LogCapture allLines;
    const test::LogCapture libraryLines;
    ASSERT_EQ(Init(), 1);
    LoginOk("u2", kSecret);
    const std::string fresh = "Qz7-new-Qz7";
    backend_->ChangePassword("u2", kSecret, fresh.c_str());
    ASSERT_TRUE(record_.WaitForCall({"a:password", 1, ""}));
    backend_->Close();
    backend_.reset();
    // With nothing captured, the searches below would pass without proving anything.
    ASSERT_FALSE(allLines.lines().empty()) << "the capture sees the SDK's lines";
    for (const std::string& secret : {std::string(kSecret), sha1Hex(kSecret), fresh, sha1Hex(fresh)}) {
        SCOPED_TRACE(secret);
        EXPECT_TRUE(sdkLines.holding(secret).empty());
        EXPECT_TRUE(allLines.holding(secret).empty());
        EXPECT_TRUE(libraryLines.Find(secret).empty());
    }
}

}  // namespace
