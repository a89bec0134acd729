/*
 * Drives one data service from several threads, then compares what is left with values worked out
 * beforehand. In the first test each thread has its own keys and group, so it can expect to read
 * back what it has just written although all share one service and one file. In the second, one
 * thread replaces a handler while another subscribes. Both make their last checks after the joins,
 * when timing no longer matters.
 */
#include "DataServiceTestSupport.h"

#include "dataservice/service/LocalStorageFormat.h"

#include <atomic>
#include <thread>

namespace norvane::tessel::dataservice::test {

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 200;
// Divides kRounds evenly, 200 / 8 = 25, so the last eight rounds fill slots 0 to 7 in order; the
// expected values below depend on that.
constexpr int kKeysPerThread = 8;

std::wstring KeyOf(int thread, int slot)
{
    return L"t" + std::to_wstring(thread) + L"-" + std::to_wstring(slot);
}

using ConcurrencyTest = DataServiceTest;

// Storage, groups and index subscriptions used from four threads at once; the file written last holds
// exactly what memory holds.
TEST_F(ConcurrencyTest, FourThreadsSetGetAndFlush)
{
    std::atomic<int> broadcasts{0};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it; the
        // counters are captured by reference and outlive the joins.
        threads.emplace_back([&, thread] {
            const std::wstring group = L"group-" + std::to_wstring(thread);
            for (int round = 0; round < kRounds; ++round) {
                const std::wstring key = KeyOf(thread, round % kKeysPerThread);
                const std::wstring value = std::to_wstring(round);
                service_->SetLocalStorageItem(key, value);
                // No other thread writes this key, so a different value means a lost or misplaced
                // write.
                if (service_->GetLocalStorageItem(key) != value) {
                    ++mismatches;
                }
                service_->SetSessionStorageItem(key, value);
                // Reads a neighbour's key only to overlap with its writes; what it finds depends
                // on timing and is ignored.
                service_->GetSessionStorageItem(KeyOf((thread + 1) % kThreads, round % kKeysPerThread));
                if (round % 10 == 0) {
                    service_->FlushLocalStorage();
                }
                if (round % 25 == 0) {
                    // Slot 8 is never written, since the slots run from 0 to 7, so this removal
                    // competes with the writes without touching an expected item.
                    service_->RemoveLocalStorageItem(KeyOf(thread, kKeysPerThread));
                }
                if (round % 20 == 0) {
                    service_->SetBroadcastEventHandler(group, [&](const std::wstring&, const std::wstring&) { ++broadcasts; });
                    service_->SetQXIndexEventHandler(group, [](TickType, std::shared_ptr<QXIndexSnapShot>&) {});
                    service_->SubscribeIndexData(L"000001.SH.S");
                    service_->BroadcastMessage(L"/concurrency", group);
                    service_->RemoveGroup(group);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(broadcasts, 0);
    // The last flush inside the threads is in round 190, so values of rounds 191 to 199 may still
    // be in memory only.
    service_->FlushLocalStorage();

    StorageMap expected;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int slot = 0; slot < kKeysPerThread; ++slot) {
            // 200 - 8 + slot: slot 0 was last written in round 192 and slot 7 in round 199.
            const int lastRound = kRounds - kKeysPerThread + slot;
            expected.emplace(KeyOf(thread, slot), std::to_wstring(lastRound));
        }
    }
    StorageMap written;
    DecodeLocalStorage(ReadFile(StorageFile()), written);
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(std::filesystem::exists(StorageTemporary()));
}

// The index handler's group is written by one thread while another subscribes under it; the
// ThreadSanitizer build (scripts/sanitize tsan) sees any access outside the handler lock.
TEST_F(ConcurrencyTest, IndexSubscriptionsReadTheGroupWhileItChanges)
{
    std::thread subscriber([&] {
        for (int round = 0; round < 500; ++round) {
            service_->SubscribeIndexData(L"000001.SH.S");
        }
    });
    for (int round = 0; round < 500; ++round) {
        service_->SetQXIndexEventHandler(L"index-group-" + std::to_wstring(round % 3), [](TickType, std::shared_ptr<QXIndexSnapShot>&) {});
    }
    subscriber.join();
    // Neither left a lock held.
    std::vector<std::wstring> heard;
    service_->SetBroadcastEventHandler(L"done", [&](const std::wstring& name, const std::wstring&) { heard.push_back(name); });
    service_->BroadcastMessage(L"/done", L"");
    EXPECT_EQ(heard, std::vector<std::wstring>{L"/done"});
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
