/*
 * Sends debug text to a replaceable sink, or to standard error when none is set.
 */
#include "platform/win32/Debug.h"

#include "platform/win32/Text.h"

#include <cstdio>
#include <mutex>

namespace win32 {

namespace {

std::mutex sinkMutex;
DebugOutputSink currentSink;

}  // namespace

void OutputDebugString(const std::wstring& text)
{
    // The sink is copied and called after the unlock, so it may itself send text or replace the
    // sink.
    DebugOutputSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink) {
        sink(text);
        return;
    }
    const std::string utf8 = WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard lock(sinkMutex);
    std::swap(sink, currentSink);
    return sink;
}

}  // namespace win32
