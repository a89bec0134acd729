/*
 * Appends time-stamped lines to a log file, opening it anew for each line, so a changed folder
 * takes effect with the next one.
 */
#include "ClientLog.h"

#include "marlet/sim/Exchange.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace tolm::detail {

void ClientLog::setFolder(const std::string& folder) {
    const std::lock_guard lock(m_mutex);
    m_folder = folder;
}

void ClientLog::write(const std::string& line) {
    const std::lock_guard lock(m_mutex);
    if (m_folder.empty()) {
        return;
    }
    // Failures stay silent: if the folder or file cannot be made, the line is lost.
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    std::ofstream file(std::filesystem::path(m_folder) / "marlet.log", std::ios::app);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    file << sim::marketTimeText(now.count()) << ' ' << line << '\n';
}

// Must not hold m_mutex here, since write locks it and std::mutex is not recursive.
void ClientLog::warn(const std::string& line) {
    std::cerr << "marlet: " << line << std::endl;
    write(line);
}

}  // namespace tolm::detail
