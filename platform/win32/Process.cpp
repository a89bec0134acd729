#include "platform/win32/Process.h"

#include "platform/win32/Text.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace win32 {

std::wstring GetModuleFileName()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::wstring();
    }
    return Utf8ToWide(program.string());
}

std::uint32_t GetCurrentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

}  // namespace win32
