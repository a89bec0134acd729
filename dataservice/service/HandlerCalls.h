#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace norvane::tessel::dataservice::detail {

// Keeps track of the runs of handler calls in progress. Handlers are called from a copy of their map,
// without the handler lock, so that a handler may itself register, remove, broadcast or close; a
// change of the maps then waits for the runs on other threads that began before it and may still
// call what it replaced or removed.
class HandlerCalls {
public:
    // One run of handler calls on the calling thread; begun while the handler lock is held, so that
    // it is ordered against changes, which hold it exclusively.
    class Run {
    public:
        explicit Run(HandlerCalls& calls);
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        ~Run();

    private:
        HandlerCalls& calls_;
        std::uint64_t id_;
    };

    // The point that separates the runs begun before a change from later ones; taken while the change
    // holds the handler lock exclusively.
    std::uint64_t Mark();
    // Waits until every run on another thread begun before the mark has finished. A change made from
    // inside a run does not wait for runs whose threads are waiting in a change themselves: two
    // handlers that change the maps on two threads at once would otherwise wait for each other.
    void WaitForRunsBefore(std::uint64_t mark);

private:
    bool RunsBeforeDone(std::uint64_t mark, std::thread::id self, bool insideRun) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, std::thread::id> runs_;
    // Threads that wait in a change from inside a run.
    std::multiset<std::thread::id> waitingInsideRun_;
};

}  // namespace norvane::tessel::dataservice::detail
