#include "varselex/shell/CrashDump.h"

#include "tesselcore/runtime/LogRecord.h"
#include "varselex/shell/CoreFile.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <string_view>
#include <unistd.h>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

namespace {

#define CRASH_SYMBOL_TEXT(name) #name
#define CRASH_SYMBOL(name) CRASH_SYMBOL_TEXT(name)

// The few functions of libunwind the walk needs. The library is opened on its own rather than linked: it
// also carries the C++ unwinding interface, which linking would put in place of the compiler runtime's
// for every exception the program throws.
struct Unwinder {
    decltype(&unw_init_local2) initLocal = nullptr;
    decltype(&unw_step) step = nullptr;
    decltype(&unw_get_reg) getRegister = nullptr;
    decltype(&unw_is_signal_frame) isSignalFrame = nullptr;

    Unwinder()
    {
        void* library = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return;
        }
        initLocal = reinterpret_cast<decltype(initLocal)>(dlsym(library, CRASH_SYMBOL(unw_init_local2)));
        step = reinterpret_cast<decltype(step)>(dlsym(library, CRASH_SYMBOL(unw_step)));
        getRegister = reinterpret_cast<decltype(getRegister)>(dlsym(library, CRASH_SYMBOL(unw_get_reg)));
        isSignalFrame = reinterpret_cast<decltype(isSignalFrame)>(dlsym(library, CRASH_SYMBOL(unw_is_signal_frame)));
    }

    bool Loaded() const { return initLocal && step && getRegister && isSignalFrame; }
};

const Unwinder& TheUnwinder()
{
    static const Unwinder unwinder;
    return unwinder;
}

constexpr std::size_t kMaxField = 1023;
// Ends the walk of a stack that loops or of an endless recursion.
constexpr int kMaxFrames = 1024;

std::string Field(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return "N/A";
    }
    std::string field(text);
    if (field.size() > kMaxField) {
        field.resize(kMaxField);
    }
    return field;
}

}  // namespace

CrashFileNames MakeCrashFileNames(const std::tm& local)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "Dump%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return {std::string(stamp) + ".dmp", std::string(stamp) + "_callstack.txt"};
}

std::string QualifiedFunctionName(const std::string& symbol)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : symbol;
    std::free(demangled);
    std::string_view view(name);
    // Copies the compiler split off: "f(int) [clone .cold]".
    while (view.ends_with("]")) {
        const std::size_t clone = view.rfind(" [clone ");
        if (clone == std::string_view::npos) {
            break;
        }
        view = view.substr(0, clone);
    }
    // A demangled name reads like the compiler's own function text, which the log lines cut the same way.
    return norvane::tessel::LogRecord::QualifiedFunctionName(view);
}

struct CallStackWalker::Impl {
    Dwfl* dwfl = nullptr;

    StackFrameInfo Name(unw_word_t address) const
    {
        StackFrameInfo frame;
        Dwfl_Module* module = dwfl != nullptr ? dwfl_addrmodule(dwfl, address) : nullptr;
        if (module == nullptr) {
            return frame;
        }
        frame.module = Field(dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        GElf_Off offset = 0;
        GElf_Sym symbol;
        if (const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr)) {
            frame.symbol = Field(QualifiedFunctionName(name).c_str());
        }
        if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
            frame.file = Field(dwfl_lineinfo(line, nullptr, nullptr, nullptr, nullptr, nullptr));
        }
        return frame;
    }
};

namespace {

// The crash files name frames only from what the modules carry themselves: looking further could reach
// out to a debug-information server.
int NoSeparateDebugInfo(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*, GElf_Word,
                        char**)
{
    return -1;
}

const Dwfl_Callbacks kCallbacks = {
    .find_elf = dwfl_linux_proc_find_elf,
    .find_debuginfo = NoSeparateDebugInfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

}  // namespace

CallStackWalker::CallStackWalker() : impl_(std::make_unique<Impl>())
{
    impl_->dwfl = dwfl_begin(&kCallbacks);
    if (impl_->dwfl != nullptr) {
        dwfl_report_begin(impl_->dwfl);
        dwfl_linux_proc_report(impl_->dwfl, getpid());
        dwfl_report_end(impl_->dwfl, nullptr, nullptr);
    }
}

CallStackWalker::~CallStackWalker()
{
    if (impl_->dwfl != nullptr) {
        dwfl_end(impl_->dwfl);
    }
}

void CallStackWalker::Prepare()
{
    TheUnwinder();
}

std::vector<StackFrameInfo> CallStackWalker::WalkCallStack(const ucontext_t& context)
{
    std::vector<StackFrameInfo> frames;
    const Unwinder& unwinder = TheUnwinder();
    // The walk changes the context it starts from.
    ucontext_t copy = context;
    unw_cursor_t cursor;
    if (!unwinder.Loaded() || unwinder.initLocal(&cursor, &copy, UNW_INIT_SIGNAL_FRAME) != 0) {
        return frames;
    }
    // The first address is where the thread was interrupted, and so is the one after a signal frame;
    // every other one is a return address, whose call lies just before it.
    bool exact = true;
    do {
        unw_word_t address = 0;
        if (unwinder.getRegister(&cursor, UNW_REG_IP, &address) != 0 || address == 0) {
            break;
        }
        frames.push_back(impl_->Name(exact ? address : address - 1));
        exact = unwinder.isSignalFrame(&cursor) > 0;
    } while (static_cast<int>(frames.size()) < kMaxFrames && unwinder.step(&cursor) > 0);
    return frames;
}

int WriteCallStackFile(const CrashReport& report, const std::vector<ThreadContext>& others,
                       const std::string& fileName)
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (file == nullptr) {
        return -1;
    }
    CallStackWalker walker;
    std::string text = "ErrorCode: N/A\n";
    const auto appendFrames = [&](const ucontext_t& context) {
        for (const StackFrameInfo& frame : walker.WalkCallStack(context)) {
            // The place after the file name would be the line; the file keeps "N/A" there.
            text += frame.symbol + "() : [" + frame.file + " @ N/A]\n";
        }
    };
    appendFrames(report.thread.context);
    for (const ThreadContext& other : others) {
        text += "Thread " + std::to_string(other.tid) + ":\n";
        appendFrames(other.context);
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
    std::fclose(file);
    return 0;
}

int WriteCrashDump(const CrashReport& report, const std::vector<ThreadContext>& others)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const CrashFileNames names = MakeCrashFileNames(local);
    if (!CoreFile(report, others).Write(names.dump)) {
        return -1;
    }
    WriteCallStackFile(report, others, names.callStack);
    return 1;
}
