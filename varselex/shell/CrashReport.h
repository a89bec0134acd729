#pragma once

#include <csignal>
#include <sys/types.h>
#include <ucontext.h>

// One thread's state at the moment of a crash, as its signal handler copied it: the registers of the
// interrupted code and the thread pointer, which the signal context does not hold.
struct ThreadContext {
    pid_t tid;
    ucontext_t context;
    unsigned long fsBase;
};

// What the crash handler hands to the writer thread: the signal and the faulting thread's state.
struct CrashReport {
    siginfo_t info;
    ThreadContext thread;
};
