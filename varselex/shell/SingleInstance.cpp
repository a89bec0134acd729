#include "varselex/shell/SingleInstance.h"

#include "platform/win32/Process.h"
#include "platform/win32/Text.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramName = "VarselEX";
constexpr std::string_view kDeleted = " (deleted)";

// The file a process runs from: a replaced file still names the folder it was started from.
fs::path RunningFile(const fs::path& link)
{
    std::string text = link.string();
    if (text.ends_with(kDeleted)) {
        text.resize(text.size() - kDeleted.size());
    }
    return fs::weakly_canonical(text);
}

}  // namespace

InstanceCheck CheckSingleInstance(const std::wstring& tradeDateChange)
{
    const fs::path own = RunningFile(win32::WideToUtf8(win32::GetModuleFileName()));
    const auto processes = win32::ListProcesses();
    if (!processes) {
        return InstanceCheck::NoProcessList;
    }
    int matches = 0;
    for (const win32::ProcessEntry& process : *processes) {
        const fs::path file = RunningFile(process.executable);
        if (file.filename() != kProgramName || file != own) {
            continue;
        }
        // The own process is one of the matches: a second one is another copy.
        if (matches >= 1 && tradeDateChange != L"Y") {
            return InstanceCheck::Running;
        }
        ++matches;
    }
    return InstanceCheck::Alone;
}
