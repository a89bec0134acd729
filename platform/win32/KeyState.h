#pragma once

#include <array>
#include <cstdint>
#include <memory>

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

// The keyboard as the calling thread's last key message left it, as Windows keeps it per thread: a
// handler reads the keys of the message it handles, not keys pressed or released since, which the
// live state may already show when several keys came at once or the thread is behind. A thread that
// has taken no key message reads the live state.
std::int16_t GetKeyState(int virtualKey);
// The same for the whole table: 0x80 in each byte of a key that is down, 0 for one that is up, and the
// low bit of Caps Lock for its toggle.
bool GetKeyboardState(std::uint8_t state[256]);

// The table of a key message: the live state as the key left it, kept with the message.
using KeyboardTable = std::array<std::uint8_t, 256>;
std::shared_ptr<const KeyboardTable> CaptureKeyboard();
// The calling thread takes a key message: GetKeyState and GetKeyboardState give its table from now on.
void TakeKeyboardOf(const KeyboardTable& table);

inline constexpr unsigned MAPVK_VK_TO_VSC = 0;
inline constexpr unsigned MAPVK_VSC_TO_VK = 1;
inline constexpr unsigned MAPVK_VK_TO_CHAR = 2;
// A virtual-key code's scan code, a scan code's virtual-key code, or the character a key makes alone;
// 0 when the table has none.
unsigned MapVirtualKeyW(unsigned code, unsigned mapType);
// The character the key makes under the given state (Shift, Caps Lock; Control makes control
// characters of letters), written to buffer: 1, or 0 when it makes none.
int ToAscii(unsigned virtualKey, unsigned scanCode, const std::uint8_t state[256], std::uint16_t* buffer,
            unsigned flags);

// The virtual-key code of an X keysym, 0 for one the table does not know; the left and right
// modifier keys give VK_LSHIFT, VK_RCONTROL and so on.
int VirtualKeyFromKeysym(unsigned long keysym);

}  // namespace win32
