/*
 * Runs posted jobs and timer handlers one at a time on a single thread. The work guard keeps that
 * thread waiting while nothing is queued, until stop() ends the loop. The thread holds its own
 * reference to the context, so it can finish a job even after the loop object is gone.
 */
#include "dornloginmodule/detail/SessionLoop.h"

#include "dornloginmodule/detail/SdkLog.h"

#include <kestu/Thread.h>

#include <boost/asio/post.hpp>

namespace Dorn_SDK::detail {

namespace {

// Runs the loop until it is stopped, going on after a job that threw.
void runLoop(const void* loop, boost::asio::io_context& context) {
    // An exception leaves run() without stopping the context, so run() can simply be called again.
    for (;;) {
        try {
            context.run();
            return;
        } catch (const std::exception& error) {
            DORN_LOG_WARN(loop, "Dorn_SDK::detail::SessionLoop::run", "a job of the session loop failed: %1%",
                          std::string(error.what()));
        } catch (...) {
            DORN_LOG_WARN(loop, "Dorn_SDK::detail::SessionLoop::run", "a job of the session loop failed");
        }
    }
}

}  // namespace

SessionLoop::SessionLoop(const std::string& threadName)
    : m_context(std::make_shared<boost::asio::io_context>()), m_work(boost::asio::make_work_guard(*m_context)) {
    m_thread = std::thread([context = m_context, threadName, loop = static_cast<const void*>(this)] {
        kestu::setThreadName(threadName);
        runLoop(loop, *context);
    });
}

SessionLoop::~SessionLoop() {
    stop();
}

void SessionLoop::post(std::function<void()> job) {
    boost::asio::post(*m_context, std::move(job));
}

void SessionLoop::stop() {
    std::call_once(m_stopped, [this] {
        m_work.reset();
        m_context->stop();
        // A thread cannot join itself, so a stop from inside a job detaches it instead.
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else if (m_thread.joinable()) {
            m_thread.join();
        }
    });
}

SessionTimer::SessionTimer(SessionLoop& loop) : m_timer(loop.context()) {}

void SessionTimer::arm(std::chrono::milliseconds after, Handler handler) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_timer.expires_after(after);
    m_timer.async_wait(std::move(handler));
}

void SessionTimer::cancel() {
    // A steady_timer may not be used from several threads at once. A handler already queued as
    // expired still runs without an error code after this.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_timer.cancel();
}

}  // namespace Dorn_SDK::detail
