/*
 * Records callback calls under a mutex and wakes waiting tests through a condition variable, with
 * helpers that poll a condition and unpack error documents. A callback holds a pointer to its log,
 * so the log must live until the last expected call has been recorded.
 */
#include "wirro/testing/CallbackLog.h"

#include <kestu/Charset.h>
#include <kestu/RQError.h>

namespace wirro::testing {

RPCCallback CallbackLog::callback(std::function<void(const Call&)> run) {
    return [this, run](const bson::BSONObj& result, const bson::BSONObj& error, const bool& flag) {
        // Owned copies keep the documents readable after the caller's buffers are gone.
        const Call call{result.getOwned(), error.getOwned(), flag, std::this_thread::get_id()};
        {
            // Notified under the lock: once a waiter has seen the call, the log may go.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
            m_changed.notify_all();
        }
        // Runs without the lock, so run may itself call size() or calls(). It uses the local call
        // and the lambda's own copy of run, not the log's members.
        if (run) {
            run(call);
        }
    };
}

std::vector<CallbackLog::Call> CallbackLog::calls() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::size_t CallbackLog::size() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

bool CallbackLog::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Calls that came before the wait count too, since the predicate is tested first.
    return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last test, in case the condition became true during the final sleep.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int errorCode(const bson::BSONObj& error) {
    kestu::RQError parsed;
    parsed.bsonValueFromObj(error);
    return parsed.code();
}

std::string errorText(const bson::BSONObj& error) {
    kestu::RQError parsed;
    parsed.bsonValueFromObj(error);
    std::string text = parsed.errorMsg();
    kestu::safeGbk2Utf8(text);
    return text;
}

}  // namespace wirro::testing
