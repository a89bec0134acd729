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

TEST(DornLoginManager, DefinesExactlyItsElevenPlainExports)
{
    const std::set<std::string> expected = {"init",       "setSDKVersion",  "registerLoginMsgCb",
                                            "registerGetPinDataCb", "registerChangePwdMsgCb", "getL2ExpireDate",
                                            "changeUsePwd", "refreshPin",    "loginUser",
                                            "logout",     "clear"};
    EXPECT_EQ(DefinedDynamicSymbols(MANAGER_LIBRARY), expected);
}

}  // namespace
