#pragma once

// What tests of a thread's queue wait for: the thread asleep with nothing to do.

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace win32::test {

// Waits until the thread (a kernel thread id) sleeps in its queue's poll, which it does only with
// nothing queued and no quit waiting; false after 10 s.
inline bool WaitUntilAsleepInPoll(pid_t thread)
{
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(path);
        long call = -1;
        if (file >> call && (call == SYS_poll || call == SYS_ppoll)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace win32::test
