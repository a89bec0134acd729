#pragma once

#include <functional>
#include <string>

namespace win32 {

// Receives each text sent to the debugger output.
using DebugOutputSink = std::function<void(const std::wstring& text)>;

// Sends a text to the debugger output: by default standard error as UTF-8, as it is, with no line end added.
void OutputDebugString(const std::wstring& text);

// Replaces where debugger output goes (a debugger front end, or a test that reads it); an empty sink
// restores standard error. Returns the sink it replaced (empty for the default).
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace win32
