/*
 * Keeps two sets of names behind one shared mutex and looks asked names up in both. Each init
 * overload builds its new set without the lock and then swaps it in, so a slow script does not
 * block checkModule, and readers see the old set or the new one, never a half-filled one.
 */
#include "modvane/LuaModuleCtrl.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <vector>

namespace modvane {

namespace {

constexpr std::uintmax_t largestFile = 1u << 20;

// The file's text, or why it cannot be had.
bool readScript(const std::string& path, std::string& text, std::string& error) {
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    // When file_size fails it returns the largest uintmax_t, so the failure must be tested before
    // the size, or a missing file would be reported as too large.
    if (failure || !std::filesystem::is_regular_file(path, failure)) {
        error = "cannot be read";
        return false;
    }
    if (size > largestFile) {
        error = "is larger than " + std::to_string(largestFile) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot be read";
        return false;
    }
    return true;
}

}  // namespace

LuaModuleCtrl* LuaModuleCtrl::instance() {
    // Built on first use, which C++ guards against racing threads, and never deleted, so the
    // pointer stays valid while other statics are destroyed at exit.
    static LuaModuleCtrl* const control = new LuaModuleCtrl();
    return control;
}

LuaModuleCtrl::LuaModuleCtrl(detail::SandboxLimits limits) : m_sandbox(limits) {}

bool LuaModuleCtrl::init(const std::string& path, const std::string& functionName) {
    std::string text;
    std::string error;
    std::set<std::string> names;
    bool ok = readScript(path, text, error);
    if (ok) {
        detail::SandboxResult result = m_sandbox.callForNames(text, "=" + path, functionName);
        ok = result.ok;
        error = std::move(result.error);
        names.insert(result.names.begin(), result.names.end());
    }
    if (!ok) {
        std::cerr << "modvane: module switches of " << path << ": " << error << '\n';
    }
    const std::unique_lock<std::shared_mutex> lock(m_mutex);
    // After a failure names is empty, so the swap clears the local set. The old names are freed
    // after the lock is released, because lock is destroyed before names.
    m_local.swap(names);
    return ok;
}

void LuaModuleCtrl::init(const std::string& moduleAuthText) {
    std::vector<std::string> pieces;
    // Runs of separators count as one, but a separator at either end still gives an empty piece: "
    // a,;b" becomes "", "a", "b". The loop below drops those.
    boost::algorithm::split(pieces, moduleAuthText, boost::algorithm::is_any_of(",; \t\r\n"),
                            boost::algorithm::token_compress_on);
    std::set<std::string> names;
    for (std::string& piece : pieces) {
        if (!piece.empty()) {
            names.insert(std::move(piece));
        }
    }
    const std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_granted.swap(names);
}

bool LuaModuleCtrl::checkModule(const std::list<std::string>& modules) const {
    // Held over the whole loop, so that all names are judged against the same two sets. An empty
    // list gives true.
    const std::shared_lock<std::shared_mutex> lock(m_mutex);
    for (const std::string& name : modules) {
        if (!m_local.count(name) && !m_granted.count(name)) {
            return false;
        }
    }
    return true;
}

}  // namespace modvane
