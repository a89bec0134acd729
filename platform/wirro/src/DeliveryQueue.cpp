/*
 * Runs posted jobs one at a time, in the order posted, on a thread the constructor starts. post()
 * and retire() change the queue and the retired flag under one mutex and wake run(), which takes a
 * job, releases the mutex and calls it. Retiring is final: later posts are dropped.
 */
#include "DeliveryQueue.h"

#include "wirro/detail/Log.h"

#include <kestu/Thread.h>

#include <exception>

namespace wirro::detail {

DeliveryQueue::DeliveryQueue() : m_thread([this] { run(); }) {}

DeliveryQueue::~DeliveryQueue() {
    retire();
    join();
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

void DeliveryQueue::post(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_retired) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DeliveryQueue::retire() {
    // Declared outside the lock's scope, so the dropped jobs and whatever they captured are
    // destroyed after the mutex is released.
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_retired = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_one();
}

void DeliveryQueue::join() {
    // A thread cannot join itself, so a call made from within a job returns without waiting.
    if (m_thread.joinable() && !onDeliveryThread()) {
        m_thread.join();
    }
}

bool DeliveryQueue::onDeliveryThread() const {
    return std::this_thread::get_id() == m_thread.get_id();
}

void DeliveryQueue::run() {
    kestu::setThreadName("wirro-delivery");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_retired || !m_jobs.empty(); });
            if (m_retired) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& error) {
            logWarn(std::string("a callback threw: ") + error.what());
        } catch (...) {
            logWarn("a callback threw");
        }
    }
}

}  // namespace wirro::detail
