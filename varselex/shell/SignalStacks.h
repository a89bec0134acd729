#pragma once

// Alternate signal stacks for every thread of the process, so that a thread that runs out of its own
// stack still reaches the crash handler. Thread creation is wrapped for the whole process: a thread
// started after Cover gets its stack, with a guard page below it, before its start routine runs, and
// gives it back when it ends, once its thread-local objects are destroyed.
class SignalStacks {
public:
    // Gives the calling thread a stack of its own and every thread started from now on one; a thread
    // that has one already keeps it.
    static void Cover();
};
