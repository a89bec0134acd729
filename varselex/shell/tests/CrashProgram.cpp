// Crashes in the way its first argument names, after the crash handler was installed, with a second
// thread blocked in a function of its own and a thread in place of the window thread:
//   null-write  a null write on the window thread
//   throw       an exception that nothing catches, on the main thread
//   overflow    an endless recursion on the window thread
//   main-overflow  an endless recursion on the main thread
//   writer      a fault sent to the crash handler's writer thread
// An optional second argument shortens the handler's wait for the writer (milliseconds).
// Before it crashes it prints two random markers, one held on the heap and one on the blocked thread's
// stack, each on a line of its own.

#include "varselex/shell/CrashHandler.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The crash comes only once both threads run where the tests look for them.
std::mutex readyMutex;
std::condition_variable readyChanged;
int threadsReady = 0;
bool crashNow = false;

void Ready()
{
    std::lock_guard lock(readyMutex);
    ++threadsReady;
    readyChanged.notify_all();
}

void WaitForTheCrash()
{
    std::unique_lock lock(readyMutex);
    readyChanged.wait(lock, [] { return crashNow; });
}

// Random hex from the kernel straight into the given buffer, so that no copy stays elsewhere.
void FillRandomHex(char* text, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::ifstream random("/dev/urandom", std::ios::binary);
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = kDigits[random.get() & 0xf];
    }
}

void PrintLine(const char* text, std::size_t size)
{
    if (write(STDOUT_FILENO, text, size) < 0 || write(STDOUT_FILENO, "\n", 1) < 0) {
        std::_Exit(3);
    }
}

[[noreturn]] void BlockedInOwnFunction()
{
    char marker[48];
    std::memcpy(marker, "stack-", 6);
    FillRandomHex(marker + 6, sizeof marker - 6);
    PrintLine(marker, sizeof marker);
    Ready();
    for (;;) {
        pause();
    }
}

// The store is the fault the tests ask for; a build that checks stores through null would end the
// program before the signal.
__attribute__((no_sanitize("null"))) void WriteThroughNull(volatile int* target)
{
    *target = 1;
}

// Never changes; it only keeps the compiler from seeing that the recursion has no end.
volatile bool deeper = true;

int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

void ThrowUncaught()
{
    throw std::runtime_error("nothing catches this");
}

pid_t WriterThread()
{
    DIR* tasks = opendir("/proc/self/task");
    pid_t found = 0;
    while (const dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "crash-writer") {
            found = std::atoi(entry->d_name);
        }
    }
    if (tasks != nullptr) {
        closedir(tasks);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc > 2) {
        crash_testing::SetWriterWait(std::chrono::milliseconds(std::atoi(argv[2])));
    }
    CrashHandler::Install();

    constexpr std::size_t kSecretSize = 48;
    char* secret = static_cast<char*>(std::malloc(kSecretSize));
    std::memcpy(secret, "heap-", 5);
    FillRandomHex(secret + 5, kSecretSize - 5);
    PrintLine(secret, kSecretSize);

    std::thread(BlockedInOwnFunction).detach();
    std::thread([mode] {
        Ready();
        WaitForTheCrash();
        if (mode == "null-write") {
            WriteThroughNull(nullptr);
        } else if (mode == "overflow") {
            Recurse(0);
        }
        for (;;) {
            pause();
        }
    }).detach();
    {
        std::unique_lock lock(readyMutex);
        readyChanged.wait(lock, [] { return threadsReady == 2; });
        crashNow = true;
        readyChanged.notify_all();
    }
    if (mode == "throw") {
        ThrowUncaught();
    } else if (mode == "main-overflow") {
        Recurse(0);
    } else if (mode == "writer") {
        // The writer names itself once it runs.
        pid_t writer = 0;
        while ((writer = WriterThread()) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        syscall(SYS_tgkill, getpid(), writer, SIGSEGV);
    }
    for (;;) {
        pause();
    }
}
