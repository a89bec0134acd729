#pragma once
// The thread that joins the threads of clients ended from their own delivery thread, which
// cannot join itself.

#include <functional>

namespace wirro::detail {

// Runs the job on the reaper thread, after the jobs handed over before it.
void reap(std::function<void()> job);

}  // namespace wirro::detail
