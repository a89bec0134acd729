#include "varselex/shell/CrashHandler.h"

#include "varselex/shell/CrashDump.h"
#include "varselex/shell/SignalStacks.h"

#include <algorithm>
#include <asm/prctl.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the signal handlers touch is set up once by Install and lives to the end of the process.
std::atomic<int> writerWaitMs{10000};
std::atomic<bool> crashStarted{false};
// Set while the writer asks the other threads for their state; the stop signal means nothing otherwise.
std::atomic<bool> collecting{false};
std::atomic<pid_t> writerTid{0};
int stopSignal = 0;
// The faulting thread hands its report to the writer, which answers with one byte when it is done.
int requestPipe[2] = {-1, -1};
int answerPipe[2] = {-1, -1};
// The other threads hand their state over one record each and wait until the writer closes the release
// pipe's write end.
int handoverPipe[2] = {-1, -1};
int releasePipe[2] = {-1, -1};
// The faulting thread's copy: only the first crash gets this far.
CrashReport crashReport;

static_assert(sizeof(CrashReport) <= PIPE_BUF && sizeof(ThreadContext) <= PIPE_BUF,
              "a record must go through a pipe in one piece");

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Waits until the descriptor can be read or the time is up; a negative descriptor only waits. Signals that
// interrupt the wait (the writer's stop signal among them) do not shorten it.
bool WaitReadable(int descriptor, int waitMs)
{
    const long long deadline = MonotonicMs() + waitMs;
    for (;;) {
        const long long left = deadline - MonotonicMs();
        if (left <= 0) {
            return false;
        }
        pollfd wait{descriptor, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool WriteAll(int descriptor, const void* data, std::size_t size)
{
    for (;;) {
        const ssize_t done = write(descriptor, data, size);
        if (done >= 0 || errno != EINTR) {
            return done == static_cast<ssize_t>(size);
        }
    }
}

bool ReadAll(int descriptor, void* data, std::size_t size)
{
    for (;;) {
        const ssize_t done = read(descriptor, data, size);
        if (done >= 0 || errno != EINTR) {
            return done == static_cast<ssize_t>(size);
        }
    }
}

// "TracerPid:" in the process status, read with plain system calls since this runs in a signal handler.
bool TracerAttached()
{
    const int status = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (status < 0) {
        return false;
    }
    char text[4096];
    const ssize_t size = read(status, text, sizeof text - 1);
    close(status);
    if (size <= 0) {
        return false;
    }
    text[size] = '\0';
    const char* tracer = std::strstr(text, "TracerPid:");
    if (tracer == nullptr) {
        return false;
    }
    tracer += sizeof "TracerPid:" - 1;
    while (*tracer == ' ' || *tracer == '\t') {
        ++tracer;
    }
    return *tracer >= '1' && *tracer <= '9';
}

void Capture(ThreadContext& thread, const void* context)
{
    thread.tid = gettid();
    std::memcpy(&thread.context, context, sizeof thread.context);
    thread.fsBase = 0;
    syscall(SYS_arch_prctl, ARCH_GET_FS, &thread.fsBase);
}

// Ends the process with the signal as if no handler had been there.
[[noreturn]] void EndWithSignal(int signal)
{
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
    // Only a signal that the default action ignores could come back here.
    _exit(128 + signal);
}

void TopLevelExceptionFilter(int signal, siginfo_t* info, void* context)
{
    const int waitMs = writerWaitMs.load();
    if (TracerAttached() || gettid() == writerTid.load()) {
        EndWithSignal(signal);
    }
    if (crashStarted.exchange(true)) {
        // A second fault while the first one's files are written: this thread waits with the others.
        WaitReadable(-1, waitMs);
        EndWithSignal(signal);
    }
    crashReport.info = *info;
    Capture(crashReport.thread, context);
    if (WriteAll(requestPipe[1], &crashReport, sizeof crashReport)) {
        WaitReadable(answerPipe[0], waitMs);
    }
    EndWithSignal(signal);
}

void HandOver(int, siginfo_t*, void* context)
{
    if (!collecting.load()) {
        return;
    }
    const int savedErrno = errno;
    ThreadContext thread;
    Capture(thread, context);
    if (WriteAll(handoverPipe[1], &thread, sizeof thread)) {
        char released;
        while (read(releasePipe[0], &released, 1) < 0 && errno == EINTR) {
        }
    }
    errno = savedErrno;
}

// Stops every other thread of the process with the stop signal and collects the state each hands over;
// a thread that blocks the signal or does not answer within a quarter of the writer's wait is left out.
std::vector<ThreadContext> StopOtherThreads(pid_t faulting)
{
    collecting = true;
    int asked = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid > 0 && tid != faulting && tid != gettid() && tgkill(getpid(), tid, stopSignal) == 0) {
                ++asked;
            }
        }
        closedir(tasks);
    }
    std::vector<ThreadContext> others;
    const long long deadline = MonotonicMs() + writerWaitMs.load() / 4;
    ThreadContext thread;
    while (static_cast<int>(others.size()) < asked &&
           WaitReadable(handoverPipe[0], static_cast<int>(std::max(0LL, deadline - MonotonicMs()))) &&
           ReadAll(handoverPipe[0], &thread, sizeof thread)) {
        others.push_back(thread);
    }
    std::sort(others.begin(), others.end(),
              [](const ThreadContext& a, const ThreadContext& b) { return a.tid < b.tid; });
    return others;
}

void WriterLoop()
{
    // Only faults reach this thread: signals for the process go to the others.
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int signal : kCrashSignals) {
        sigdelset(&blocked, signal);
    }
    pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
    pthread_setname_np(pthread_self(), "crash-writer");
    writerTid = gettid();
    CrashReport report;
    if (!ReadAll(requestPipe[0], &report, sizeof report)) {
        return;
    }
    const std::vector<ThreadContext> others = StopOtherThreads(report.thread.tid);
    WriteCrashDump(report, others);
    close(releasePipe[1]);
    const char done = 1;
    WriteAll(answerPipe[1], &done, 1);
}

void InstallOnce()
{
    for (int* pipeEnds : {requestPipe, answerPipe, handoverPipe, releasePipe}) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
            return;
        }
    }
    stopSignal = SIGRTMIN + 4;
    CallStackWalker::Prepare();
    SignalStacks::Cover();
    std::thread(WriterLoop).detach();

    struct sigaction crash {};
    crash.sa_sigaction = TopLevelExceptionFilter;
    crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&crash.sa_mask);
    for (const int signal : kCrashSignals) {
        sigaction(signal, &crash, nullptr);
    }
    struct sigaction stop {};
    stop.sa_sigaction = HandOver;
    stop.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(stopSignal, &stop, nullptr);
}

}  // namespace

void CrashHandler::Install()
{
    static std::once_flag once;
    std::call_once(once, InstallOnce);
}

namespace crash_testing {

void SetWriterWait(std::chrono::milliseconds wait)
{
    writerWaitMs = static_cast<int>(wait.count());
}

}  // namespace crash_testing
