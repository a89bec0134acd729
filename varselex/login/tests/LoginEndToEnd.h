#pragma once
// The installed login page end to end: varselex-probe, a process of its own, runs the page with the
// real login bridge, login SDK and market backend in a program folder whose configuration names a
// simulated login server and a simulated market feed of the test, both on loopback. The probes find
// the user's protection key in a configuration folder of the test's own.
#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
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
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {

inline constexpr char kPassword[] = "Pw-7431x";
inline constexpr char kPinCode[] = "4711";
inline constexpr char kUser[] = "u1";

// The password as the three encodings it could be written in.
inline std::vector<std::string> PasswordForms()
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
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
            previousConfigHome_ = config;
        }
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    }

    void TearDown() override
    {
        setenv("VARSELEX_INTERNET", previousInternet_.c_str(), 1);
        if (previousConfigHome_) {
            setenv("XDG_CONFIG_HOME", previousConfigHome_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        feed_->stop();
    }

    // The user's configuration folder for the probes, which holds the protection key.
    std::filesystem::path ConfigHome() const { return folder_.Path() / "config-home"; }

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
        const std::filesystem::path plain = program_.File("/config/config.json");
        WriteFile(plain, text);
        FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), program_.File("/config/configen.json").string());
    }

    // Runs the probe over the login page, logging in with the account and code after ticking the
    // remember box when asked, then waiting as the last item says.
    ProgramOutcome Probe(const std::string& account, const std::string& code, const std::string& wait,
                         bool remember = false)
    {
        const std::string tick = remember ? "click:.login-select-frame-remember-message-password-checkbox," : "";
        return RunProbe(tick + "click:.login-account-content-center-input,text:" + account +
                        ",click:.login-password-content-center-input,text:" + kPassword +
                        ",click:.login-captcha-frame-left-input,text:" + code + ",key:13," + wait);
    }

    // Runs the probe over the login page with the input items.
    ProgramOutcome RunProbe(const std::string& input)
    {
        ProgramOutcome run = RunProgram(VARSELEX_PROBE_PROGRAM,
                                        {"--shadow", "--root", program_.Resources().string(), "/client/login.html",
                                         "--input", input},
                                        folder_.Path());
        for (const std::string& form : PasswordForms()) {
            EXPECT_EQ(run.output.find(form), std::string::npos);
            EXPECT_EQ(run.errors.find(form), std::string::npos);
        }
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(program_.File("/cache"))) {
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
        for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(program_.Path())) {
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
            EXPECT_THAT(read, ::testing::Not(::testing::HasSubstr(kPassword))) << Utility::ConvertString(key);
        }
        dataservice::ShutdownLibrary();
    }

    TempFolder folder_;
    TempProgramFolder program_;
    std::unique_ptr<wirro::sim::DornSimServer> loginServer_;
    std::shared_ptr<tolm::sim::Server> feed_;
    std::string previousInternet_;
    std::optional<std::string> previousConfigHome_;
};

}  // namespace norvane::tessel::test
