#pragma once

#include <cstdint>
#include <string>

namespace win32 {

// The full path of the running program's executable (not of a library it loaded), '/'-separated.
std::wstring GetModuleFileName();

// The operating system's id of the calling thread.
std::uint32_t GetCurrentThreadId();

}  // namespace win32
