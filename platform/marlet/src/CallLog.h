#pragma once

#include "marlet/sim/Control.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tolm::detail {

// The log of the client's calls that the simulation's control interface shows: the newest
// calls, kept in memory only. The program keeps its client for as long as it runs, so the log
// holds few enough calls to stay small.
class CallLog {
public:
    static constexpr std::size_t kKept = 1024;

    void record(sim::Call call);
    std::vector<sim::Call> calls() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<sim::Call> m_calls;
};

}  // namespace tolm::detail
