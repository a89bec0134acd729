#pragma once

#include <cstdint>

namespace win32 {

// The virtual-key codes of the two Control keys.
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;

// The live state of the keyboard's keys, by virtual-key code (0 to 255): the host writes it as key
// presses and releases arrive, and any thread reads it. Tests write it directly.
//
// The high bit (0x8000) of the result is set while the key is down; 0 when it is up or the code is
// outside the table.
std::int16_t GetAsyncKeyState(int virtualKey);
// Records a press (down) or release of the key; a code outside the table is ignored.
void SetAsyncKeyState(int virtualKey, bool down);

}  // namespace win32
