#pragma once

#include <mutex>
#include <string>

namespace tolm::detail {

// The client's connection log: one dated line per event in marlet.log of the application data
// folder, once a folder is set. Warnings also go to standard error. No secret is ever written.
class ClientLog {
public:
    void setFolder(const std::string& folder);
    void write(const std::string& line);
    void warn(const std::string& line);

private:
    std::mutex m_mutex;
    std::string m_folder;
};

}  // namespace tolm::detail
