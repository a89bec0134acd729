#pragma once

#include "platform/win32/Window.h"

#include <chrono>
#include <cstddef>

namespace win32 {

// A block of memory that the clipboard functions take and give.
struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

// Text formats: zero-ended bytes in the ANSI code page (GBK), and zero-ended wide text.
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

// The clipboard is the X CLIPBOARD selection, as UTF8_STRING; in headless mode a text in memory. One
// thread at a time has it open: false when another has.
bool OpenClipboard(HWND owner);
bool CloseClipboard();
// Takes the clipboard for the owner given to OpenClipboard and drops its text. The owner's thread then
// answers other programs' requests in its message loop.
bool EmptyClipboard();
// The clipboard takes the block (CF_UNICODETEXT or CF_TEXT) and gives it back; null for another format
// or a closed clipboard.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The text as a block of the format, owned by the clipboard until it is closed; null when there is no
// text. Another program's text is asked for and waited for at most the read limit.
HGLOBAL GetClipboardData(UINT format);
bool IsClipboardFormatAvailable(UINT format);
// How long a read waits for another program's answer: 1 s unless a test shortens it.
void SetClipboardReadLimit(std::chrono::milliseconds limit);

}  // namespace win32
