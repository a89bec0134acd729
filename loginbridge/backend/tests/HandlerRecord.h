#pragma once
// What the login backend's tests share: a record of the calls that reached handlers, from any
// thread, and the handlers that write into it.

#include "loginbridge/backend/DORNLoginBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::dornlogin::testing {

using namespace std::chrono_literals;

// One call of a handler: who was called, the status or result (the length for a picture) and the
// bytes it received.
struct HandlerCall {
    std::string handler;
    int number = 0;
    std::string bytes;

    bool operator==(const HandlerCall& other) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HandlerCall& call)
{
    return out << call.handler << '(' << call.number << ", " << ::testing::PrintToString(call.bytes) << ')';
}

// The calls of handlers, recorded from any thread.
class HandlerRecord {
public:
    void Add(HandlerCall call)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }

    std::vector<HandlerCall> Calls() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

    // The calls of the named handler.
    std::vector<HandlerCall> CallsOf(const std::string& handler) const
    {
        std::vector<HandlerCall> calls;
        for (const HandlerCall& call : Calls()) {
            if (call.handler == handler) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    // Waits until a call satisfies the condition; false when the time runs out first.
    template <typename Condition>
    bool WaitFor(Condition condition, std::chrono::milliseconds timeout = 10s) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const HandlerCall& call : calls_) {
                if (condition(call)) {
                    return true;
                }
            }
            return false;
        });
    }

    bool WaitForCall(const HandlerCall& expected, std::chrono::milliseconds timeout = 10s) const
    {
        return WaitFor([&](const HandlerCall& call) { return call == expected; }, timeout);
    }

    void Clear()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

    dataservice::LoginBackend::LoginMsgHandler Status(const std::string& handler)
    {
        return [this, handler](int status, std::string text) { Add({handler, status, std::move(text)}); };
    }
    dataservice::LoginBackend::ChangePwdMsgHandler Password(const std::string& handler)
    {
        return [this, handler](int result, std::string text) { Add({handler, result, std::move(text)}); };
    }
    // Keeps the whole buffer, so that a test sees the bytes after the length as well.
    dataservice::LoginBackend::PinDataHandler WholePicture(const std::string& handler)
    {
        return [this, handler](const char* data, int length) {
            Add({handler, length, std::string(data, DORNLoginBackend::kPinDataSize)});
        };
    }
    // Keeps the bytes the length names.
    dataservice::LoginBackend::PinDataHandler Picture(const std::string& handler)
    {
        return [this, handler](const char* data, int length) {
            Add({handler, length, std::string(data, static_cast<std::size_t>(length))});
        };
    }

    // Registers a recording handler of each of the three kinds under the name; their calls are
    // recorded as the name followed by ":status", ":picture" and ":password".
    void RegisterAll(dataservice::LoginBackend& backend, const std::string& name)
    {
        const std::wstring key(name.begin(), name.end());
        backend.SetLoginMsgEventHandler(key, Status(name + ":status"));
        backend.SetPinDataEventHandler(key, Picture(name + ":picture"));
        backend.SetChangePwdMsgEventHandler(key, Password(name + ":password"));
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<HandlerCall> calls_;
};

}  // namespace norvane::tessel::dornlogin::testing
