#pragma once

namespace win32 {

// The per-thread component initialisation a window thread makes before it draws and ends after: no
// component here needs any, so both calls do nothing.
inline void CoInitialize() {}
inline void CoUninitialize() {}

}  // namespace win32
