/*
 * Runs queued jobs one by one on a single thread, which sleeps on a condition variable while the
 * queue is empty.
 */
#include "varselex/testing/HandlerThread.h"

namespace norvane::tessel::test {

HandlerThread::HandlerThread() : thread_([this] { Loop(); }) {}

HandlerThread::~HandlerThread()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HandlerThread::Run(std::function<void()> job)
{
    // Waiting here for a queued job would block the very thread that has to run it.
    if (std::this_thread::get_id() == Id()) {
        job();
        return;
    }
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(task));
    }
    wake_.notify_all();
    // Rethrows what the job threw, which the task stored in its future.
    done.get();
}

void HandlerThread::Post(std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job));
    }
    wake_.notify_all();
}

void HandlerThread::Loop()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        // Tested instead of ending_, so jobs still queued at destruction run first.
        if (jobs_.empty()) {
            return;
        }
        std::packaged_task<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked so that the job can call Post.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace norvane::tessel::test
