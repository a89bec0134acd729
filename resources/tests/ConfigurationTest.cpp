/*
 * Checks the configuration files delivered with the program by loading them through the readers
 * used at run time. Each test gets a fresh program folder, and those that need config.json hold a
 * FileEncrypter, since the plain file exists only during its lifetime. Ports, version, addresses
 * and URLs are compared with VARSELEX_ macros set at build time, so the files and the build
 * settings have to change together. The ini files are also compared by their full list of keys,
 * which makes an added or missing key fail.
 */
#include "backendthird/FileEncrypter.h"
#include "dataservice/service/Config.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <kestu/Configuration.h>
#include <modvane/LuaModuleCtrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Brings wide strings from the JSON reader into the narrow form of the build macros and test
// messages.
std::string Utf8(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

// The sections and the keys of an ini text, each key as "section/key".
std::vector<std::string> IniKeys(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        // Empty lines and comments starting with ; or # hold no key.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // For "[Global]" the bracket is found at 7, so 6 characters from position 1 give
            // "Global".
            section = line.substr(1, line.find(']') - 1);
            keys.push_back("[" + section + "]");
        } else {
            // Cuts at the first space or equals sign, so "seed=1" and "seed = 1" both give
            // "simulation/seed" within that section.
            keys.push_back(section + "/" + line.substr(0, line.find_first_of(" =")));
        }
    }
    return keys;
}

// Every test works in a program folder of its own, as the installed program does.
class ShippedConfiguration : public ::testing::Test {
protected:
    // Declared before the program folder, so capture starts before the folder is set up and ends
    // after it is removed.
    LogCapture log;
    TempProgramFolder program;
};

TEST_F(ShippedConfiguration, ConfigJsonIsShippedOnlyEncryptedAndAppearsOnlyWhileAGuardLives)
{
    const fs::path plain = program.File("/config/config.json");
    EXPECT_FALSE(fs::exists(TempProgramFolder::BuiltResources() / "config" / "config.json"));
    EXPECT_FALSE(fs::exists(plain));
    const std::string encrypted = ReadFile(program.File("/config/configen.json"));
    // Has to come first, since an empty file would also pass the checks for block size and for the
    // missing word.
    ASSERT_FALSE(encrypted.empty());
    EXPECT_EQ(encrypted.size() % 16, 0u) << "whole AES blocks";
    // "Servers" is a key of the plain JSON, so finding it here would mean readable content.
    EXPECT_EQ(encrypted.find("Servers"), std::string::npos);
    {
        // The inner block sets the lifetime: the constructor brings the plain file into being and
        // the destructor takes it away at the closing brace.
        const FileEncrypter guard("");
        EXPECT_TRUE(fs::exists(plain));
        EXPECT_TRUE(Json::Load(L"/config/config.json")->IsArray(L"/Servers"));
    }
    EXPECT_FALSE(fs::exists(plain));
    // Opening and closing the guard must leave the encrypted file byte for byte the same.
    EXPECT_EQ(ReadFile(program.File("/config/configen.json")), encrypted);
}

TEST_F(ShippedConfiguration, TheQuoteServersAreTheLoopbackFeedOnTheConfiguredPorts)
{
    // Must stay alive until the JSON is loaded, as there is no plain file to read without it.
    const FileEncrypter guard("");
    const std::shared_ptr<Json> servers = Json::Load(L"/config/config.json")->Get(L"/Servers");
    ASSERT_NE(servers, nullptr);
    // Servers is an array whose first element holds the list under "server". A missing first
    // element gives null here and stops the test at the next assertion.
    const std::shared_ptr<Json> list = servers->Get(0) ? servers->Get(0)->Get(L"/server") : nullptr;
    ASSERT_NE(list, nullptr);
    const int count = static_cast<int>(list->GetLength(L""));
    ASSERT_GE(count, 2);
    std::vector<std::string> ports;
    for (int index = 0; index < count; ++index) {
        SCOPED_TRACE(index);
        const std::shared_ptr<Json> server = list->Get(index);
        EXPECT_EQ(server->GetString(L"/ip", L""), L"127.0.0.1");
        ports.push_back(Utf8(server->GetString(L"/port", L"")));
        // Four digits without a leading zero, that is 1000 to 9999.
        EXPECT_TRUE(std::regex_match(ports.back(), std::regex("[1-9][0-9]{3}"))) << ports.back();
        EXPECT_TRUE(server->IsString(L"/username"));
        EXPECT_TRUE(server->IsString(L"/password"));
        // The first server must have a token and the others must not have the key at all.
        EXPECT_EQ(server->Exist(L"/token"), index == 0);
    }
    EXPECT_FALSE(list->Get(0)->GetString(L"/token", L"").empty());
    std::string joined;
    for (const std::string& port : ports) {
        joined += (joined.empty() ? "" : ",") + port;
    }
    // Joined with commas in list order, so the same ports in another order fail.
    EXPECT_EQ(joined, VARSELEX_QUOTE_PORTS);
}

TEST_F(ShippedConfiguration, TheVersionIsTheProjectsAndTheConfigurationReaderGivesItWithItsV)
{
    const FileEncrypter guard("");
    const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
    ASSERT_TRUE(config->IsArray(L"/version"));
    EXPECT_EQ(Utf8(config->Get(L"/version")->Get(0)->GetString(L"/version-number", L"")), VARSELEX_VERSION);
    CConfig reader;
    ASSERT_TRUE(reader.ReadInitFile(L"/config/config.json"));
    // The file holds the bare number, and CConfig puts the V in front when it reads it.
    EXPECT_EQ(Utf8(reader.version), std::string("V") + VARSELEX_VERSION);
    // This message reports a missing version setting, so it must not have been logged.
    EXPECT_THAT(log.Find("版本号配置不存在"), IsEmpty());
}

TEST_F(ShippedConfiguration, TheAutoUpdateBlockNamesTheLoopbackUpdateServiceAndAFolderBetweenSlashes)
{
    const FileEncrypter guard("");
    const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
    ASSERT_TRUE(config->IsArray(L"/auto-update"));
    const std::shared_ptr<Json> update = config->Get(L"/auto-update")->Get(0);
    ASSERT_NE(update, nullptr);
    // The set of keys must match exactly, in any order; a sixth key fails as well.
    EXPECT_THAT(update->GetKeys(), UnorderedElementsAre(L"update_server_ip", L"update_port", L"client_name",
                                                        L"update_local_dir", L"update_local_file"));
    for (const std::wstring& key : update->GetKeys()) {
        // GetKeys gives bare names, while the readers expect a path, hence the slash in front.
        EXPECT_TRUE(update->IsString(L"/" + key)) << Utf8(key);
        EXPECT_FALSE(update->GetString(L"/" + key, L"").empty()) << Utf8(key);
    }
    EXPECT_EQ(update->GetString(L"/update_server_ip", L""), L"127.0.0.1");
    EXPECT_EQ(Utf8(update->GetString(L"/update_port", L"")), VARSELEX_UPDATE_PORT);
    const std::wstring folder = update->GetString(L"/update_local_dir", L"");
    EXPECT_TRUE(folder.starts_with(L'/') && folder.ends_with(L'/')) << Utf8(folder);
    ASSERT_TRUE(config->IsString(L"/investor-service-url"));
    EXPECT_EQ(Utf8(config->GetString(L"/investor-service-url", L"-")), VARSELEX_INVESTOR_SERVICE_URL);
}

TEST_F(ShippedConfiguration, UsercfgNamesTheConfiguredLoginServerWithoutSwitchingOrTls)
{
    const fs::path file = program.File("/config/usercfg.ini");
    kestu::Configuration configuration(file.string(), false);
    ASSERT_TRUE(configuration.load());
    EXPECT_EQ(configuration.read("Global", "serverIP"), VARSELEX_LOGIN_SERVER);
    // The fallback of 7 would show if the key were missing, so 0 can only come from the file.
    EXPECT_EQ(configuration.readInt("Global", "switchDornservice", 7), 0);
    EXPECT_THAT(IniKeys(ReadFile(file)), ElementsAre("[Global]", "Global/serverIP", "Global/switchDornservice"));
}

TEST_F(ShippedConfiguration, ModulesSwitchOnTheVerificationPicturePairOnly)
{
    modvane::LuaModuleCtrl modules;
    ASSERT_TRUE(modules.init(program.File("/config/modules.lua").string(), "getModules"));
    // The names in one call must all be switched on, as the last check shows: mdl_auth passes
    // alone but not together with mdl_login.
    EXPECT_TRUE(modules.checkModule({"mdl_auth", "mdl_auth_client_login_security_code"}));
    EXPECT_TRUE(modules.checkModule({"mdl_auth"}));
    EXPECT_TRUE(modules.checkModule({"mdl_auth_client_login_security_code"}));
    // The login modules come with the server's grant at login.
    EXPECT_FALSE(modules.checkModule({"mdl_auth", "mdl_login"}));
}

TEST_F(ShippedConfiguration, DornsdkHoldsTheSimulatedFeedsSectionOnlyWithoutAServerOfItsOwn)
{
    const std::string text = ReadFile(program.File("/config/dornsdk.ini"));
    // Order counts here, so moving a key within the file fails too.
    EXPECT_THAT(IniKeys(text),
                ElementsAre("[simulation]", "simulation/seed", "simulation/tick_ms", "simulation/level2",
                            "simulation/auto_level2", "simulation/connect_delay_ms", "simulation/connect_code",
                            "simulation/reconnect_ms", "simulation/embedded"));
    kestu::Configuration configuration(program.File("/config/dornsdk.ini").string(), false);
    ASSERT_TRUE(configuration.load());
    // The fallback is 1 in both reads, so a result of 0 proves that the key is present and could
    // be read as a number.
    EXPECT_EQ(configuration.readInt("simulation", "embedded", 1), 0);
    EXPECT_EQ(configuration.readInt("simulation", "connect_code", 1), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
