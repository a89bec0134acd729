/*
 * Serves numbered strings from folders in which a file named 101 holds the UTF-8 text of string
 * 101. LoadStringModule reads a folder and registers the result under a name, GetModuleHandleW
 * finds it by that name, and LoadStringW copies one string out. A handle is a plain pointer to a
 * module that the registry owns, and the registry's mutex guards the modules and the strings in
 * them.
 */
#include "platform/win32/StringResource.h"

#include "platform/win32/Text.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace win32 {

class StringModule {
public:
    std::map<unsigned int, std::wstring> strings;
};

namespace {

constexpr unsigned int largestId = 65535;

struct Registry {
    std::mutex mutex;
    // Never erased, so a handle stays valid for the whole process.
    std::map<std::wstring, std::unique_ptr<StringModule>> modules;
};

Registry& registry()
{
    // Allocated and never deleted, so it can still be used while static objects are destroyed at
    // exit.
    static Registry* const modules = new Registry();
    return *modules;
}

// The id a file name stands for, or false for a name that is no decimal id.
bool idOf(const std::string& fileName, unsigned int& id)
{
    const char* end = fileName.data() + fileName.size();
    const auto [stop, error] = std::from_chars(fileName.data(), end, id);
    // "101" is accepted, while "101.txt" stops before the end and "70000" is above the largest id.
    // Leading zeros pass, so "007" stands for 7.
    return !fileName.empty() && fileName.front() != '+' && error == std::errc() && stop == end && id <= largestId;
}

}  // namespace

HMODULE LoadStringModule(const std::wstring& name, const std::string& folder)
{
    // Filled before the lock is taken: reading files holds nobody up, and a folder that cannot be
    // listed leaves a module loaded earlier as it was.
    std::map<unsigned int, std::wstring> strings;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return nullptr;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        unsigned int id = 0;
        if (!idOf(entry.path().filename().string(), id) || !entry.is_regular_file(error)) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        strings[id] = Utf8ToWide(bytes);
    }
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    std::unique_ptr<StringModule>& module = modules.modules[name];
    if (!module) {
        module = std::make_unique<StringModule>();
    }
    // Loading a name again keeps the module's address, so older handles see the new strings; ids
    // that the new folder lacks are gone.
    module->strings.swap(strings);
    return module.get();
}

HMODULE GetModuleHandleW(const wchar_t* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    const auto found = modules.modules.find(name);
    return found == modules.modules.end() ? nullptr : found->second.get();
}

int LoadStringW(HMODULE module, unsigned int id, wchar_t* buffer, int bufferMax)
{
    if (buffer == nullptr || bufferMax < 1) {
        return 0;
    }
    // Emptied first, so a failure from here on leaves an empty string in the buffer.
    buffer[0] = L'\0';
    Registry& modules = registry();
    const std::lock_guard<std::mutex> lock(modules.mutex);
    // Only handles this registry gave out are followed.
    const bool loaded = std::any_of(modules.modules.begin(), modules.modules.end(),
                                    [module](const auto& entry) { return entry.second.get() == module; });
    if (module == nullptr || !loaded) {
        return 0;
    }
    const auto found = module->strings.find(id);
    if (found == module->strings.end()) {
        return 0;
    }
    // One place is kept for the terminator: "Hello" with bufferMax 4 is cut to "Hel" and the
    // answer is 3.
    const std::size_t copied = std::min(found->second.size(), static_cast<std::size_t>(bufferMax - 1));
    std::copy_n(found->second.data(), copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}

}  // namespace win32
