#include "varselex/shell/SignalStacks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>

// AddressSanitizer gives every thread an alternate stack of its own unless told not to: these tests
// are about the program's.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}

namespace {

// Makes the next allocation of the calling thread fail, as when memory runs out.
thread_local bool failNextAllocation = false;

}  // namespace

// Every allocation of this program goes through here, to fail on demand; freed with free.
void* operator new(std::size_t size)
{
    if (std::exchange(failNextAllocation, false)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// The mapping of /proc/self/maps that holds the address: its start, end and permissions.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;
};

std::optional<Mapping> MappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        Mapping mapping;
        char dash = 0;
        fields >> std::hex >> mapping.start >> dash >> mapping.end >> mapping.permissions;
        if (at >= mapping.start && at < mapping.end) {
            return mapping;
        }
    }
    return std::nullopt;
}

class SignalStacksTest : public ::testing::Test {
protected:
    void SetUp() override { SignalStacks::Cover(); }
};

// A thread started once the process is covered runs with a stack of its own, a page that nothing may
// touch below it; the stack is gone once the thread has ended.
TEST_F(SignalStacksTest, AThreadsStackHasAGuardPageBelowItAndGoesWithTheThread)
{
    stack_t stack{};
    std::optional<Mapping> below;
    std::optional<Mapping> own;
    std::thread([&] {
        sigaltstack(nullptr, &stack);
        below = MappingOf(static_cast<char*>(stack.ss_sp) - 1);
        own = MappingOf(stack.ss_sp);
    }).join();
    ASSERT_FALSE(stack.ss_flags & SS_DISABLE);
    const auto start = reinterpret_cast<std::uintptr_t>(stack.ss_sp);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->permissions, "---p");
    EXPECT_EQ(below->end, start);
    EXPECT_EQ(below->end - below->start, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->permissions, "rw-p");
    EXPECT_GE(own->end, start + stack.ss_size);
    EXPECT_FALSE(MappingOf(stack.ss_sp)) << "the stack outlived its thread";
}

std::atomic<std::uintptr_t> handledAt{0};

void NoteWhereHandled(int)
{
    int local = 0;
    handledAt = reinterpret_cast<std::uintptr_t>(&local);
}

// Raises a signal from its destructor, which runs after the thread's start routine has returned,
// and notes the stack it finds then.
struct RaisingOnDestruction {
    stack_t* seen;
    ~RaisingOnDestruction()
    {
        sigaltstack(nullptr, seen);
        raise(SIGUSR1);
    }
};

// A thread-local object's destructor runs after the thread's start routine; a signal it takes still
// runs on the thread's own stack, which goes only after it.
TEST_F(SignalStacksTest, ASignalInAThreadLocalDestructorRunsOnTheThreadsStack)
{
    struct sigaction action{};
    action.sa_handler = &NoteWhereHandled;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    struct sigaction before{};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    stack_t seen{};
    std::thread([&seen] {
        static thread_local RaisingOnDestruction raising{&seen};
        (void)raising;
    }).join();
    sigaction(SIGUSR1, &before, nullptr);
    ASSERT_FALSE(seen.ss_flags & SS_DISABLE) << "the stack was gone before the thread's objects";
    const auto start = reinterpret_cast<std::uintptr_t>(seen.ss_sp);
    EXPECT_GE(handledAt.load(), start);
    EXPECT_LT(handledAt.load(), start + seen.ss_size);
}

// A thread whose start cannot be recorded for lack of memory is not started, and the caller hears so
// as from the system, not by an exception through the C interface.
TEST_F(SignalStacksTest, ACreationWithoutMemoryFailsWithEAGAIN)
{
    pthread_t thread{};
    int result = 0;
    failNextAllocation = true;
    EXPECT_NO_THROW(result = pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr));
    failNextAllocation = false;
    EXPECT_EQ(result, EAGAIN);
}

}  // namespace
