/*
 * Runs one table of usercfg.ini texts through the SDK and checks the server list, current server
 * and switch flag that getUserCfg gives for each. A case points the SDK at its folder, reads the
 * configuration and then clears the SDK, so nothing carries over to the next case. The fallback
 * address is taken from the SDK's own default, and the last line pins down how that default
 * begins.
 */
#include "SdkFixture.h"

namespace {

using namespace Dorn_SDK;
using namespace Dorn_SDK::testing;

TEST_F(SdkTest, UserConfigurationComesFromUsercfgIni) {
    struct Case {
        const char* name;
        const char* file;  // null: no usercfg.ini
        std::vector<std::string> servers;
        bool switching;
    };
    const std::string fallback = defaultServerAddress();
    // The value is trimmed as a whole and then split at the semicolons, and pieces of blanks are
    // dropped. So " a ; ;b" becomes "a ; ;b", then "a ", " " and "b", and ends as "a " and "b": a
    // blank inside the value stays with its piece.
    const Case cases[] = {
        {"no file", nullptr, {fallback}, false},
        {"no key", "[Global]\nswitchDornservice=1\n", {fallback}, true},
        {"blanks at both ends", "[Global]\nserverIP=  a:h1:1;b:h2:2;c:h3:3  \n", {"a:h1:1", "b:h2:2", "c:h3:3"}, false},
        {"three plain entries", "[Global]\nserverIP=  a;b;c  \n", {"a", "b", "c"}, false},
        {"one address", "[Global]\nserverIP=127.0.0.1:7\nswitchDornservice=2\n", {"127.0.0.1:7"}, true},
        {"blanks and separators only", "[Global]\nserverIP= ; ;\nswitchDornservice=0\n", {fallback}, false},
        {"a piece of blanks", "[Global]\nserverIP= a ; ;b\n", {"a ", "b"}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered folder for each case keeps one case's file from being read by another.
        const std::string name = "case" + std::to_string(index++);
        const std::string folder = c.file ? folderWith(c.file, name) : (m_folder.path() / name).string();
        sdk().setConfigDir(folder);
        const DornUserConfig* const config = sdk().getUserCfg();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->m_vecServerAddr, c.servers);
        // The first entry of the list is the one in use, also when the list holds just the
        // fallback.
        EXPECT_EQ(config->m_strCurServer, c.servers.front());
        EXPECT_EQ(config->m_bSwitchServer, c.switching);
        EXPECT_FALSE(config->m_pUserInfo);
        EXPECT_FALSE(config->m_pGlobalFeaturePermission);
        sdk().clear();
    }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(fallback.rfind("127.0.0.1:", 0), 0u) << "the default is the local simulated server";
}

}  // namespace
