#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names that the library's dynamic symbol table defines.
std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    const std::string command = std::string(NM_PROGRAM) + " -D --defined-only '" + library + "'";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    if (!pipe) {
        return names;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address;
        std::string kind;
        std::string name;
        if (fields >> address >> kind >> name) {
            names.insert(name);
        }
    }
    return names;
}

// Each under the library's own version, which its users' references require: the C library's logout(3)
// would take an unversioned reference to logout.
TEST(DornLoginManager, DefinesExactlyItsElevenPlainExportsUnderItsOwnVersion)
{
    std::set<std::string> expected = {"DORNLOGINMANAGER_1"};
    for (const char* name : {"init", "setSDKVersion", "registerLoginMsgCb", "registerGetPinDataCb", "registerChangePwdMsgCb",
                             "getL2ExpireDate", "changeUsePwd", "refreshPin", "loginUser", "logout", "clear"}) {
        expected.insert(std::string(name) + "@@DORNLOGINMANAGER_1");
    }
    EXPECT_EQ(DefinedDynamicSymbols(MANAGER_LIBRARY), expected);
}

}  // namespace
