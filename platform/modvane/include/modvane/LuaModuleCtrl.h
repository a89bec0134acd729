#pragma once
// The module switches of the login SDK: which of the vendor's modules this client may use. Two
// sets of names count: the local set, from a function of modules.lua, and the set the server
// grants at login. A module is on when either set holds it. Safe to call from any thread.

#include "modvane/detail/LuaSandbox.h"

#include <list>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>

namespace modvane {

class LuaModuleCtrl {
public:
    // The instance of the SDK.
    static LuaModuleCtrl* instance();

    explicit LuaModuleCtrl(detail::SandboxLimits limits = {});

    // Replaces the local set with the names that the global function functionName of the Lua file
    // at path returns: an array of names, or a table from name to true. The file runs in the
    // sandbox of detail::LuaSandbox; a file larger than 1 MiB is refused. A file that cannot be
    // read or run, or a function that fails, empties the local set, says why on standard error and
    // gives false.
    bool init(const std::string& path, const std::string& functionName);

    // Replaces the granted set with the names of the server's text, separated by ",", ";" or
    // blanks. The text is data only, never run; an empty text empties the set.
    void init(const std::string& moduleAuthText);

    // True when every name of the list is in the local set or in the granted set.
    bool checkModule(const std::list<std::string>& modules) const;

private:
    detail::LuaSandbox m_sandbox;
    mutable std::shared_mutex m_mutex;
    std::set<std::string> m_local;
    std::set<std::string> m_granted;
};

}  // namespace modvane
