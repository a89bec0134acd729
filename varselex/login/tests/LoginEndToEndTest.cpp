// The installed login page end to end: varselex-probe, a process of its own, runs the page with the
// real login bridge, login SDK and market backend in a program folder whose configuration names a
// simulated login server and a simulated market feed of the test, both on loopback.
#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include "Sha1Hex.h"
#include <marlet/sim/Server.h>
#include <wirro/sim/DornSimServer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kPassword[] = "Pw-7431x";
constexpr char kPinCode[] = "4711";
constexpr char kUser[] = "u1";

// The password as the three encodings it could be written in.
std::vector<std::string> PasswordForms()
{
    std::string utf16;
    for (const char c : std::string(kPassword)) {
        utf16 += c;
        utf16 += '\0';
    }
    return {kPassword, Utility::ConvertStringWidthEncoding(Utility::ConvertString(std::string(kPassword)), L"GBK"), utf16};
}

class LoginEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(folder_.Path() / "users.ini", std::string("[users]\n") + kUser + " = " + kestu::testing::sha1Hex(kPassword) + "\n");
        wirro::sim::DornSimOptions login;
        login.usersFile = (folder_.Path() / "users.ini").string();
        login.pinCode = kPinCode;
        loginServer_ = std::make_unique<wirro::sim::DornSimServer>(login);

        tolm::sim::ServerOptions feed;
        feed.ports = {{0, {"SH_L2", "SZ_L2"}}, {0, {"SH_L2", "SZ_L2"}}};
        feed_ = tolm::sim::Server::start(feed);

        WriteFile(program_.File("/config/usercfg.ini"),
                  "[Global]\nserverIP=" + loginServer_->address() + "\nswitchDornservice=0\n");
        InstallConfig();
        previousInternet_ = std::getenv("VARSELEX_INTERNET") != nullptr ? std::getenv("VARSELEX_INTERNET") : "";
        setenv("VARSELEX_INTERNET", "1", 1);
    }

    void TearDown() override
    {
        setenv("VARSELEX_INTERNET", previousInternet_.c_str(), 1);
        feed_->stop();
    }

    // The shipped config.json with the feed's ports in place of the configured ones.
    void InstallConfig()
    {
        std::string text;
        {
            const FileEncrypter guard("");
            const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
            const std::shared_ptr<Json> servers = config->Get(L"/Servers/0/server");
            ASSERT_TRUE(servers);
            for (std::size_t i = 0; i < feed_->ports().size(); ++i) {
                const std::shared_ptr<Json> server = servers->Get(static_cast<int>(i));
                ASSERT_TRUE(server);
                server->Set(L"/port", std::to_wstring(feed_->ports()[i].port));
            }
            text = Utility::ConvertString(config->Stringify(true));
        }
        const fs::path plain = program_.File("/config/config.json");
        WriteFile(plain, text);
        FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), program_.File("/config/configen.json").string());
    }

    // Runs the probe over the login page with the input items.
    ProgramOutcome Probe(const std::string& account, const std::string& code, const std::string& wait)
    {
        const std::string input = "click:.login-account-content-center-input,text:" + account +
                                  ",click:.login-password-content-center-input,text:" + kPassword +
                                  ",click:.login-captcha-frame-left-input,text:" + code + ",key:13," + wait;
        ProgramOutcome run = RunProgram(VARSELEX_PROBE_PROGRAM,
                                        {"--shadow", "--root", program_.Resources().string(), "/client/login.html",
                                         "--input", input},
                                        folder_.Path());
        for (const std::string& form : PasswordForms()) {
            EXPECT_EQ(run.output.find(form), std::string::npos);
            EXPECT_EQ(run.errors.find(form), std::string::npos);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(program_.File("/cache"))) {
            ADD_FAILURE() << "left in the cache: " << entry.path().filename();
        }
        return run;
    }

    // The section of the probe's report that follows its heading.
    static std::string Section(const std::string& report, const std::string& heading)
    {
        const std::size_t start = report.find("== " + heading + "\n");
        if (start == std::string::npos) {
            return std::string();
        }
        const std::size_t body = start + heading.size() + 4;
        const std::size_t end = report.find("\n== ", body);
        return report.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
    }

    static int CountOf(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    void ExpectPasswordNowhereInTheProgramFolder()
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(program_.Path())) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::string bytes = ReadFile(entry.path());
            for (const std::string& form : PasswordForms()) {
                EXPECT_EQ(bytes.find(form), std::string::npos) << entry.path();
            }
        }
        const FileEncrypter guard("local-storage");
        dataservice::StorageMap items;
        dataservice::DecodeLocalStorage(ReadFile(program_.File("/local-storage")), items);
        dataservice::ShutdownLibrary();
        const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
        service->Init();
        for (const auto& [key, value] : items) {
            const std::string read = Utility::ConvertString(service->GetLocalStorageItem(key));
            EXPECT_EQ(read, Utility::ConvertString(value));
            EXPECT_THAT(read, Not(HasSubstr(kPassword))) << Utility::ConvertString(key);
        }
        dataservice::ShutdownLibrary();
    }

    TempFolder folder_;
    TempProgramFolder program_;
    std::unique_ptr<wirro::sim::DornSimServer> loginServer_;
    std::shared_ptr<tolm::sim::Server> feed_;
    std::string previousInternet_;
};

TEST_F(LoginEndToEndTest, AWrongCodeARightOneAndAnUnknownAccount)
{
    {
        SCOPED_TRACE("a wrong code");
        const ProgramOutcome run = Probe(kUser, "abcd", "wait-text:验证码错误");
        ASSERT_EQ(run.code, 0) << run.errors;
        const std::string inputs = Section(run.output, "inputs");
        EXPECT_THAT(inputs, HasSubstr("input.login-account-content-center-input.login-field-input value \"u1\"\n"));
        EXPECT_THAT(inputs, HasSubstr("input.login-field-input.login-password-content-center-input value hidden (8 characters)\n"));
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 0);
    }
    {
        SCOPED_TRACE("the picture's code");
        const ProgramOutcome run = Probe(kUser, kPinCode, "wait-call:close");
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 1) << run.output;
    }
    {
        SCOPED_TRACE("an unknown account");
        const ProgramOutcome run = Probe("u9", kPinCode, "wait-text:您输入的用户名或密码有误");
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_EQ(CountOf(Section(run.output, "native calls"), "\"\" \"close\"\n"), 0);
    }
    ExpectPasswordNowhereInTheProgramFolder();
}

// The installed page drawn by the program's render tool: the sheet's colours at their places, and, with
// the login server running, its picture in the picture box.
TEST_F(LoginEndToEndTest, VarselexRenderDrawsTheLoginPageWithTheServersPicture)
{
    struct Point {
        int x;
        int y;
        Rgb colour;
    };
    // The left panel, the right panel's background below the footer, the login button's face.
    const Point points[] = {{100, 300, {0x15, 0x3A, 0x5E}}, {400, 430, {0x1B, 0x26, 0x31}}, {380, 265, {0x2E, 0x7C, 0xF6}}};
    const Rgb placeholder{0xF2, 0xF4, 0xF7};
    // Beside the test program, so that the drawings can be looked at afterwards.
    const fs::path drawings = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    fs::create_directories(drawings);
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "after the picture came" : "at once");
        const fs::path picture = drawings / (waiting ? "varselex-render-picture.png" : "varselex-render.png");
        std::vector<std::string> arguments = {"--root", program_.Resources().string(), "--url", "/client/login.html",
                                              "--size", "682x452", "--png", picture.string()};
        if (waiting) {
            arguments.insert(arguments.end(), {"--input", "wait:5000"});
        }
        const ProgramOutcome run = RunProgram(VARSELEX_RENDER_PROGRAM, arguments, folder_.Path());
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_THAT(run.errors, Not(HasSubstr("unknown tag")));
        EXPECT_THAT(run.errors, Not(HasSubstr("Failed to load")));
        const PngImage image(picture);
        ASSERT_TRUE(image.IsRead());
        EXPECT_EQ(image.Width(), 682);
        EXPECT_EQ(image.Height(), 452);
        for (const Point& point : points) {
            EXPECT_TRUE(Near(image.At(point.x, point.y), point.colour.r, point.colour.g, point.colour.b, 4))
                << point.x << "," << point.y;
        }
        // The picture box, 90 x 32 at (516, 177).
        if (waiting) {
            EXPECT_GT(image.DifferingIn(520, 181, 602, 205, placeholder), 200);
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
