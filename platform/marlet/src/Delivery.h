#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tolm::detail {

// The client's delivery thread: it runs queued jobs one at a time, in order. A job that throws
// is reported and the next one runs.
class Delivery {
public:
    using Job = std::function<void()>;

    explicit Delivery(std::function<void(const std::string&)> report);
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

    void post(Job job);
    // Drops what is queued and ends the thread after the job that is running.
    void stop();
    // Waits for the thread to end; not on the thread itself.
    void join();
    // Waits until nothing is queued or running; false after the timeout.
    bool waitIdle(std::chrono::milliseconds timeout);
    bool onThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::function<void(const std::string&)> m_report;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace tolm::detail
