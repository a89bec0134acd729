/*
 * Keeps which keys are down in one process-wide table of atomics and answers key queries from it,
 * or from a copy kept per thread. SetAsyncKeyState writes the live table, CaptureKeyboard copies
 * it for a message, and TakeKeyboardOf makes such a copy the calling thread's view, which
 * GetKeyState and GetKeyboardState then prefer. Beside that state, constant tables translate
 * between X keysyms, virtual-key codes, scan codes and characters. Letters, digits, function keys
 * and keypad digits are computed from ranges; the remaining keys are searched for in one table.
 */
#include "platform/win32/KeyState.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace win32 {

namespace {

constexpr int kKeyCount = 256;
constexpr int kCapsLock = 0x14;

// A function-local static, made on first use, so it is ready even for a caller that runs during
// static initialization. Each key is atomic by itself; no lock covers the table as a whole.
std::array<std::atomic<bool>, kKeyCount>& KeysDown()
{
    static std::array<std::atomic<bool>, kKeyCount> keys{};
    return keys;
}

// The toggle is kept apart from the key's down state because it outlasts the release of the key.
std::atomic<bool>& CapsLockOn()
{
    static std::atomic<bool> on{false};
    return on;
}

// The table of the key message this thread took last; none before its first.
std::optional<KeyboardTable>& ThreadKeyboard()
{
    thread_local std::optional<KeyboardTable> table;
    return table;
}

bool InTable(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < kKeyCount;
}

// One key of the table: its X keysym, virtual-key code and scan code, and the characters it makes alone
// and with Shift (0 for none); letters are written upper-case and lower-cased when typed alone.
struct Key {
    unsigned long keysym;
    int virtualKey;
    unsigned scanCode;
    char plain;
    char shifted;
};

// Several keysyms may share a virtual-key code, as 0xff0d and 0xff8d share 0x0D. A search by code
// stops at the first row, so rows that share a code must carry the same scan code and characters.
constexpr Key kKeys[] = {
    {0xff08, 0x08, 14, '\b', '\b'}, {0xff09, 0x09, 15, '\t', '\t'}, {0xff0d, 0x0D, 28, '\r', '\r'},
    {0xff8d, 0x0D, 28, '\r', '\r'}, {0xff13, 0x13, 69, 0, 0},       {0xff1b, 0x1B, 1, 0x1B, 0x1B},
    {0x0020, 0x20, 57, ' ', ' '},   {0xff55, 0x21, 73, 0, 0},       {0xff56, 0x22, 81, 0, 0},
    {0xff57, 0x23, 79, 0, 0},       {0xff50, 0x24, 71, 0, 0},       {0xff51, 0x25, 75, 0, 0},
    {0xff52, 0x26, 72, 0, 0},       {0xff53, 0x27, 77, 0, 0},       {0xff54, 0x28, 80, 0, 0},
    {0xff63, 0x2D, 82, 0, 0},       {0xffff, 0x2E, 83, 0, 0},       {0xff67, 0x5D, 93, 0, 0},
    {0xffe1, 0xA0, 42, 0, 0},       {0xffe2, 0xA1, 54, 0, 0},       {0xffe3, 0xA2, 29, 0, 0},
    {0xffe4, 0xA3, 29, 0, 0},       {0xffe9, 0xA4, 56, 0, 0},       {0xffea, 0xA5, 56, 0, 0},
    {0xfe03, 0xA5, 56, 0, 0},       {0xffe7, 0xA4, 56, 0, 0},       {0xffeb, 0x5B, 91, 0, 0},
    {0xffec, 0x5C, 92, 0, 0},       {0xffe5, 0x14, 58, 0, 0},       {0xffaa, 0x6A, 55, '*', '*'},
    {0xffab, 0x6B, 78, '+', '+'},   {0xffad, 0x6D, 74, '-', '-'},   {0xffae, 0x6E, 83, '.', '.'},
    {0xffaf, 0x6F, 53, '/', '/'},   {0x003b, 0xBA, 39, ';', ':'},   {0x003d, 0xBB, 13, '=', '+'},
    {0x002c, 0xBC, 51, ',', '<'},   {0x002d, 0xBD, 12, '-', '_'},   {0x002e, 0xBE, 52, '.', '>'},
    {0x002f, 0xBF, 53, '/', '?'},   {0x0060, 0xC0, 41, '`', '~'},   {0x005b, 0xDB, 26, '[', '{'},
    {0x005c, 0xDC, 43, '\\', '|'},  {0x005d, 0xDD, 27, ']', '}'},   {0x0027, 0xDE, 40, '\'', '"'},
    // The shared codes of the sided modifiers, for MapVirtualKeyW.
    {0, 0x10, 42, 0, 0},            {0, 0x11, 29, 0, 0},            {0, 0x12, 56, 0, 0},
};

// The scan codes of the letters A to Z and the digits 0 to 9.
constexpr unsigned kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr unsigned kDigitScanCodes[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Indexed by the digit, like the scan codes above: Shift with 2 gives '@', and ')' comes first
// because it belongs to 0.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
constexpr unsigned kFunctionScanCodes[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
constexpr unsigned kKeypadScanCodes[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

const Key* FindByVirtualKey(int virtualKey)
{
    for (const Key& key : kKeys) {
        if (key.virtualKey == virtualKey) {
            return &key;
        }
    }
    return nullptr;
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
    if (!InTable(virtualKey)) {
        return;
    }
    // The exchange tells a fresh press from a repeated one: down, down, up, down flips the Caps
    // Lock toggle twice, not three times.
    const bool wasDown = KeysDown()[virtualKey].exchange(down);
    if (virtualKey == kCapsLock && down && !wasDown) {
        CapsLockOn() = !CapsLockOn();
    }
}

// Makes a new table on each call, so later presses do not change one already handed out. Caps Lock
// held down with its toggle on reads 0x81.
std::shared_ptr<const KeyboardTable> CaptureKeyboard()
{
    auto table = std::make_shared<KeyboardTable>();
    for (int key = 0; key < kKeyCount; ++key) {
        (*table)[key] = KeysDown()[key].load() ? 0x80 : 0;
    }
    (*table)[kCapsLock] |= CapsLockOn() ? 1 : 0;
    return table;
}

void TakeKeyboardOf(const KeyboardTable& table)
{
    ThreadKeyboard() = table;
}

std::int16_t GetKeyState(int virtualKey)
{
    if (!InTable(virtualKey)) {
        return 0;
    }
    const std::optional<KeyboardTable>& taken = ThreadKeyboard();
    if (!taken) {
        return GetAsyncKeyState(virtualKey);
    }
    // Spreads the byte over the 16-bit result: 0x81 becomes 0x8001. The high bit is the sign bit,
    // so a key that is down gives a negative value.
    return static_cast<std::int16_t>((((*taken)[virtualKey] & 0x80) != 0 ? 0x8000 : 0) | ((*taken)[virtualKey] & 1));
}

bool GetKeyboardState(std::uint8_t state[256])
{
    const std::optional<KeyboardTable>& taken = ThreadKeyboard();
    // Copied by value, since a freshly captured table is gone at the end of this statement.
    const KeyboardTable table = taken ? *taken : *CaptureKeyboard();
    std::copy(table.begin(), table.end(), state);
    return true;
}

int VirtualKeyFromKeysym(unsigned long keysym)
{
    if (keysym >= 'a' && keysym <= 'z') {
        return static_cast<int>(keysym - 'a' + 'A');
    }
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) {
        return static_cast<int>(keysym);
    }
    // Twelve consecutive keysyms map onto 0x70 to 0x7B: 0xffc0 gives 0x70 + 2 = 0x72.
    if (keysym >= 0xffbe && keysym <= 0xffc9) {
        return static_cast<int>(0x70 + keysym - 0xffbe);
    }
    if (keysym >= 0xffb0 && keysym <= 0xffb9) {
        return static_cast<int>(0x60 + keysym - 0xffb0);
    }
    for (const Key& key : kKeys) {
        // Rows with keysym 0 serve lookups by virtual-key code; without this test a keysym of 0
        // would give 0x10.
        if (key.keysym != 0 && key.keysym == keysym) {
            return key.virtualKey;
        }
    }
    return 0;
}

unsigned MapVirtualKeyW(unsigned code, unsigned mapType)
{
    if (mapType == MAPVK_VSC_TO_VK) {
        // Inverts the forward mapping by trying codes upward, so the lowest code wins where keys
        // share a scan code: 29 gives 0xA2, not 0xA3. The shared modifier codes are skipped, or 29
        // would give 0x11. Scan code 0 matches nothing, since 0 is also the forward answer for an
        // unknown key.
        for (int virtualKey = 0; virtualKey < kKeyCount; ++virtualKey) {
            if (virtualKey != 0x10 && virtualKey != 0x11 && virtualKey != 0x12 &&
                MapVirtualKeyW(static_cast<unsigned>(virtualKey), MAPVK_VK_TO_VSC) == code && code != 0) {
                return static_cast<unsigned>(virtualKey);
            }
        }
        return 0;
    }
    if (mapType == MAPVK_VK_TO_CHAR) {
        // A table with no key down and no toggle set, so 'A' gives 'a'.
        std::uint8_t none[256] = {};
        std::uint16_t character = 0;
        return ToAscii(code, 0, none, &character, 0) == 1 ? character : 0;
    }
    if (mapType != MAPVK_VK_TO_VSC) {
        return 0;
    }
    if (code >= 'A' && code <= 'Z') {
        return kLetterScanCodes[code - 'A'];
    }
    if (code >= '0' && code <= '9') {
        return kDigitScanCodes[code - '0'];
    }
    if (code >= 0x70 && code <= 0x7B) {
        return kFunctionScanCodes[code - 0x70];
    }
    if (code >= 0x60 && code <= 0x69) {
        return kKeypadScanCodes[code - 0x60];
    }
    const Key* key = FindByVirtualKey(static_cast<int>(code));
    return key != nullptr ? key->scanCode : 0;
}

int ToAscii(unsigned virtualKey, unsigned, const std::uint8_t state[256], std::uint16_t* buffer, unsigned)
{
    const bool shift = (state[0x10] & 0x80) != 0;
    const bool control = (state[0x11] & 0x80) != 0;
    const bool capsLock = (state[kCapsLock] & 1) != 0;
    char character = 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Control wins over Shift and Caps Lock: 'C' becomes 67 - 65 + 1 = 3. Otherwise Shift and
        // Caps Lock cancel each other, and the letter is upper-case when exactly one of them is
        // on.
        character = control ? static_cast<char>(virtualKey - 'A' + 1)
                            : static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
    } else if (virtualKey >= '0' && virtualKey <= '9') {
        character = shift ? kShiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    } else if (virtualKey >= 0x60 && virtualKey <= 0x69) {
        character = static_cast<char>('0' + virtualKey - 0x60);
    } else if (const Key* key = FindByVirtualKey(static_cast<int>(virtualKey))) {
        character = shift ? key->shifted : key->plain;
    }
    // 0 stands for no character; buffer then keeps what it held, so a caller must look at the
    // result before reading it.
    if (character == 0) {
        return 0;
    }
    *buffer = static_cast<unsigned char>(character);
    return 1;
}

}  // namespace win32
