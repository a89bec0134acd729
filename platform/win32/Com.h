#pragma once

#include <functional>

namespace win32 {

// What a thread sets up for the platform services it uses and tears down when it is done: the
// stand-in of the per-thread component initialisation. A service registers a pair of hooks; every
// thread that enters runs the enter hooks, and leaving runs the leave hooks of exactly those hooks that
// entered on that thread.
using ThreadHook = std::function<void()>;

// Returns the id for RemoveThreadHooks. Threads that entered before keep their state; a hook pair added
// meanwhile is neither entered nor left by them.
int AddThreadHooks(ThreadHook enter, ThreadHook leave);
// A thread that entered with the pair still runs its leave hook when it leaves.
void RemoveThreadHooks(int id);

// The first call on a thread runs the enter hooks in registration order; nested calls only count.
void CoInitialize();
// Matches one CoInitialize; the last one runs the leave hooks of this thread in reverse order. Without
// an open CoInitialize it does nothing.
void CoUninitialize();

}  // namespace win32
