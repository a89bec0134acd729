/*
 * Writes an x86-64 ELF core file of the running process from a crash report and the saved contexts
 * of its threads. Write() reads the memory map first, since the stack segments and the file note
 * are both taken from it, and then collects the segments and notes. The file is laid out as the
 * ELF header, the program headers, the notes, zeros up to a page boundary, and the segments'
 * bytes. It holds the stacks and the dynamic linker's records rather than the whole memory.
 */
#include "varselex/shell/CoreFile.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <sstream>
#include <sys/procfs.h>
#include <sys/stat.h>
#include <sys/user.h>
#include <unistd.h>

namespace {

// Reads to the end of the stream instead of asking for a size, because files under /proc report a
// size of 0. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T>
void Append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PadToFour(std::string& out)
{
    // A size of 5 gets 3 zeros and a size of 8 gets none; the outer remainder turns a result of 4
    // into 0.
    out.append((4 - out.size() % 4) % 4, '\0');
}

// One note as the kernel's core files carry it: owner "CORE", the type, the description.
void AppendNote(std::string& out, Elf64_Word type, const std::string& description)
{
    static constexpr char kOwner[] = "CORE";
    // The owner's size is 5 because it counts the terminating zero. Both sizes leave out the
    // padding, which readers work out for themselves. Padding by the total length is right because
    // each earlier note already ended on a multiple of 4.
    const Elf64_Nhdr header{sizeof kOwner, static_cast<Elf64_Word>(description.size()), type};
    Append(out, header);
    out.append(kOwner, sizeof kOwner);
    PadToFour(out);
    out += description;
    PadToFour(out);
}

template <typename T>
std::string Bytes(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies by name, because the signal context and the core file's register block list the registers
// in different orders.
user_regs_struct Registers(const ThreadContext& thread)
{
    const greg_t* g = thread.context.uc_mcontext.gregs;
    const auto reg = [g](int index) { return static_cast<unsigned long long>(g[index]); };
    user_regs_struct regs{};
    regs.r15 = reg(REG_R15);
    regs.r14 = reg(REG_R14);
    regs.r13 = reg(REG_R13);
    regs.r12 = reg(REG_R12);
    regs.rbp = reg(REG_RBP);
    regs.rbx = reg(REG_RBX);
    regs.r11 = reg(REG_R11);
    regs.r10 = reg(REG_R10);
    regs.r9 = reg(REG_R9);
    regs.r8 = reg(REG_R8);
    regs.rax = reg(REG_RAX);
    regs.rcx = reg(REG_RCX);
    regs.rdx = reg(REG_RDX);
    regs.rsi = reg(REG_RSI);
    regs.rdi = reg(REG_RDI);
    // Not stopped inside a system call.
    regs.orig_rax = ~0ULL;
    regs.rip = reg(REG_RIP);
    regs.eflags = reg(REG_EFL);
    regs.rsp = reg(REG_RSP);
    // The segment word holds cs, gs, fs and (when the kernel says so) ss, 16 bits each.
    const unsigned long long segments = reg(REG_CSGSFS);
    regs.cs = segments & 0xffff;
    regs.gs = (segments >> 16) & 0xffff;
    regs.fs = (segments >> 32) & 0xffff;
    constexpr unsigned long kSigcontextHasSs = 0x2;
    constexpr unsigned long long kUserDataSelector = 0x2b;
    // When the flag is missing, the top 16 bits are not a valid ss, so the usual user data
    // selector is put in.
    regs.ss = (thread.context.uc_flags & kSigcontextHasSs) ? (segments >> 48) & 0xffff : kUserDataSelector;
    // The signal context has no base address for fs, so it comes from the thread's own record.
    // Debuggers need it to find thread-local data.
    regs.fs_base = thread.fsBase;
    return regs;
}

// The address of the program's DT_DEBUG value, through which debuggers find the dynamic linker's list.
int FindDebugEntry(dl_phdr_info* info, std::size_t, void* found)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) {
            continue;
        }
        // The header holds an address relative to where the module was linked, so the load address
        // is added; this matters for position-independent programs.
        auto* entry = reinterpret_cast<ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_DEBUG) {
                *static_cast<ElfW(Dyn)**>(found) = entry;
            }
        }
    }
    // The first module reported is the program itself.
    return 1;
}

}  // namespace

std::vector<CoreFile::Segment> CoreFile::LoaderRecords()
{
    std::vector<Segment> records;
    ElfW(Dyn)* debug = nullptr;
    dl_iterate_phdr(FindDebugEntry, &debug);
    // There is nothing to follow when the program has no such entry, as with static linking, or
    // when the linker has not filled it in. The core file is then written without these records.
    if (debug == nullptr || debug->d_un.d_ptr == 0) {
        return records;
    }
    const auto address = [](const void* pointer) { return reinterpret_cast<unsigned long>(pointer); };
    // A debugger goes from this value to the r_debug head, on to the chain of modules and to their
    // names. Each stop needs its own segment, or the walk breaks off there.
    records.push_back({address(&debug->d_un), sizeof debug->d_un});
    const auto* head = reinterpret_cast<const r_debug*>(debug->d_un.d_ptr);
    records.push_back({address(head), head->r_version >= 2 ? sizeof(r_debug_extended) : sizeof(r_debug)});
    // The public part of an entry is all of struct link_map that <link.h> declares.
    constexpr int kMaxModules = 4096;
    int count = 0;
    for (const link_map* module = head->r_map; module != nullptr && count < kMaxModules;
         module = module->l_next, ++count) {
        records.push_back({address(module), sizeof(link_map)});
        if (module->l_name != nullptr) {
            // One byte more than the length, so the terminating zero is saved with the name.
            records.push_back({address(module->l_name), std::strlen(module->l_name) + 1});
        }
    }
    return records;
}

// The threads are kept as pointers into the report and the vector, so both must stay alive and
// unchanged until Write() has finished. The crashed thread goes first, and Notes() relies on that.
CoreFile::CoreFile(const CrashReport& report, const std::vector<ThreadContext>& others)
    : report_(report), pageSize_(static_cast<unsigned long>(sysconf(_SC_PAGESIZE)))
{
    threads_.push_back(&report.thread);
    for (const ThreadContext& other : others) {
        threads_.push_back(&other);
    }
}

void CoreFile::ReadMappings()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        Mapping mapping{};
        std::string range;
        std::string permissions;
        std::string device;
        std::string inode;
        // For "7f00a000-7f00c000 r-xp 00002000 08:01 131 /lib/x.so" the offset is read as
        // hexadecimal 0x2000. The range stays text here and is split at the dash below.
        fields >> range >> permissions >> std::hex >> mapping.offset >> device >> inode;
        // Takes the rest of the line, so a path with blanks stays whole. An anonymous mapping
        // leaves the path empty.
        std::getline(fields >> std::ws, mapping.path);
        const auto dash = range.find('-');
        if (dash == std::string::npos) {
            continue;
        }
        mapping.start = std::stoul(range.substr(0, dash), nullptr, 16);
        mapping.end = std::stoul(range.substr(dash + 1), nullptr, 16);
        mapping.readable = !permissions.empty() && permissions[0] == 'r';
        mappings_.push_back(std::move(mapping));
    }
}

bool CoreFile::StackSegment(unsigned long stackPointer, Segment& segment) const
{
    // Rounds down to the page: with pages of 0x1000, a pointer of 0x7ffd1234 gives 0x7ffd1000.
    const unsigned long page = stackPointer & ~(pageSize_ - 1);
    for (const Mapping& mapping : mappings_) {
        // The kernel lists mappings by rising address, so the first match is the nearest at or
        // above the pointer. A pointer that has run below its stack, as after an overflow, still
        // finds the stack if it starts within kMaxStack; an unreadable guard area is passed over.
        if (!mapping.readable || mapping.end <= page || mapping.start > page + kMaxStack) {
            continue;
        }
        segment.start = std::max(page, mapping.start);
        // Ends at the end of the mapping or after kMaxStack bytes, whichever comes first, so a
        // huge stack does not swell the file.
        segment.size = std::min(mapping.end, segment.start + kMaxStack) - segment.start;
        return true;
    }
    return false;
}

std::string CoreFile::ThreadStatus(const ThreadContext& thread) const
{
    elf_prstatus status{};
    // The signal is the report's for whichever thread is passed in; the thread id and the
    // registers are what tell the threads' notes apart.
    status.pr_info.si_signo = report_.info.si_signo;
    status.pr_info.si_code = report_.info.si_code;
    status.pr_info.si_errno = report_.info.si_errno;
    status.pr_cursig = static_cast<short>(report_.info.si_signo);
    status.pr_pid = thread.tid;
    status.pr_ppid = getppid();
    status.pr_pgrp = getpgrp();
    status.pr_sid = getsid(0);
    const user_regs_struct regs = Registers(thread);
    static_assert(sizeof regs == sizeof status.pr_reg);
    std::memcpy(&status.pr_reg, &regs, sizeof regs);
    return Bytes(status);
}

std::string CoreFile::ProcessInfo() const
{
    elf_prpsinfo info{};
    info.pr_sname = 'R';
    info.pr_uid = getuid();
    info.pr_gid = getgid();
    info.pr_pid = getpid();
    info.pr_ppid = getppid();
    info.pr_pgrp = getpgrp();
    info.pr_sid = getsid(0);
    std::string name = ReadWholeFile("/proc/self/comm");
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    // string::copy adds no terminating zero. Copying at most one byte less than the field leaves
    // the last byte of the zeroed structure in place to end the text.
    name.copy(info.pr_fname, sizeof info.pr_fname - 1);
    std::string arguments = ReadWholeFile("/proc/self/cmdline");
    // The arguments are separated and ended by zeros. The ones at the end go first, or they would
    // turn into blanks: "prog\0-x\0" becomes "prog -x".
    while (!arguments.empty() && arguments.back() == '\0') {
        arguments.pop_back();
    }
    std::replace(arguments.begin(), arguments.end(), '\0', ' ');
    arguments.copy(info.pr_psargs, sizeof info.pr_psargs - 1);
    return Bytes(info);
}

std::string CoreFile::FileNote() const
{
    // The count and the page size, a (start, end, offset in pages) triple per mapped file, then the
    // file names in the same order.
    std::string ranges;
    std::string names;
    unsigned long count = 0;
    for (const Mapping& mapping : mappings_) {
        // Skips anonymous memory and names such as "[stack]", which stand for no file.
        if (mapping.path.empty() || mapping.path[0] != '/') {
            continue;
        }
        Append(ranges, mapping.start);
        Append(ranges, mapping.end);
        // Given in pages: an offset of 0x2000 with pages of 4096 bytes is stored as 2.
        Append(ranges, mapping.offset / pageSize_);
        names.append(mapping.path).push_back('\0');
        ++count;
    }
    std::string note;
    Append(note, count);
    Append(note, pageSize_);
    // The count has to stand at the front but is known only after the loop, so the ranges and
    // names are gathered apart and joined here.
    return note + ranges + names;
}

std::string CoreFile::Notes() const
{
    std::string notes;
    // Debuggers take the first status note as the thread to show, so the crashed one leads. The
    // notes about the process follow it, and then the other threads.
    AppendNote(notes, NT_PRSTATUS, ThreadStatus(*threads_.front()));
    AppendNote(notes, NT_PRPSINFO, ProcessInfo());
    AppendNote(notes, NT_SIGINFO, Bytes(report_.info));
    AppendNote(notes, NT_AUXV, ReadWholeFile("/proc/self/auxv"));
    AppendNote(notes, NT_FILE, FileNote());
    for (auto thread = std::next(threads_.begin()); thread != threads_.end(); ++thread) {
        AppendNote(notes, NT_PRSTATUS, ThreadStatus(**thread));
    }
    return notes;
}

bool CoreFile::Write(const std::string& path)
{
    ReadMappings();
    std::vector<Segment> segments;
    for (const ThreadContext* thread : threads_) {
        Segment segment{};
        // A thread whose stack is not found adds no segment, but Notes() still gives it a status
        // note with its registers.
        if (StackSegment(static_cast<unsigned long>(thread->context.uc_mcontext.gregs[REG_RSP]), segment)) {
            segments.push_back(segment);
        }
    }
    const std::vector<Segment> records = LoaderRecords();
    segments.insert(segments.end(), records.begin(), records.end());
    const std::string notes = Notes();

    std::string head;
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_ident[EI_OSABI] = ELFOSABI_NONE;
    header.e_type = ET_CORE;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    // One header for the notes and one per segment.
    header.e_phnum = static_cast<Elf64_Half>(1 + segments.size());
    Append(head, header);

    // With 3 segments the notes start at 64 + 4 * 56 = 288.
    const unsigned long notesOffset = sizeof header + header.e_phnum * sizeof(Elf64_Phdr);
    Elf64_Phdr noteHeader{};
    noteHeader.p_type = PT_NOTE;
    noteHeader.p_offset = notesOffset;
    noteHeader.p_filesz = notes.size();
    noteHeader.p_align = 4;
    Append(head, noteHeader);
    // Rounds up to a page: notes of 3000 bytes starting at 288 end at 3288, so the data starts at
    // 4096.
    unsigned long offset = (notesOffset + notes.size() + pageSize_ - 1) & ~(pageSize_ - 1);
    const unsigned long dataOffset = offset;
    for (const Segment& segment : segments) {
        Elf64_Phdr load{};
        load.p_type = PT_LOAD;
        load.p_flags = PF_R | PF_W;
        load.p_offset = offset;
        load.p_vaddr = segment.start;
        load.p_filesz = segment.size;
        load.p_memsz = segment.size;
        // Segments are packed one after the other at whatever addresses they have, so no alignment
        // between address and file offset is promised.
        load.p_align = 1;
        Append(head, load);
        offset += segment.size;
    }
    head += notes;
    // Fills the gap with zeros, so the first segment lands at the offset its header already names.
    head.resize(dataOffset, '\0');

    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return false;
    }
    // An older file of that name keeps its mode through O_TRUNC; the dump is for the owner only.
    fchmod(file, 0600);
    // What cannot be written is left out; the file still holds what came before.
    bool written = write(file, head.data(), head.size()) == static_cast<ssize_t>(head.size());
    // Reading memory through this file makes a bad address a failed read instead of a second fault
    // in the middle of the dump. If it cannot be opened, the segments are written as zeros with
    // their sizes kept.
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::string buffer;
    for (const Segment& segment : segments) {
        buffer.assign(segment.size, '\0');
        // A page that cannot be read stays zero rather than losing the rest of the file.
        for (unsigned long done = 0, part = 0; memory >= 0 && done < segment.size; done += part) {
            const unsigned long at = segment.start + done;
            // The first part runs up to the next page boundary and later ones cover whole pages,
            // so one failed read loses one page at most. A start of 0xf80 gives a first part of
            // 0x80 bytes.
            part = std::min(pageSize_ - at % pageSize_, segment.size - done);
            if (pread(memory, buffer.data() + done, part, static_cast<off_t>(at)) !=
                static_cast<ssize_t>(part)) {
                std::memset(buffer.data() + done, 0, part);
            }
        }
        // After one incomplete write nothing more is written, since later segments would land at
        // offsets that no longer match their headers.
        written = written && write(file, buffer.data(), buffer.size()) == static_cast<ssize_t>(buffer.size());
    }
    if (memory >= 0) {
        close(memory);
    }
    close(file);
    // True means that the file could be opened; an incomplete write does not change the result.
    return true;
}
