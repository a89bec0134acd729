/*
 * Keeps a call count and byte total per name, behind one mutex so that threads can record and read
 * together.
 */
#include "wirro/CTrafficWatch.h"

namespace wirro {

void CTrafficWatch::watch(const std::string& name, const double& bytes) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    Entry& entry = m_entries[name];
    ++entry.count;
    entry.bytes += bytes;
}

CTrafficWatch::Entry CTrafficWatch::entry(const std::string& name) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(name);
    // An unknown name yields a default Entry and is not added to the map.
    return found == m_entries.end() ? Entry() : found->second;
}

std::map<std::string, CTrafficWatch::Entry> CTrafficWatch::entries() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

}  // namespace wirro
