#pragma once

#include "varselex/shell/CrashReport.h"

#include <string>
#include <vector>

// Writes an ELF core file of the crashed process that debuggers read: the registers of every thread and
// the part of each thread's stack above its stack pointer (at most 1 MiB), with the process facts, the
// signal, the auxiliary vector and the list of mapped files. Beside the stacks it holds only the dynamic
// linker's list of loaded modules (the fields it shares with debuggers, and the modules' file names),
// without which a debugger cannot find the libraries and walk through their frames. No other memory goes
// into it, so that passwords, tokens and keys on the heap stay out of a file in the working folder.
class CoreFile {
public:
    // The faulting thread first; its registers come from the signal context, like the others'.
    CoreFile(const CrashReport& report, const std::vector<ThreadContext>& others);

    // Makes the file with mode 0600; false when it cannot be made.
    bool Write(const std::string& path);

    // The most of one thread's stack that the file holds.
    static constexpr unsigned long kMaxStack = 1UL << 20;

private:
    struct Mapping {
        unsigned long start;
        unsigned long end;
        unsigned long offset;
        bool readable;
        std::string path;
    };
    struct Segment {
        unsigned long start;
        unsigned long size;
    };

    void ReadMappings();
    // From the page of the stack pointer to the end of its mapping; a stack pointer that ran into the
    // guard below an overflowing stack takes the stack just above it.
    bool StackSegment(unsigned long stackPointer, Segment& segment) const;
    // The program's pointer to the list, the list's head and, for each module, its entry's shared fields
    // and its file name.
    static std::vector<Segment> LoaderRecords();
    std::string Notes() const;
    std::string ThreadStatus(const ThreadContext& thread) const;
    std::string ProcessInfo() const;
    std::string FileNote() const;

    const CrashReport& report_;
    std::vector<const ThreadContext*> threads_;
    std::vector<Mapping> mappings_;
    unsigned long pageSize_;
};
