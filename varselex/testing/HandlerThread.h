#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace norvane::tessel::test {

// The thread of its own on which a fake backend calls its handlers, as a backend's own thread does:
// one job at a time, in the order they were given, whether run or posted.
class HandlerThread {
public:
    HandlerThread();
    // Runs what is queued, then ends the thread.
    ~HandlerThread();
    HandlerThread(const HandlerThread&) = delete;
    HandlerThread& operator=(const HandlerThread&) = delete;

    // Runs the job on the thread and returns once it has run, passing on what it throws; called on the
    // thread itself (from a handler), it runs the job at once.
    void Run(std::function<void()> job);
    // Queues the job and returns at once; what it throws is dropped.
    void Post(std::function<void()> job);
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace norvane::tessel::test
