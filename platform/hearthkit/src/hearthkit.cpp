#include "hearthkit/hearthkit.h"

#include "platform/win32/Process.h"
#include "platform/win32/Text.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

std::mutex homeLock;
// Unset means the program's folder; "" is the root folder without its '/'.
std::optional<std::string> homeFolder;

std::string WithoutTrailingSlashes(std::string folder)
{
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::optional<std::string> ProgramFolder()
{
    const std::string program = win32::WideToUtf8(win32::GetModuleFileName());
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    return WithoutTrailingSlashes(program.substr(0, slash));
}

}  // namespace

extern "C" char* get_home_path(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0) {
        return nullptr;
    }
    buffer[0] = '\0';
    std::optional<std::string> folder;
    {
        std::lock_guard lock(homeLock);
        folder = homeFolder;
    }
    if (!folder) {
        folder = ProgramFolder();
    }
    if (!folder || folder->size() >= size) {
        return nullptr;
    }
    std::memcpy(buffer, folder->c_str(), folder->size() + 1);
    return buffer;
}

namespace hearthkit {

void SetHomePath(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    std::replace(text.begin(), text.end(), '\\', '/');
    std::lock_guard lock(homeLock);
    homeFolder = text.empty() ? std::nullopt : std::optional<std::string>(WithoutTrailingSlashes(std::move(text)));
}

}  // namespace hearthkit
