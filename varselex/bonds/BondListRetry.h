#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace norvane::tessel::test {

// Fetches the bond list again while the session has none: on a thread of its own, every period (60 s
// unless a test shortens it) a download runs while the bond table is empty, until one fills it; then
// arrived is called once, on that thread. The thread ends with the object, a download under way with it.
class BondListRetry {
public:
    explicit BondListRetry(std::function<void()> arrived);
    ~BondListRetry();
    BondListRetry(const BondListRetry&) = delete;
    BondListRetry& operator=(const BondListRetry&) = delete;

    // The period of the retries that start from now on.
    static void SetPeriod(std::chrono::milliseconds period);
    static std::chrono::milliseconds GetPeriod();

private:
    void Run(std::chrono::milliseconds period);
    bool Stopped();

    std::function<void()> arrived_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // Last, so that it starts after the state it uses.
    std::thread thread_;
};

}  // namespace norvane::tessel::test
