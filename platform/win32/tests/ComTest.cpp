/*
 * Checks that per-thread initialisation runs the registered enter and leave hooks once per thread,
 * however deeply the calls nest. The fixture registers hooks that write named lines to a shared
 * journal; a test then initialises and uninitialises on its own thread or on new ones and compares
 * the lines. New threads are joined before the journal is read, so their lines are complete.
 */
#include "platform/win32/Com.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the hooks of one test did, from every thread.
class HookJournal {
public:
    void Write(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ThreadHooksTest : public ::testing::Test {
protected:
    int Add(const std::string& name)
    {
        const int id = win32::AddThreadHooks([this, name] { journal.Write("enter " + name); },
                                             [this, name] { journal.Write("leave " + name); });
        ids_.push_back(id);
        return id;
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must go before it does; an id that a test has
        // already removed is passed again here.
        for (const int id : ids_) {
            win32::RemoveThreadHooks(id);
        }
    }

    HookJournal journal;

private:
    std::vector<int> ids_;
};

TEST_F(ThreadHooksTest, NestedInitialisationEntersOnceAndLeavesInReverseOrder)
{
    Add("a");
    Add("b");
    std::thread([] {
        win32::CoInitialize();
        win32::CoInitialize();
        win32::CoUninitialize();
        win32::CoUninitialize();
        // Unbalanced: nothing more happens.
        win32::CoUninitialize();
    }).join();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"enter a", "enter b", "leave b", "leave a"}));
}

TEST_F(ThreadHooksTest, EachThreadLeavesExactlyTheHooksItEntered)
{
    const int a = Add("a");
    win32::CoInitialize();
    Add("late");
    // Removal does not cancel a leave already owed: this thread entered "a" but not "late", which
    // was added after its CoInitialize, so only "leave a" follows.
    win32::RemoveThreadHooks(a);
    win32::CoUninitialize();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"enter a", "leave a"}));

    std::thread([] {
        win32::CoInitialize();
        win32::CoUninitialize();
    }).join();
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"enter late", "leave late"}));
}

TEST_F(ThreadHooksTest, ThreadsAreIndependent)
{
    Add("a");
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([] {
            win32::CoInitialize();
            win32::CoUninitialize();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The threads interleave freely, so the counts are fixed but the order is not.
    std::vector<std::string> lines = journal.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "enter a"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "leave a"), 3);
}

}  // namespace
