/*
 * Fills the server list, the current server and the switch flag from the ini file during
 * construction. Blank pieces are removed before the list is tested for emptiness, so the default
 * address steps in for a value made of separators alone, and the current server can then be taken
 * from the front without another check.
 */
#include "dornloginmodule/DornUserConfig.h"

#include "dornloginmodule/DornLoginModule.h"

#include <kestu/CCryptConfig.h>
#include <kestu/Configuration.h>
#include <kestu/Strings.h>

namespace Dorn_SDK {

std::string defaultServerAddress() {
    return VARSELEX_LOGIN_SERVER;
}

DornUserConfig::DornUserConfig() {
    load();
}

DornUserConfig::~DornUserConfig() {
    loadUsersFile();
}

void DornUserConfig::load() {
    m_vecServerAddr.clear();
    kestu::Configuration file(getConfigDir() + "/usercfg.ini", false);
    file.load("");
    const std::string servers = file.read("Global", "serverIP");
    if (!servers.empty()) {
        // The trim touches the ends of the whole value, not the pieces: " a; ;b " becomes "a; ;b"
        // and splits into "a", " " and "b".
        kestu::split(m_vecServerAddr, kestu::trimWhiteSpaces(servers), ";");
    }
    // A piece of blanks names no server; the others keep their blanks.
    std::erase_if(m_vecServerAddr, [](const std::string& piece) { return kestu::trimWhiteSpaces(piece).empty(); });
    if (m_vecServerAddr.empty()) {
        m_vecServerAddr.push_back(defaultServerAddress());
    }
    m_strCurServer = m_vecServerAddr.front();
    m_bSwitchServer = file.readInt("Global", "switchDornservice", 0) != 0;
    kestu::Configuration users(std::string(), true);
    kestu::CCryptConfig::load(users, getConfigDir() + "/user.dat");
}

void DornUserConfig::loadUsersFile() {
    kestu::Configuration users(std::string(), true);
    kestu::CCryptConfig::load(users, getConfigDir() + "/users.dat");
}

}  // namespace Dorn_SDK
