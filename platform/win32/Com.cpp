/*
 * Runs registered pairs of hooks around each thread's outermost initialisation. The pairs live in
 * one map under a mutex, while depth and pending leave hooks are kept per thread. The first
 * CoInitialize on a thread copies the pairs and runs their enter hooks in order of registration;
 * the CoUninitialize that brings the depth back to 0 runs the leave hooks in reverse.
 */
#include "platform/win32/Com.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace win32 {

namespace {

struct HookPair {
    ThreadHook enter;
    ThreadHook leave;
};

std::mutex hooksMutex;
int lastHookId = 0;
std::map<int, HookPair> hooks;

// The calling thread's open initialisations and the leave hooks of the pairs it entered.
struct ThreadState {
    int depth = 0;
    std::vector<ThreadHook> leaves;
};
thread_local ThreadState threadState;

}  // namespace

int AddThreadHooks(ThreadHook enter, ThreadHook leave)
{
    std::lock_guard lock(hooksMutex);
    hooks.emplace(++lastHookId, HookPair{std::move(enter), std::move(leave)});
    return lastHookId;
}

void RemoveThreadHooks(int id)
{
    // Declared before the lock so that it is destroyed after the unlock: whatever the hooks
    // captured is then released without the mutex held.
    HookPair removed;
    std::lock_guard lock(hooksMutex);
    if (const auto found = hooks.find(id); found != hooks.end()) {
        removed = std::move(found->second);
        hooks.erase(found);
    }
}

void CoInitialize()
{
    ThreadState& state = threadState;
    if (state.depth++ > 0) {
        return;
    }
    std::vector<HookPair> entered;
    {
        std::lock_guard lock(hooksMutex);
        for (const auto& [id, pair] : hooks) {
            entered.push_back(pair);
        }
    }
    // The hooks run without the lock, so that one may register or remove hooks itself.
    for (HookPair& pair : entered) {
        if (pair.enter) {
            pair.enter();
        }
        // An empty leave is stored too and skipped later.
        state.leaves.push_back(std::move(pair.leave));
    }
}

void CoUninitialize()
{
    ThreadState& state = threadState;
    if (state.depth == 0 || --state.depth > 0) {
        return;
    }
    // Taken out first, so a leave hook that initialises again starts with an empty list.
    std::vector<ThreadHook> leaves = std::exchange(state.leaves, {});
    for (auto leave = leaves.rbegin(); leave != leaves.rend(); ++leave) {
        if (*leave) {
            (*leave)();
        }
    }
}

}  // namespace win32
