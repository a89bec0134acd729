#pragma once

#include "platform/win32/WinTypes.h"
#include "tesselcore/runtime/Window.h"

#include <string>

class HostWindowBase;

// The native commands that both hosts answer alike, and the ones only the main host knows.
namespace host_commands {

// Puts the text on the clipboard for the owner; nothing happens when the clipboard cannot be opened.
void CopyToClipboard(win32::HWND owner, const std::wstring& text);
// The clipboard's text, "" when it holds none or cannot be opened.
std::wstring PasteFromClipboard(win32::HWND owner);

// Opens the folder of the program's log files in the desktop's file manager.
void OpenLoggerFolder();
// Opens the configured investor-service site ("/investor-service-url" of the configuration); nothing
// when it is empty or no http or https address.
void OpenDepositCenter();

// Marks the restart after a trading-date change in the local storage, writes the storage, and queues
// on the host's thread the start of a new copy of the program, after which this one ends with 0.
void RestartForTradeDate(HostWindowBase& host);

// The answer to an "open-overlapped-setting" event: true, with the reply given, when param is the
// JSON of that event.
bool AnswerOverlappedSetting(const std::wstring& param, const norvane::tessel::Window::Reply& reply);

}  // namespace host_commands
