#pragma once
// The delivery thread of a client: runs the posted jobs one after another, in order.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace wirro::detail {

// Runs a client's callbacks in order on a thread of its own.
class DeliveryQueue {
public:
    DeliveryQueue();
    ~DeliveryQueue();
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;

    // Dropped once the queue is retired.
    void post(std::function<void()> job);
    // Drops the queued jobs; the thread ends after the job it is running.
    void retire();
    void join();
    bool onDeliveryThread() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_retired = false;
    std::thread m_thread;
};

}  // namespace wirro::detail
