#include "varselex/shell/SignalStacks.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<bool> covering{false};

std::size_t PageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Whole pages.
std::size_t StackSize()
{
    const std::size_t wanted = std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(sysconf(_SC_SIGSTKSZ)));
    return (wanted + PageSize() - 1) / PageSize() * PageSize();
}

// The mapping of a thread's stack: a guard page and the stack above it.
std::size_t MappingSize()
{
    return PageSize() + StackSize();
}

// Holds each covered thread's mapping; its destructor gives the mapping back when the thread ends.
// Key destructors run after those of the thread's thread-local objects, so a fault in one of those
// still finds the stack, and nothing runs on the stack once it is gone: it is switched off first.
pthread_key_t stackKey;

void GiveBack(void* mapping)
{
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    if (sigaltstack(&off, nullptr) == 0) {
        munmap(mapping, MappingSize());
    }
}

void Enter()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) {
        return;
    }
    void* mapping = mmap(nullptr, MappingSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) {
        return;
    }
    // Below the stack, which grows down: a handler that overruns it faults there instead of writing
    // over whatever is mapped below.
    const stack_t stack{static_cast<char*>(mapping) + PageSize(), 0, StackSize()};
    if (mprotect(mapping, PageSize(), PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, MappingSize());
        return;
    }
    if (pthread_setspecific(stackKey, mapping) != 0) {
        GiveBack(mapping);
    }
}

// What a wrapped thread runs.
struct ThreadStart {
    void* (*routine)(void*);
    void* argument;

    static void* Run(void* start)
    {
        const ThreadStart own = *static_cast<ThreadStart*>(start);
        delete static_cast<ThreadStart*>(start);
        Enter();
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
    static std::once_flag keyMade;
    std::call_once(keyMade, [] { pthread_key_create(&stackKey, &GiveBack); });
    NextCreate();
    Enter();
    covering = true;
}

// Every thread of the process is started through here, std::thread's and the libraries' among them.
// Nothing may throw out of it to its C callers.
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
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (start == nullptr) {
        return EAGAIN;
    }
    const int result = next(thread, attributes, &ThreadStart::Run, start);
    if (result != 0) {
        delete start;
    }
    return result;
}
