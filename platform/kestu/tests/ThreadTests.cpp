/*
 * Checks thread naming, sleeping and the shared instance of CSingletonT with real threads and
 * clocks. The naming test renames threads of its own, so the test runner keeps its name. In its
 * second half a promise holds the thread back until the name has been set from outside.
 */
#include <kestu/CSingletonT.h>
#include <kestu/Thread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

namespace {

std::string nameOf(pthread_t thread) {
    // Linux limits a thread name to 16 bytes with the terminating zero.
    char name[16] = {};
    pthread_getname_np(thread, name, sizeof name);
    return name;
}

TEST(SetThreadName, CutsToFifteenBytes) {
    std::thread([] {
        kestu::setThreadName("netServiceClient");
        // netServiceClient has 16 bytes, one too many, and loses its last letter.
        EXPECT_EQ(nameOf(pthread_self()), "netServiceClien");
        kestu::setThreadName("netProxyClient");
        EXPECT_EQ(nameOf(pthread_self()), "netProxyClient");
        // 14 bytes, then a three-byte character that would not fit whole.
        kestu::setThreadName("abcdefghijklmn中");
        EXPECT_EQ(nameOf(pthread_self()), "abcdefghijklmn");
    }).join();

    std::promise<void> named;
    std::promise<void> done;
    std::thread other([&] {
        named.get_future().wait();
        EXPECT_EQ(nameOf(pthread_self()), "by handle");
        done.set_value();
    });
    kestu::setThreadName(other.native_handle(), "by handle");
    named.set_value();
    done.get_future().wait();
    other.join();
}

TEST(Sleep, CountsMilliseconds) {
    // NaN compares false with everything, so it must count as no wait, like zero and negative
    // times.
    for (const double nothing : {0.0, -5.0, std::nan("")}) {
        const auto took = [nothing] {
            const auto start = std::chrono::steady_clock::now();
            kestu::sleep(nothing);
            return std::chrono::steady_clock::now() - start;
        };
        // The quickest of three calls, since a loaded machine may hold up any one of them.
        EXPECT_LT(std::min({took(), took(), took()}), std::chrono::milliseconds(5)) << nothing;
    }
    const auto start = std::chrono::steady_clock::now();
    // The half shows that fractions of a millisecond are not cut off.
    kestu::sleep(20.5);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(20500));
}

struct Counted {
    Counted() { ++made; }
    static inline int made = 0;
};

TEST(CSingletonT, MakesOneInstanceForAllThreads) {
    std::vector<std::future<Counted*>> seen;
    // Eight asynchronous calls ask for the instance at about the same time, when a second one
    // could slip in.
    for (int thread = 0; thread < 8; ++thread) {
        seen.push_back(std::async(std::launch::async, [] { return kestu::CSingletonT<Counted>::instance(); }));
    }
    for (auto& instance : seen) {
        EXPECT_EQ(instance.get(), kestu::CSingletonT<Counted>::instance());
    }
    EXPECT_EQ(Counted::made, 1);
}

}  // namespace
