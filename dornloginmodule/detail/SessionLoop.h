#pragma once
// The event loop of one login session: a thread of its own runs it, with the session's timers and
// the work posted to it. A job that throws is logged and the loop goes on with the next.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Dorn_SDK::detail {

// The loop and its thread.
class SessionLoop {
public:
    explicit SessionLoop(const std::string& threadName);
    // stop.
    ~SessionLoop();
    SessionLoop(const SessionLoop&) = delete;
    SessionLoop& operator=(const SessionLoop&) = delete;

    void post(std::function<void()> job);
    // Ends the loop: pending waits and jobs never run, and the thread has ended when this returns.
    // Called on the loop's own thread, the thread ends once the running job returns.
    void stop();

    boost::asio::io_context& context() { return *m_context; }

private:
    // Shared with the thread, which may outlive the loop object when stopped from inside a job.
    std::shared_ptr<boost::asio::io_context> m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::thread m_thread;
    std::once_flag m_stopped;
};

// A deadline timer of the loop that any thread may arm and cancel: the calls on it are serialised.
class SessionTimer {
public:
    using Handler = std::function<void(const boost::system::error_code&)>;

    explicit SessionTimer(SessionLoop& loop);

    // Replaces a pending wait, whose handler then runs cancelled.
    void arm(std::chrono::milliseconds after, Handler handler);
    void cancel();

private:
    std::mutex m_mutex;
    boost::asio::steady_timer m_timer;
};

}  // namespace Dorn_SDK::detail
