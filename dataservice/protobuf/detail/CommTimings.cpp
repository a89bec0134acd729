/*
 * Keeps one process-wide set of timings behind a mutex and hands out copies, so a later change
 * leaves the copies already taken as they were.
 */
#include "dataservice/protobuf/detail/CommTimings.h"

#include <mutex>
#include <utility>

namespace norvane::tessel::comm::detail {

namespace {

struct TimingsSlot {
    std::mutex mutex;
    CommTimings timings;
};

TimingsSlot& TheTimingsSlot()
{
    // Built on first use, with the default waits.
    static TimingsSlot slot;
    return slot;
}

}  // namespace

CommTimings SetCommTimings(const CommTimings& timings)
{
    TimingsSlot& slot = TheTimingsSlot();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.timings, timings);
}

CommTimings GetCommTimings()
{
    TimingsSlot& slot = TheTimingsSlot();
    std::lock_guard lock(slot.mutex);
    return slot.timings;
}

}  // namespace norvane::tessel::comm::detail
