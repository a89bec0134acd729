/*
 * Holds one process-wide set of timer periods behind a mutex; whole structs are copied in and out,
 * so no reader sees a half-made change.
 */
#include "backendthird/detail/UpdateTimerPeriods.h"

#include <mutex>

namespace norvane::tessel::thirdbackend::detail {

namespace {

std::mutex periodsLock;
UpdateTimerPeriods periods;

}  // namespace

UpdateTimerPeriods GetUpdateTimerPeriods()
{
    std::lock_guard lock(periodsLock);
    return periods;
}

void SetUpdateTimerPeriods(const UpdateTimerPeriods& value)
{
    std::lock_guard lock(periodsLock);
    periods = value;
}

}  // namespace norvane::tessel::thirdbackend::detail
