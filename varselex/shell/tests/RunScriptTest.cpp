#include "ProcessTestSupport.h"
#include "TestFiles.h"

#include "tesselcore/testsupport/LoopbackPorts.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/QuotePorts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
using namespace norvane::tessel::test;
using ::testing::HasSubstr;

// The program folder's peer settings, KEY='VALUE' lines as the shell reads them.
std::map<std::string, std::string> PeerSettings(const fs::path& folder)
{
    std::map<std::string, std::string> settings;
    std::istringstream lines(ReadAll(folder / "varselex-peers.env"));
    const std::regex line("([A-Z_]+)='([^']*)'");
    std::smatch match;
    for (std::string text; std::getline(lines, text);) {
        if (std::regex_match(text, match, line)) {
            settings[match[1]] = match[2];
        }
    }
    return settings;
}

// A copy of the install folder in the temporary folder, its peers on free ports, holding the turn at the
// bond-list service's port while it lives.
class ProgramCopy {
public:
    explicit ProgramCopy(const TempFolder& temp) : path_(temp.Path() / "program")
    {
        fs::copy(VARSELEX_INSTALL_DIR, path_, fs::copy_options::recursive);
        bondListTurn_ = MovePeersToFreePorts(path_);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::unique_ptr<PortTurn> bondListTurn_;
};

// What each peer prints when it listens on the settings' addresses: the quote ports as the feed's
// sites, the first Shanghai's and the rest Shenzhen's.
std::vector<std::string> PeerLines(std::map<std::string, std::string> settings)
{
    std::string shenzhen = settings["VARSELEX_QUOTE_PORTS"];
    const std::string shanghai = shenzhen.substr(0, shenzhen.find(';'));
    shenzhen.erase(0, shanghai.size() + 1);
    std::replace(shenzhen.begin(), shenzhen.end(), ';', ',');
    const std::string login = settings["VARSELEX_LOGIN_SERVER"];
    const std::string bondList = settings["VARSELEX_BOND_LIST_HOST"];
    return {"marlet-sim-server: SH_L2=" + shanghai + ";SZ_L2=" + shenzhen,
            "dornsim-server: " + login.substr(login.rfind(':') + 1),
            "bondlist-peer: " + bondList.substr(bondList.rfind(':') + 1),
            "upwell-sim-server: listening on 127.0.0.1:" + settings["VARSELEX_UPDATE_PORT"],
            "ftp-sim-server: listening on 127.0.0.1:" + settings["VARSELEX_FTP_PORT"]};
}

// scripts/run without a display: the peers on the folder's ports, the program on a virtual screen of its
// own whose login window the screenshot shows, and nothing left running afterwards. The program runs
// from a copy of its install folder, so that what it writes (the bond list, the local storage) stays
// out of the build's Resources, which the other tests read.
TEST(RunScript, StartsThePeersAndTheProgramTakesTheScreenshotAndStopsThemAll)
{
    TempFolder temp;
    const fs::path png = temp.Path() / "run.png";
    const ProgramCopy copy(temp);
    const fs::path& program = copy.Path();
    RunningCopy run("/usr/bin/env",
                    {"-u", "DISPLAY", "BUILD_DIR=" SHELL_TEST_BUILD, SHELL_TEST_RUN_SCRIPT, "--install", program.string(),
                     "--screenshot", "5", png.string()},
                    {}, false);
    const std::string output = run.Output();
    EXPECT_EQ(run.Wait(), 0) << output << run.Errors();
    const std::map<std::string, std::string> settings = PeerSettings(program);
    ASSERT_EQ(settings.size(), 5u) << ReadAll(program / "varselex-peers.env");
    for (const std::string& peer : PeerLines(settings)) {
        EXPECT_THAT(output, HasSubstr(peer));
    }
    EXPECT_THAT(output, HasSubstr("demo account: demo, password "));
    EXPECT_THAT(output, ::testing::ContainsRegex("window 0x[0-9a-f]+ '登录窗口' 682x452\\+299\\+286"));
    const std::regex pid("\\(process ([0-9]+)\\)");
    int peers = 0;
    for (auto found = std::sregex_iterator(output.begin(), output.end(), pid); found != std::sregex_iterator(); ++found) {
        ++peers;
        EXPECT_FALSE(fs::exists("/proc/" + (*found)[1].str())) << "peer " << (*found)[1] << " still runs";
    }
    EXPECT_EQ(peers, 5);
    const PngImage screen(png);
    ASSERT_TRUE(screen.IsRead());
    EXPECT_EQ(screen.Width(), 1280);
    ExpectLoginBackground(screen, 299, 286);
}

// --demo-login types the printed account, password and picture code into the login window through X
// input: the screenshot shows the main window, which covers the screen inside its frame.
TEST(RunScript, DemoLoginLogsInByItself)
{
    TempFolder temp;
    const fs::path png = temp.Path() / "main.png";
    const ProgramCopy copy(temp);
    const fs::path& program = copy.Path();
    RunningCopy run("/usr/bin/env",
                    {"-u", "DISPLAY", "BUILD_DIR=" SHELL_TEST_BUILD, SHELL_TEST_RUN_SCRIPT, "--install", program.string(),
                     "--demo-login", "--screenshot", "30", png.string()},
                    {}, false);
    const std::string output = run.Output();
    EXPECT_EQ(run.Wait(), 0) << output << run.Errors();
    EXPECT_THAT(output, HasSubstr("demo account: demo, password "));
    EXPECT_THAT(output, HasSubstr(", picture code 4711"));
    const PngImage screen(png);
    ASSERT_TRUE(screen.IsRead());
    // What the typing tool and the program said tells why a login did not go through.
    EXPECT_FALSE(LoginBackgroundShown(screen, 299, 286)) << output << run.Errors();
    EXPECT_TRUE(Near(screen.At(0, 0), 0x44, 0x4A, 0x54, 2)) << "no main window frame at the screen's corner";
    EXPECT_TRUE(Near(screen.At(0, 500), 0x44, 0x4A, 0x54, 2));
    EXPECT_THAT(output, HasSubstr("scripts/run: --demo-login logged in: the main window shows"));
    // The update service says that nothing newer exists, which the main form shows nothing for.
    EXPECT_THAT(ReadAll(TodaysLog(program)), HasSubstr("QxUpdate get update version info: 0005"));
    // The login server took the login signed with the key the run made for the folder, which only its
    // owner may read.
    const fs::path key = program / "Resources" / "config" / "rmgzzid_FO" / "106";
    EXPECT_THAT(ReadAll(key), HasSubstr("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A folder whose login key is no key: the run stops before the login server starts and says why.
TEST(RunScript, AFolderWhoseLoginKeyIsNoKeyStopsTheRun)
{
    TempFolder temp;
    const ProgramCopy copy(temp);
    const fs::path& program = copy.Path();
    const fs::path key = program / "Resources" / "config" / "rmgzzid_FO" / "106";
    fs::create_directories(key.parent_path());
    std::ofstream(key) << "no key\n";
    RunningCopy run("/usr/bin/env",
                    {"-u", "DISPLAY", "BUILD_DIR=" SHELL_TEST_BUILD, SHELL_TEST_RUN_SCRIPT, "--install", program.string(),
                     "--screenshot", "5", (temp.Path() / "none.png").string()},
                    {}, false);
    const std::string output = run.Output();
    EXPECT_EQ(run.Wait(), 1) << output;
    EXPECT_THAT(run.Errors(), HasSubstr("scripts/demo-login-key: " + key.string() + " holds no private key"));
    EXPECT_THAT(output, ::testing::Not(HasSubstr("dornsim-server: ")));
}

// A login that does not go through, here since the login server listens on another port than the one
// the program's configuration names: the run says why and ends with 1.
TEST(RunScript, ADemoLoginThatDoesNotGoThroughSaysWhy)
{
    TempFolder temp;
    const fs::path png = temp.Path() / "login.png";
    const ProgramCopy copy(temp);
    const fs::path& program = copy.Path();
    std::map<std::string, std::string> settings = PeerSettings(program);
    const std::string login = settings["VARSELEX_LOGIN_SERVER"];
    const int port = std::stoi(login.substr(login.rfind(':') + 1));
    {
        std::ofstream file(program / "varselex-peers.env");
        const std::vector<int> free = FreeLoopbackPorts(2);
        settings["VARSELEX_LOGIN_SERVER"] = "127.0.0.1:" + std::to_string(free[0] != port ? free[0] : free[1]);
        for (const auto& [key, value] : settings) {
            file << key << "='" << value << "'\n";
        }
    }
    RunningCopy run("/usr/bin/env",
                    {"-u", "DISPLAY", "BUILD_DIR=" SHELL_TEST_BUILD, SHELL_TEST_RUN_SCRIPT, "--install", program.string(),
                     "--demo-login", "--screenshot", "45", png.string()},
                    {}, false);
    const std::string output = run.Output();
    EXPECT_EQ(run.Wait(), 1) << output << run.Errors();
    // The run gives up in the first second-long look at the screen that ends 30 s or more after Enter.
    EXPECT_THAT(run.Errors(), ::testing::ContainsRegex("scripts/run: --demo-login did not log in: no main window within "
                                                       "3[0-9] s of Enter, the login window still showing: the login "
                                                       "server refused the login or did not answer"));
}

}  // namespace
}  // namespace shell::test
