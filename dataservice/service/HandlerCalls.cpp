/*
 * Numbers runs in the order they begin, so a mark splits them: with runs 0 and 1 begun, Mark gives
 * 2, and a run begun later gets 2 or more and is not waited for. The constructor and destructor of
 * Run maintain the table that WaitForRunsBefore watches.
 */
#include "dataservice/service/HandlerCalls.h"

#include <algorithm>

namespace norvane::tessel::dataservice::detail {

HandlerCalls::Run::Run(HandlerCalls& calls)
    : calls_(calls)
{
    std::lock_guard lock(calls_.mutex_);
    id_ = calls_.next_++;
    calls_.runs_.emplace(id_, std::this_thread::get_id());
}

HandlerCalls::Run::~Run()
{
    {
        std::lock_guard lock(calls_.mutex_);
        calls_.runs_.erase(id_);
    }
    calls_.changed_.notify_all();
}

std::uint64_t HandlerCalls::Mark()
{
    std::lock_guard lock(mutex_);
    return next_;
}

void HandlerCalls::WaitForRunsBefore(std::uint64_t mark)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    const bool insideRun = std::any_of(runs_.begin(), runs_.end(), [&](const auto& run) { return run.second == self; });
    if (insideRun) {
        waitingInsideRun_.insert(self);
        // Wakes the other waiters, whose condition may now hold because this thread's runs no
        // longer count for them.
        changed_.notify_all();
    }
    changed_.wait(lock, [&] { return RunsBeforeDone(mark, self, insideRun); });
    if (insideRun) {
        // Erases one entry by iterator; erasing by value would remove every entry of this thread.
        waitingInsideRun_.erase(waitingInsideRun_.find(self));
    }
}

bool HandlerCalls::RunsBeforeDone(std::uint64_t mark, std::thread::id self, bool insideRun) const
{
    for (auto run = runs_.begin(); run != runs_.end() && run->first < mark; ++run) {
        if (run->second == self || (insideRun && waitingInsideRun_.count(run->second) > 0)) {
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace norvane::tessel::dataservice::detail
