/*
 * Runs posted jobs on one thread of its own, in the order they came, so a poster does not wait for
 * its job. The mutex guards the queue and both flags, and one condition variable wakes the worker
 * as well as waitIdle. Once stop has set its flag, later posts are dropped.
 */
#include "Delivery.h"

#include <exception>

namespace tolm::detail {

Delivery::Delivery(std::function<void(const std::string&)> report)
    : m_report(std::move(report)), m_thread([this] { run(); }) {}

Delivery::~Delivery() {
    stop();
    if (m_thread.joinable()) {
        if (onThread()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

void Delivery::post(Job job) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void Delivery::stop() {
    // Declared outside the lock's block, so the dropped jobs and their captures are destroyed
    // after the mutex is free.
    std::deque<Job> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_changed.notify_all();
}

void Delivery::join() {
    if (m_thread.joinable() && !onThread()) {
        m_thread.join();
    }
}

bool Delivery::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_stopping || (m_jobs.empty() && !m_running); });
}

void Delivery::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping) {
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& error) {
            m_report(std::string("a callback threw: ") + error.what());
        } catch (...) {
            m_report("a callback threw");
        }
        // Frees the job's captures before m_running falls; a waitIdle that sees the queue idle
        // then knows they are gone.
        job = nullptr;
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

}  // namespace tolm::detail
