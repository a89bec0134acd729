/*
 * Checks how free loopback ports are picked and how a program folder's peers are moved onto them.
 * The first test tries each port by binding it. The later ones run MovePeersToFreePorts on a
 * temporary folder, then read the settings file, usercfg.ini and the decrypted configuration to
 * see that they agree. Values that must not change are read before the move and compared after it.
 */
#include "backendthird/FileEncrypter.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LoopbackPorts.h"
#include "varselex/testing/QuotePorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// Binds the port on loopback and closes the socket again, so the port is not kept. Port 0 would
// also succeed, as the system then picks a port itself, which is why the test checks separately
// for a port above 0.
bool Listenable(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

TEST(FreeLoopbackPorts, AreDistinctFreeAndOfFourDigitsWhereAsked)
{
    for (const bool fourDigits : {false, true}) {
        SCOPED_TRACE(fourDigits);
        const std::vector<int> ports = FreeLoopbackPorts(5, fourDigits);
        ASSERT_EQ(ports.size(), 5u);
        // A set drops duplicates, so five entries mean that all five ports differ.
        EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 5u);
        for (const int port : ports) {
            EXPECT_TRUE(Listenable(port)) << port;
            EXPECT_GT(port, 0);
            if (fourDigits) {
                // The lower bound is 1024 rather than 1000 because ports below 1024 are usually
                // reserved for privileged processes.
                EXPECT_GE(port, 1024);
                EXPECT_LE(port, 9999);
            }
        }
    }
}

// The value of the KEY='VALUE' line of the file.
std::string Setting(const fs::path& file, const std::string& key)
{
    std::smatch match;
    const std::string text = ReadFile(file);
    // The quotes are optional: KEY='8601;8602' gives 8601;8602. The key must start a line, so a
    // longer name ending in it does not match. It goes into the pattern unescaped and must hold no
    // regex characters. A missing key gives an empty string, just like an empty value.
    return std::regex_search(text, match, std::regex("(^|\n)" + key + "='?([^'\n]*)'?")) ? match[2].str() : "";
}

// The peers' settings, the configuration and the login SDK's server file of one folder name the same
// moved ports; what else they hold stays.
TEST(MovePeersToFreePorts, MovesEveryPeerTheFolderNamesButTheBondList)
{
    const TempProgramFolder program;
    const fs::path settings = program.Path() / "varselex-peers.env";
    // The move needs this settings file in the folder; the last test shows that it throws without
    // one.
    fs::copy_file(TempProgramFolder::BuiltResources().parent_path() / "varselex-peers.env", settings);
    const std::string bondList = Setting(settings, "VARSELEX_BOND_LIST_HOST");
    const std::string usercfg = ReadFile(program.File("/config/usercfg.ini"));

    // The turn stays in scope to the end of the test, holding the bond-list port that is not
    // moved.
    const std::unique_ptr<PortTurn> turn = MovePeersToFreePorts(program.Path());
    ASSERT_TRUE(turn && turn->Held());
    const int bondListPort = std::stoi(bondList.substr(bondList.rfind(':') + 1));
    EXPECT_FALSE(PortTurn(bondListPort, std::chrono::milliseconds(0)).Held()) << "the bond-list port is this test's";

    const std::string quotes = Setting(settings, "VARSELEX_QUOTE_PORTS");
    // Needs at least two four-digit ports: 8601;8602 passes, 8601 alone does not.
    EXPECT_TRUE(std::regex_match(quotes, std::regex("[1-9][0-9]{3}(;[1-9][0-9]{3})+"))) << quotes;
    const std::string login = Setting(settings, "VARSELEX_LOGIN_SERVER");
    EXPECT_TRUE(std::regex_match(login, std::regex("127\\.0\\.0\\.1:[1-9][0-9]*"))) << login;
    // The expected text is the old file with only the serverIP value replaced, so a change
    // anywhere else fails the comparison.
    EXPECT_EQ(ReadFile(program.File("/config/usercfg.ini")),
              std::regex_replace(usercfg, std::regex("serverIP=[^\n]*"), "serverIP=" + login));
    EXPECT_EQ(Setting(settings, "VARSELEX_BOND_LIST_HOST"), bondList);
    for (const char* key : {"VARSELEX_UPDATE_PORT", "VARSELEX_FTP_PORT"}) {
        EXPECT_TRUE(std::regex_match(Setting(settings, key), std::regex("[1-9][0-9]*"))) << key;
    }

    // Has to be checked before the guard below exists, because config.json is present in plain
    // form while a FileEncrypter lives.
    EXPECT_FALSE(fs::exists(program.File("/config/config.json"))) << "the configuration stays encrypted";
    const FileEncrypter guard("");
    const std::shared_ptr<Json> config = Json::Load(L"/config/config.json");
    ASSERT_NE(config, nullptr);
    std::string configured;
    const std::shared_ptr<Json> servers = config->Get(L"/Servers/0/server");
    // Joins the servers' ports with semicolons, the form of the settings value, and stops at the
    // first index without an entry. Order counts as well as content: 8601;8602 does not equal
    // 8602;8601.
    for (int index = 0; servers && servers->Get(index); ++index) {
        configured += (index > 0 ? ";" : "") + Utility::ConvertString(servers->Get(index)->GetString(L"/port", L""));
        EXPECT_FALSE(servers->Get(index)->GetString(L"/username", L"").empty());
    }
    EXPECT_EQ(configured, quotes);
    EXPECT_FALSE(servers->Get(0)->GetString(L"/token", L"").empty());
    EXPECT_EQ(Utility::ConvertString(config->GetString(L"/auto-update/0/update_port", L"")),
              Setting(settings, "VARSELEX_UPDATE_PORT"));
    EXPECT_EQ(config->GetString(L"/auto-update/0/update_server_ip", L""), L"127.0.0.1");
}

TEST(MovePeersToFreePorts, AFolderWithoutPeerSettingsIsRefused)
{
    const TempProgramFolder program;
    EXPECT_THROW(static_cast<void>(MovePeersToFreePorts(program.Path())), std::runtime_error);
}

}  // namespace
}  // namespace norvane::tessel::test
