/*
 * Holds the waiting requests in a map ordered by sequence number and moves them out to the caller
 * without running their handlers. It takes no lock, so its calls must not overlap across threads.
 */
#include "dataservice/protobuf/detail/RequestTable.h"

#include <utility>

namespace norvane::tessel::comm::detail {

void RequestTable::Register(Entry entry)
{
    const std::int32_t sequence = entry.sequence;
    entries_.insert_or_assign(sequence, std::move(entry));
}

std::optional<RequestTable::Entry> RequestTable::Take(std::int32_t sequence)
{
    auto found = entries_.find(sequence);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    Entry entry = std::move(found->second);
    entries_.erase(found);
    return entry;
}

std::vector<RequestTable::Entry> RequestTable::TakeExpired(Clock::time_point now, Clock::duration timeout)
{
    std::vector<Entry> expired;
    for (auto at = entries_.begin(); at != entries_.end();) {
        // Strictly longer: with a timeout of 30 s, an entry exactly 30 s old stays for a later
        // call.
        if (now - at->second.registered > timeout) {
            expired.push_back(std::move(at->second));
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            at = entries_.erase(at);
        } else {
            ++at;
        }
    }
    return expired;
}

std::vector<RequestTable::Entry> RequestTable::TakeAll()
{
    std::vector<Entry> all;
    all.reserve(entries_.size());
    for (auto& [sequence, entry] : entries_) {
        all.push_back(std::move(entry));
    }
    entries_.clear();
    return all;
}

}  // namespace norvane::tessel::comm::detail
