#pragma once

#include "platform/win32/HostWindow.h"
#include "platform/win32/KeyState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace win32 {

// The first message number free for a program's own messages.
inline constexpr std::uint32_t WM_USER = 0x0400;

// One message posted to a host window.
struct Message {
    Message() = default;
    Message(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
            std::wstring text = std::wstring())
        : window(window), message(message), wParam(wParam), lParam(lParam), text(std::move(text))
    {
    }

    HWND window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    // Of a key-down message made from a key press: the characters the key typed, which TranslateMessage
    // posts as WM_CHAR messages.
    std::wstring text;
    // Of a key message and the characters it typed: the keyboard as the key left it, which the thread
    // that takes the message reads through GetKeyState and GetKeyboardState.
    std::shared_ptr<const KeyboardTable> keyboard;
};

// Receives the messages posted to one host window, on the posting thread. It must return at once (it
// queues the message for the host's own thread and wakes it), and it must own what it uses: a call may
// still be running when the sink is replaced or unregistered.
using MessageSink = std::function<void(const Message& message)>;

// Installs the sink of a host window, replacing the one installed before; an empty sink unregisters.
void RegisterMessageSink(HWND window, MessageSink sink);
void UnregisterMessageSink(HWND window);

// Hands the message to the window's sink without waiting for the host to handle it; from any thread.
// Returns false, and the message is dropped, when the window has no sink.
bool PostMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace win32
