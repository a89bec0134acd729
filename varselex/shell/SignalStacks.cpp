#include "varselex/shell/SignalStacks.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<bool> covering{false};

std::size_t StackSize()
{
    return std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(sysconf(_SC_SIGSTKSZ)));
}

// The stack this thread was given, when it had none of its own.
thread_local void* givenStack = nullptr;

void Enter()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) {
        return;
    }
    void* memory = mmap(nullptr, StackSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    const stack_t stack{memory, 0, StackSize()};
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, StackSize());
        return;
    }
    givenStack = memory;
}

void Leave()
{
    if (givenStack == nullptr) {
        return;
    }
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(givenStack, StackSize());
    givenStack = nullptr;
}

// What a wrapped thread runs; the stack goes back also when the thread exits or is cancelled, which
// unwinds through here.
struct ThreadStart {
    void* (*routine)(void*);
    void* argument;

    static void* Run(void* start)
    {
        const ThreadStart own = *static_cast<ThreadStart*>(start);
        delete static_cast<ThreadStart*>(start);
        Enter();
        struct Release {
            ~Release() { Leave(); }
        } release;
        return own.routine(own.argument);
    }
};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

CreateThread NextCreate()
{
    static const auto next = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

}  // namespace

void SignalStacks::Cover()
{
    NextCreate();
    Enter();
    covering = true;
}

// Every thread of the process is started through here, std::thread's and the libraries' among them.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    const CreateThread next = NextCreate();
    if (next == nullptr) {
        return EAGAIN;
    }
    if (!covering.load()) {
        return next(thread, attributes, routine, argument);
    }
    auto* start = new ThreadStart{routine, argument};
    const int result = next(thread, attributes, &ThreadStart::Run, start);
    if (result != 0) {
        delete start;
    }
    return result;
}
