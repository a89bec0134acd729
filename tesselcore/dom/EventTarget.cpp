#include "tesselcore/dom/EventTarget.h"

#include "tesselcore/runtime/LogRecord.h"

#include <map>
#include <vector>

namespace norvane::tessel::dom {

namespace {

struct ListenerRecord {
    std::wstring name;
    EventListener callback;
    bool capture;
    // A removed record is never called again; a walk erases it once no other walk of its list runs.
    bool removed;
};

constexpr std::size_t kListenerWarningCount = 10;

bool RunsInPhase(const ListenerRecord& record, EventPhase phase)
{
    switch (phase) {
    case EventPhase::AtTarget:
        return true;
    case EventPhase::Capture:
        return record.capture;
    case EventPhase::Bubble:
        return !record.capture;
    default:
        return false;
    }
}

bool HasEarlyDefault(EventType type)
{
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::Input;
}

}  // namespace

struct EventTarget::ListenerList {
    std::vector<ListenerRecord> records;
    // The walks of this list under way: a listener that dispatches the same type on the same target
    // starts a nested walk, and erasing inside it would shift the positions of the outer walk.
    int walks = 0;
};

struct EventTarget::Impl {
    // Shared so that a walk keeps its list even when a listener clears the table.
    std::map<EventType, std::shared_ptr<ListenerList>> listeners;

    ListenerList& ListOf(EventType type)
    {
        std::shared_ptr<ListenerList>& list = listeners[type];
        if (list == nullptr) {
            list = std::make_shared<ListenerList>();
        }
        return *list;
    }

    std::shared_ptr<ListenerList> Find(EventType type) const
    {
        const auto found = listeners.find(type);
        return found != listeners.end() ? found->second : nullptr;
    }
};

// The listener table is made with the first listener: most nodes of a page never get one.
EventTarget::EventTarget() = default;

EventTarget::~EventTarget() = default;

void EventTarget::AddEventListener(EventType type, const std::wstring& name, EventListener listener, bool capture)
{
    if (impl_ == nullptr) {
        impl_ = std::make_unique<Impl>();
    }
    ListenerList& list = impl_->ListOf(type);
    for (ListenerRecord& record : list.records) {
        if (!record.removed && record.capture == capture && record.name == name) {
            record.removed = true;
            record.callback = nullptr;
        }
    }
    list.records.push_back(ListenerRecord{name, std::move(listener), capture, false});

    std::size_t live = 0;
    for (const ListenerRecord& record : list.records) {
        live += record.removed ? 0 : 1;
    }
    if (live > kListenerWarningCount) {
        TESSEL_LOG(Warn) << L"EventTarget::AddEventListener too many listener uuid: " << GetUuid()
                         << L", type: " << static_cast<int>(type) << L", count: " << list.records.size();
    }
}

void EventTarget::RemoveEventListener(EventType type, const std::wstring& name, bool capture)
{
    const std::shared_ptr<ListenerList> list = impl_ != nullptr ? impl_->Find(type) : nullptr;
    if (list == nullptr) {
        return;
    }
    for (ListenerRecord& record : list->records) {
        if (record.capture == capture && record.name == name) {
            // What the callback holds goes now, not at the next walk of the list, which may never come.
            record.removed = true;
            record.callback = nullptr;
        }
    }
}

bool EventTarget::DispatchEvent(ObjectLocalPtr<Event> event)
{
    const EventType type = event->GetType();
    if (HasEarlyDefault(type) && !event->IsDefaultPrevented()) {
        ProcessEvent(event);
    }

    if (const std::shared_ptr<ListenerList> list = impl_ != nullptr ? impl_->Find(type) : nullptr) {
        ++list->walks;
        struct WalkEnd {
            ListenerList& list;
            ~WalkEnd() { --list.walks; }
        } walkEnd{*list};

        // By position, re-reading the length each step: records a listener appends are reached too.
        for (std::size_t i = 0; i < list->records.size();) {
            ListenerRecord& record = list->records[i];
            if (record.removed) {
                if (list->walks == 1) {
                    list->records.erase(list->records.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
                continue;
            }
            ++i;
            if (!event->IsImmediatePropagationStopped() && RunsInPhase(record, event->GetEventPhase())) {
                // A copy: the listener may replace or remove its own record, or grow the list, while it runs.
                const EventListener callback = record.callback;
                callback(event);
            }
        }
    }

    if (!HasEarlyDefault(type) && !event->IsDefaultPrevented()) {
        ProcessEvent(event);
    }
    return true;
}

void EventTarget::ClearEventListeners()
{
    if (impl_ == nullptr) {
        return;
    }
    for (auto& [type, list] : impl_->listeners) {
        for (ListenerRecord& record : list->records) {
            record.removed = true;
        }
    }
    impl_->listeners.clear();
}

void EventTarget::ProcessEvent(ObjectLocalPtr<Event>&)
{
}

void EventTarget::CopyEventListeners(const EventTarget& source)
{
    impl_.reset();
    if (source.impl_ == nullptr) {
        return;
    }
    impl_ = std::make_unique<Impl>();
    for (const auto& [type, list] : source.impl_->listeners) {
        auto copy = std::make_shared<ListenerList>();
        copy->records = list->records;
        impl_->listeners.emplace(type, std::move(copy));
    }
}

}  // namespace norvane::tessel::dom
