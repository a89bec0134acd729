/*
 * Runs one worker thread that sleeps on a condition variable until it is told to stop. Start
 * launches the worker and waits for its signal; Stop sets a flag, wakes the worker and joins it.
 * The mutex guards both flags and the wait.
 */
#include "dataservice/service/TaskExecutor.h"

#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <queue>
#include <string>
#include <thread>

namespace norvane::tessel::dataservice {

class Task::Impl {
public:
    std::wstring id = Utility::GetUuid();
};

Task::Task()
    : impl_(std::make_unique<Impl>())
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Task::~Task() = default;

class TaskExecutor::Impl {
public:
    explicit Impl(int count) : count(count) {}

    void Work(std::promise<void>& started)
    {
        std::unique_lock lock(mutex);
        started.set_value();
        // The condition is checked before sleeping, so a stop requested earlier ends the wait at
        // once.
        wake.wait(lock, [this] { return stop || !tasks.empty(); });
    }

    // The number of workers asked for; one runs.
    int count;
    bool stop = false;
    bool everStarted = false;
    std::thread worker;
    std::queue<std::shared_ptr<Task>> tasks;
    std::mutex mutex;
    std::condition_variable wake;
};

TaskExecutor::TaskExecutor(int count)
    : impl_(std::make_unique<Impl>(count))
{
}

TaskExecutor::~TaskExecutor()
{
    Stop();
}

void TaskExecutor::Start()
{
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->everStarted) {
            TESSEL_LOG(Warn) << L"The executor was started before; it starts once only.";
            return;
        }
        impl_->everStarted = true;
    }
    // The lock is released by now: Work takes the same mutex before it signals, so waiting with it
    // held would deadlock.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    impl_->worker = std::thread([this, &started] { impl_->Work(started); });
    running.wait();
}

void TaskExecutor::AddTask(const std::shared_ptr<Task>&)
{
}

void TaskExecutor::Stop()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    // The worker must retake the mutex to leave its wait, so the join happens outside the lock.
    // After a join the thread is no longer joinable, which makes a repeated Stop harmless.
    impl_->wake.notify_all();
    if (impl_->worker.joinable()) {
        impl_->worker.join();
    }
}

}  // namespace norvane::tessel::dataservice
