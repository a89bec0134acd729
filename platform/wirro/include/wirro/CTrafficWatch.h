#pragma once
// Counts of the messages a program records by name, with their bytes. Safe from any thread.

#include <map>
#include <mutex>
#include <string>

namespace wirro {

// Message counts and bytes by name.
class CTrafficWatch {
public:
    struct Entry {
        long long count = 0;
        double bytes = 0;
    };

    void watch(const std::string& name, const double& bytes);

    // The entry of the name, zero when nothing was recorded under it.
    Entry entry(const std::string& name) const;
    std::map<std::string, Entry> entries() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

}  // namespace wirro
