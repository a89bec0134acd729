#pragma once

#include "varselex/shell/CrashReport.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// One frame of a call stack, named as far as the debugging information allows; a field that could not be
// found holds "N/A", and none is longer than 1023 bytes.
struct StackFrameInfo {
    std::string module = "N/A";
    std::string symbol = "N/A";
    std::string file = "N/A";
};

// The names of a crash's two files, relative to the current working directory.
struct CrashFileNames {
    std::string dump;
    std::string callStack;
};

// Both names from one reading of the local time: "Dump20240102-030405.dmp" and
// "Dump20240102-030405_callstack.txt".
CrashFileNames MakeCrashFileNames(const std::tm& local);

// The qualified function name of a symbol, demangled when it is a C++ one, without its parameter list,
// return type and qualifiers: "ns::Board::Paint" for "_ZN2ns5Board5PaintEi".
std::string QualifiedFunctionName(const std::string& symbol);

// Walks the stacks of the threads of this process that are held still, from their saved registers, and
// names each frame from the modules' symbol tables and line information.
class CallStackWalker {
public:
    CallStackWalker();
    ~CallStackWalker();
    CallStackWalker(const CallStackWalker&) = delete;
    CallStackWalker& operator=(const CallStackWalker&) = delete;

    // Loads the unwinding library ahead, so that a crash need not open it.
    static void Prepare();

    // The frames of the thread whose registers the context holds, innermost first; the context is that of
    // a signal handler, so its first address is that of the interrupted instruction itself.
    std::vector<StackFrameInfo> WalkCallStack(const ucontext_t& context);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes the call-stack file: "ErrorCode: N/A", the faulting thread's frames, then "Thread <tid>:" and the
// frames of each other thread. Returns 0, or -1 when the file cannot be made.
int WriteCallStackFile(const CrashReport& report, const std::vector<ThreadContext>& others,
                       const std::string& fileName);

// Writes the core file and then the call-stack file, named after the local time now. Returns 1 when the
// core file was written, -1 when it could not be made (and nothing is written).
int WriteCrashDump(const CrashReport& report, const std::vector<ThreadContext>& others);
