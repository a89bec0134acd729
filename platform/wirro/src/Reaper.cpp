/*
 * Runs handed-over jobs in order on a single background thread, which the first call to reap()
 * starts. Callers only queue a job and return without waiting for it.
 */
#include "Reaper.h"

#include <kestu/Thread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wirro::detail {

namespace {

// Lives as long as the process: a client may end at any time before it exits.
class Reaper {
public:
    Reaper() { std::thread([this] { run(); }).detach(); }

    void add(std::function<void()> job) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void run() {
        kestu::setThreadName("wirro-reaper");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Called without the mutex, so a job may itself call reap(). It must not throw, since
            // nothing here catches.
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};

}  // namespace

void reap(std::function<void()> job) {
    // Never deleted, so the detached thread still has its mutex and queue while statics are
    // destroyed at exit.
    static Reaper* const reaper = new Reaper();
    reaper->add(std::move(job));
}

}  // namespace wirro::detail
