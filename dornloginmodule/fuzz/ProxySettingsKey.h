#pragma once
// The protection key that the proxy settings of login-config are sealed with, shared by the
// target and its seeds so that a sealed password of a seed unprotects.

#include <platform/win32/Protect.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Dorn_SDK::fuzz {

// Writes the key into folder and points the protection at it.
inline void useFixedProtectKey(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path key = folder / "protect.key";
    std::ofstream(key, std::ios::binary | std::ios::trunc) << "login-config fuzz key, 32 bytes.";
    std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    win32::SetProtectKeyPath(key.string());
}

}  // namespace Dorn_SDK::fuzz
