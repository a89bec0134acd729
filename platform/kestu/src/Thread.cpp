#include "kestu/Thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kestu {

namespace {

constexpr std::size_t longestName = 15;

std::string cutName(const std::string& name) {
    if (name.size() <= longestName) {
        return name;
    }
    std::size_t end = longestName;
    // A UTF-8 continuation byte starts no character.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

}  // namespace

void setThreadName(const std::string& name) {
    setThreadName(pthread_self(), name);
}

void setThreadName(pthread_t thread, const std::string& name) {
    pthread_setname_np(thread, cutName(name).c_str());
}

void sleep(double milliseconds) {
    if (!(milliseconds > 0)) {
        return;
    }
    // Far beyond any wait the system makes, and within what the clock's nanoseconds can count.
    constexpr double longest = 1e12;
    const double bounded = std::min(milliseconds, longest);
    std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<long long>(bounded * 1e6)));
}

}  // namespace kestu
