/*
 * Drives the controller with scripts written to a temporary file and with grant texts passed in
 * directly, then asks checkModule what is on. Each test but the last builds its own controller, so
 * sets don't carry over between them; the last uses the shared instance and has to clear up after
 * itself.
 */
#include <modvane/LuaModuleCtrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using modvane::LuaModuleCtrl;

class ModuleFile : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_path); }

    std::string write(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the caller passes the path to init. Truncation lets one test write several scripts in
        // turn.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << text;
        return m_path;
    }

    // The process id keeps test processes that run at the same time from overwriting each other's
    // file.
    const std::string m_path = (std::filesystem::temp_directory_path() /
                                ("modules-" + std::to_string(getpid()) + ".lua")).string();
};

const std::list<std::string> securityCode = {"mdl_auth", "mdl_auth_client_login_security_code"};
const std::list<std::string> clientLogin = {"mdl_auth", "mdl_auth_login_lanchuan_client"};

TEST_F(ModuleFile, LocalModulesComeFromGetModules) {
    LuaModuleCtrl control;
    EXPECT_FALSE(control.checkModule(securityCode)) << "nothing is on before init";
    ASSERT_TRUE(control.init(write("function getModules()\n"
                                   "  return {\"mdl_auth\", \"mdl_auth_client_login_security_code\"}\n"
                                   "end\n"),
                             "getModules"));
    EXPECT_TRUE(control.checkModule(securityCode));
    EXPECT_TRUE(control.checkModule({"mdl_auth"}));
    EXPECT_FALSE(control.checkModule({"mdl_unknown"}));
    EXPECT_FALSE(control.checkModule({"mdl_auth", "mdl_unknown"}));
    EXPECT_FALSE(control.checkModule(clientLogin));

    // The loop is in the chunk itself, so the run ends at the default instruction limit before
    // getModules is ever looked up.
    EXPECT_FALSE(control.init(write("while true do end"), "getModules"));
    EXPECT_FALSE(control.checkModule({"mdl_auth"})) << "a failed run empties the local set";
    ASSERT_TRUE(control.init(write("function getModules() return {mdl_auth = true} end"), "getModules"));
    EXPECT_TRUE(control.checkModule({"mdl_auth"}));
    // The local set holds mdl_auth again at this point, so the next check shows that an unreadable
    // file clears it just as a failed run does.
    EXPECT_FALSE(control.init(m_path + ".missing", "getModules"));
    EXPECT_FALSE(control.checkModule({"mdl_auth"}));
    // 3 + 1048576 bytes is three over the limit, so readScript refuses the file before any Lua
    // runs.
    EXPECT_FALSE(control.init(write("-- " + std::string(1u << 20, 'x')), "getModules"));
}

TEST(LuaModuleCtrl, GrantedModulesAreDataOnly) {
    LuaModuleCtrl control;
    control.init(std::string("os.exit()"));
    EXPECT_TRUE(control.checkModule({"os.exit()"})) << "the text is a name, not code";
    // The blank in front and the newline at the end each yield an empty piece, which must not
    // become a name.
    control.init(std::string(" mdl_auth,mdl_auth_login_lanchuan_client;;mdl_a \t mdl_b\n"));
    EXPECT_TRUE(control.checkModule(clientLogin));
    EXPECT_TRUE(control.checkModule({"mdl_a", "mdl_b"}));
    EXPECT_FALSE(control.checkModule({"os.exit()"})) << "a new text replaces the set";
    control.init(std::string());
    EXPECT_FALSE(control.checkModule({"mdl_auth"}));
}

TEST_F(ModuleFile, EitherSetTurnsAModuleOn) {
    LuaModuleCtrl control;
    ASSERT_TRUE(control.init(write("function getModules() return {'mdl_auth'} end"), "getModules"));
    control.init(std::string("mdl_auth_login_lanchuan_client"));
    // Needs one name from each set: mdl_auth is only local and the other only granted.
    EXPECT_TRUE(control.checkModule(clientLogin));
    EXPECT_FALSE(control.checkModule(securityCode));
}

TEST(LuaModuleCtrl, IsSharedByThreads) {
    LuaModuleCtrl& control = *LuaModuleCtrl::instance();
    EXPECT_EQ(&control, LuaModuleCtrl::instance());
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&control, thread] {
            for (int round = 0; round < 200; ++round) {
                if (thread % 2 == 0) {
                    control.init(std::string("mdl_auth mdl_") + std::to_string(round));
                } else {
                    // The result is ignored because a reader may run before the first grant.
                    control.checkModule({"mdl_auth"});
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each text the writers granted holds mdl_auth, so it is on whichever write came last.
    EXPECT_TRUE(control.checkModule({"mdl_auth"}));
    // The instance outlives this test, so its grants are emptied for whatever runs next in the
    // process.
    control.init(std::string());
}

}  // namespace
