#pragma once

#include <chrono>

namespace norvane::tessel::thirdbackend::detail {

// The update backend's timer periods: the keep-alive that holds its worker loop open, and the
// progress report of a running download. Timers armed later use the periods set; tests shorten them.
struct UpdateTimerPeriods {
    std::chrono::milliseconds keepAlive{5000};
    std::chrono::milliseconds progress{1000};
};

UpdateTimerPeriods GetUpdateTimerPeriods();
void SetUpdateTimerPeriods(const UpdateTimerPeriods& periods);

}  // namespace norvane::tessel::thirdbackend::detail
