#include "platform/win32/Message.h"

#include <map>
#include <memory>
#include <mutex>

namespace win32 {

namespace {

std::mutex registryMutex;
// Shared, so that a post in flight keeps its sink alive while the registry changes.
std::map<HWND, std::shared_ptr<const MessageSink>> sinks;

}  // namespace

void RegisterMessageSink(HWND window, MessageSink sink)
{
    if (!sink) {
        UnregisterMessageSink(window);
        return;
    }
    auto entry = std::make_shared<const MessageSink>(std::move(sink));
    std::lock_guard lock(registryMutex);
    // The replaced sink goes with the swapped-out pointer, after the lock is released.
    entry.swap(sinks[window]);
}

void UnregisterMessageSink(HWND window)
{
    std::shared_ptr<const MessageSink> removed;
    std::lock_guard lock(registryMutex);
    if (const auto found = sinks.find(window); found != sinks.end()) {
        removed = std::move(found->second);
        sinks.erase(found);
    }
}

bool PostMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    std::shared_ptr<const MessageSink> sink;
    {
        std::lock_guard lock(registryMutex);
        if (const auto found = sinks.find(window); found != sinks.end()) {
            sink = found->second;
        }
    }
    if (sink == nullptr) {
        return false;
    }
    (*sink)(Message{window, message, wParam, lParam});
    return true;
}

}  // namespace win32
