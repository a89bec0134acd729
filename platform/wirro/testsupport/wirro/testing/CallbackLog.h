#pragma once
// The calls that reached RPC callbacks, recorded from any thread for a test to wait on and read.

#include <wirro/RPCClient.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wirro::testing {

// Records the calls of RPC callbacks.
class CallbackLog {
public:
    // One call of a callback, with the thread it ran on.
    struct Call {
        bson::BSONObj result;
        bson::BSONObj error;
        bool flag = false;
        std::thread::id thread;
    };

    // A callback that records its calls here; run, when given, runs inside it after the record.
    RPCCallback callback(std::function<void(const Call&)> run = nullptr);

    std::vector<Call> calls() const;
    std::size_t size() const;
    // Waits until count calls have come; false when the time runs out first.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

// Polls until the condition holds or the time is up; the condition's last answer.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The "code" of an error document, 0 without one.
int errorCode(const bson::BSONObj& error);
// Its "error" text, converted from GBK to UTF-8.
std::string errorText(const bson::BSONObj& error);

}  // namespace wirro::testing
