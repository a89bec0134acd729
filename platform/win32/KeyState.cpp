#include "platform/win32/KeyState.h"

#include <array>
#include <atomic>

namespace win32 {

namespace {

constexpr int kKeyCount = 256;

std::array<std::atomic<bool>, kKeyCount>& KeysDown()
{
    static std::array<std::atomic<bool>, kKeyCount> keys{};
    return keys;
}

bool InTable(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < kKeyCount;
}

}  // namespace

std::int16_t GetAsyncKeyState(int virtualKey)
{
    if (!InTable(virtualKey) || !KeysDown()[virtualKey].load()) {
        return 0;
    }
    return static_cast<std::int16_t>(0x8000);
}

void SetAsyncKeyState(int virtualKey, bool down)
{
    if (InTable(virtualKey)) {
        KeysDown()[virtualKey].store(down);
    }
}

}  // namespace win32
