#include "varselex/shell/CrashDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>
#include <string>

namespace {

TEST(CrashFileNames, TakeTheStampWithLeadingZeros)
{
    struct Case {
        int year, month, day, hour, minute, second;
        const char* dump;
        const char* callStack;
    };
    const Case cases[] = {
        {2024, 1, 2, 3, 4, 5, "Dump20240102-030405.dmp", "Dump20240102-030405_callstack.txt"},
        {2025, 12, 31, 23, 59, 59, "Dump20251231-235959.dmp", "Dump20251231-235959_callstack.txt"},
        {999, 10, 10, 0, 0, 0, "Dump09991010-000000.dmp", "Dump09991010-000000_callstack.txt"},
    };
    for (const Case& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        const CrashFileNames names = MakeCrashFileNames(local);
        EXPECT_EQ(names.dump, c.dump);
        EXPECT_EQ(names.callStack, c.callStack);
    }
}

TEST(QualifiedFunctionName, KeepsTheQualifiedNameOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"main", "main"},
        {"pthread_kill@@GLIBC_2.34", "pthread_kill@@GLIBC_2.34"},
        {"_ZN2ns5Board5PaintEi", "ns::Board::Paint"},
        {"_ZNK2ns5Board4SizeEv", "ns::Board::Size"},
        {"_ZN12_GLOBAL__N_120BlockedInOwnFunctionEv", "(anonymous namespace)::BlockedInOwnFunction"},
        {"_ZN2ns1AclEi", "ns::A::operator()"},
        {"_ZN2ns1AcviEv", "ns::A::operator int"},
        {"_Znwm", "operator new"},
        {"_ZN2ns1fIiEEvT_", "ns::f<int>"},
        {"_ZN2ns1gIiEESt6vectorIT_SaIS2_EEv", "ns::g<int>"},
        {"_ZZN2ns1fEvENKUliE_clEi", "ns::f()::{lambda(int)#1}::operator()"},
        {"_ZN2ns5Board5PaintEi.cold", "ns::Board::Paint"},
        {"_ZNO2ns1A4TakeEv", "ns::A::Take"},
    };
    for (const auto& [symbol, name] : cases) {
        EXPECT_EQ(QualifiedFunctionName(symbol), name) << symbol;
    }
}

// A thread parked in a function of the test, whose registers a signal handler copies and holds still
// until the walk is done.
std::atomic<bool> parkedCaptured{false};
std::atomic<bool> parkedReleased{false};
std::atomic<bool> parkedRunning{false};
ucontext_t parkedContext;

void CaptureParked(int, siginfo_t*, void* context)
{
    std::memcpy(&parkedContext, context, sizeof parkedContext);
    parkedCaptured = true;
    while (!parkedReleased) {
    }
}

// A function whose name demangles to over 1500 characters, longer than a frame field holds.
using LongType = std::vector<std::string>;

// Waits without calling anything, so that the thread is interrupted in this very function.
bool parkedHere = true;

template <typename... Types>
[[gnu::noinline]] void ParkedWithTypes()
{
    parkedRunning = true;
    while (__atomic_load_n(&parkedHere, __ATOMIC_ACQUIRE)) {
    }
}

[[gnu::noinline]] void ParkedCaller()
{
    ParkedWithTypes<LongType, LongType, LongType, LongType, LongType, LongType, LongType, LongType, LongType,
                    LongType>();
    // Work after the call keeps it from becoming a jump that leaves this frame out.
    parkedRunning = false;
}

TEST(CallStackWalker, NamesTheFramesOfAHeldThreadInnermostFirst)
{
    struct sigaction capture {};
    capture.sa_sigaction = CaptureParked;
    capture.sa_flags = SA_SIGINFO;
    sigemptyset(&capture.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR2, &capture, &previous), 0);
    std::thread parked(ParkedCaller);
    while (!parkedRunning) {
    }
    pthread_kill(parked.native_handle(), SIGUSR2);
    while (!parkedCaptured) {
    }
    const std::vector<StackFrameInfo> frames = CallStackWalker().WalkCallStack(parkedContext);
    parkedReleased = true;
    __atomic_store_n(&parkedHere, false, __ATOMIC_RELEASE);
    parked.join();
    sigaction(SIGUSR2, &previous, nullptr);

    const std::string parkedName = "(anonymous namespace)::ParkedWithTypes<std::vector<std::__cxx11::basic_string<char, ";
    // The interrupted function comes first.
    std::size_t parkedAt = 0;
    while (parkedAt < frames.size() && frames[parkedAt].symbol.rfind(parkedName, 0) != 0) {
        ++parkedAt;
    }
    ASSERT_LT(parkedAt + 1, frames.size());
#ifdef __SANITIZE_THREAD__
    // Under ThreadSanitizer the wait's atomic load is a call into its runtime through a stub of the
    // program's: the signal lands in one of those, whose frames come before the interrupted function.
    for (std::size_t k = 0; k < parkedAt; ++k) {
        const bool runtime = std::filesystem::path(frames[k].module).filename().string().starts_with("libtsan.so");
        const bool stub = frames[k].symbol == "N/A" && frames[k].module.ends_with("VarselEXCrashTests");
        EXPECT_TRUE(runtime || stub) << k << ": " << frames[k].symbol << " in " << frames[k].module;
    }
#else
    EXPECT_EQ(parkedAt, 0u) << frames[0].symbol;
#endif
    EXPECT_EQ(frames[parkedAt].symbol.size(), 1023u);
    EXPECT_TRUE(frames[parkedAt].file.ends_with("CrashDumpTest.cpp")) << frames[parkedAt].file;
    EXPECT_TRUE(frames[parkedAt].module.ends_with("VarselEXCrashTests")) << frames[parkedAt].module;
    EXPECT_EQ(frames[parkedAt + 1].symbol, "(anonymous namespace)::ParkedCaller");
    EXPECT_TRUE(frames[parkedAt + 1].file.ends_with("CrashDumpTest.cpp")) << frames[parkedAt + 1].file;
}

TEST(CallStackWalker, LeavesWhatItCannotNameAsNA)
{
    // An address in no module, with a stack of zeros, so that the walk ends after it.
    static unsigned long stack[64] = {};
    ucontext_t context{};
    context.uc_mcontext.gregs[REG_RIP] = 0x1000;
    context.uc_mcontext.gregs[REG_RSP] = reinterpret_cast<greg_t>(&stack[32]);
    context.uc_mcontext.gregs[REG_RBP] = 0;
    const std::vector<StackFrameInfo> frames = CallStackWalker().WalkCallStack(context);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].module, "N/A");
    EXPECT_EQ(frames[0].symbol, "N/A");
    EXPECT_EQ(frames[0].file, "N/A");
}

}  // namespace
