#pragma once

#include <chrono>

// The program's last words: when it dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort (an
// uncaught exception ends there), a core file and a call-stack file of every thread are left in the current
// working directory, and the process then ends with the signal. Under a tracer nothing is written. The
// files are written by a thread of their own, since a signal handler can do only little safely.
class CrashHandler {
public:
    // Installs the handlers for the whole process, an alternate signal stack for the calling thread
    // (start-up calls this first thing, on the main thread) and for every thread started after it, and
    // starts the writer thread. Later calls do nothing.
    static void Install();
};

namespace crash_testing {
// How long the faulting thread waits for the writer before it ends the process anyway (10 s); the
// writer gives the other threads a quarter of it to hand their state over.
void SetWriterWait(std::chrono::milliseconds wait);
}  // namespace crash_testing
