/*
 * Apart from IsStarted, the interface calls here go through Record first, then answer from values
 * the test set or queue scripted events for the handler thread. One mutex guards the state that
 * the test's thread and the callers share, and it is free whenever an observer or handler runs, so
 * those can call back into the object. Events leave through PostEach, which pairs them with the
 * handlers registered at that moment.
 */
#include "varselex/testing/FakeUpdateBackend.h"

namespace norvane::tessel::test {

using dataservice::UpdateRequest;
using dataservice::UpdateResponse;

namespace {

// Gives each event a record of its own, so a handler that writes into it cannot alter the stored
// script, and the next CheckVersion posts the same values again.
std::vector<std::shared_ptr<UpdateResponse>> Copies(const std::vector<UpdateResponse>& events)
{
    std::vector<std::shared_ptr<UpdateResponse>> copies;
    for (const UpdateResponse& event : events) {
        copies.push_back(std::make_shared<UpdateResponse>(event));
    }
    return copies;
}

}  // namespace

UpdateResponse MakeUpdateEvent(int code, std::wstring status, std::wstring newVersion, std::int64_t downloaded)
{
    UpdateResponse event;
    event.code = code;
    event.status = std::move(status);
    event.new_version = std::move(newVersion);
    event.downloaded_size = downloaded;
    return event;
}

void FakeUpdateBackend::SetFileSize(int size)
{
    const std::lock_guard lock(mutex_);
    fileSize_ = size;
}

void FakeUpdateBackend::SetVersionInfo(std::string note)
{
    const std::lock_guard lock(mutex_);
    versionInfo_ = std::move(note);
}

void FakeUpdateBackend::SetRequestAccepted(bool accepted)
{
    const std::lock_guard lock(mutex_);
    requestAccepted_ = accepted;
}

void FakeUpdateBackend::ScriptCheckVersion(std::vector<UpdateResponse> events)
{
    const std::lock_guard lock(mutex_);
    checkEvents_ = std::move(events);
}

void FakeUpdateBackend::ScriptDownload(std::vector<UpdateResponse> events)
{
    const std::lock_guard lock(mutex_);
    downloadEvents_ = std::move(events);
}

void FakeUpdateBackend::Post(const UpdateResponse& event)
{
    PostEach(Copies({event}));
}

void FakeUpdateBackend::PostEmpty()
{
    // One null pointer makes one job, in which each handler receives null; Copies could not
    // produce that.
    PostEach({nullptr});
}

void FakeUpdateBackend::Flush()
{
    // Jobs run in order, so this empty one is reached only after those posted earlier. Called from
    // a handler, it runs at once and waits for nothing.
    thread_.Run([] {});
}

std::shared_ptr<UpdateRequest> FakeUpdateBackend::Request() const
{
    const std::lock_guard lock(mutex_);
    return request_;
}

void FakeUpdateBackend::SetCallObserver(std::function<void(const Call&)> observer)
{
    const std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void FakeUpdateBackend::Record(std::string name, std::vector<std::string> arguments)
{
    const Call call{std::move(name), std::move(arguments)};
    log_.Add(call.name, call.arguments);
    std::function<void(const Call&)> observer;
    {
        // The observer is copied out and called with the mutex free: it may call Request or a
        // setter, which lock the same non-recursive mutex.
        const std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer) {
        observer(call);
    }
}

void FakeUpdateBackend::PostEach(const std::vector<std::shared_ptr<UpdateResponse>>& events)
{
    std::map<std::wstring, UpdateEventHandler> handlers;
    {
        const std::lock_guard lock(mutex_);
        // Taken at posting time: a handler registered later misses these events, and one that Stop
        // removes still gets those already queued.
        handlers = handlers_;
    }
    for (const std::shared_ptr<UpdateResponse>& event : events) {
        thread_.Post([handlers, event] {
            for (const auto& [name, handler] : handlers) {
                // The captured pointer is const in this lambda, so each handler gets a local one.
                // All point to the same record, so a handler sees what an earlier one changed in
                // it.
                std::shared_ptr<UpdateResponse> copy = event;
                handler(copy);
            }
        });
    }
}

void FakeUpdateBackend::Start()
{
    // Record locks the mutex itself, so it must return before the lock below is taken, or the call
    // would deadlock.
    Record("Start");
    const std::lock_guard lock(mutex_);
    started_ = true;
}

void FakeUpdateBackend::Stop()
{
    Record("Stop");
    const std::lock_guard lock(mutex_);
    started_ = false;
    handlers_.clear();
}

bool FakeUpdateBackend::IsStarted()
{
    const std::lock_guard lock(mutex_);
    return started_;
}

bool FakeUpdateBackend::SetUpdateRequest(std::shared_ptr<UpdateRequest> request)
{
    if (request == nullptr) {
        Record("SetUpdateRequest", {"null"});
        return false;
    }
    // The fields are read before the move below empties the pointer. An observer of this call
    // still gets the previous request from Request.
    Record("SetUpdateRequest", {request->user_id, request->client_name, request->current_version, request->server_ip,
                                  request->server_port, request->local_dir, request->local_file});
    const std::lock_guard lock(mutex_);
    request_ = std::move(request);
    // A refused request is kept as well, so Request returns it even when the answer is false.
    return requestAccepted_;
}

void FakeUpdateBackend::CheckVersion()
{
    Record("CheckVersion");
    std::vector<UpdateResponse> events;
    {
        const std::lock_guard lock(mutex_);
        // Read after Record, so events that an observer scripts during this call are posted by it.
        events = checkEvents_;
    }
    PostEach(Copies(events));
}

void FakeUpdateBackend::StartDownload()
{
    Record("StartDownload");
    std::vector<UpdateResponse> events;
    {
        const std::lock_guard lock(mutex_);
        events = downloadEvents_;
    }
    PostEach(Copies(events));
}

void FakeUpdateBackend::SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler)
{
    Record("SetUpdateEventHandler", {Argument(name)});
    // An empty handler is logged but leaves an earlier one of that name in place.
    if (!handler) {
        return;
    }
    const std::lock_guard lock(mutex_);
    handlers_[name] = std::move(handler);
}

int FakeUpdateBackend::GetUpdateFileSize()
{
    Record("GetUpdateFileSize");
    const std::lock_guard lock(mutex_);
    return fileSize_;
}

std::string FakeUpdateBackend::GetUpdateVersionInfo()
{
    Record("GetUpdateVersionInfo");
    const std::lock_guard lock(mutex_);
    return versionInfo_;
}

void FakeUpdateBackend::CancelDownload()
{
    // Only logged: events that StartDownload has queued still reach the handlers.
    Record("CancelDownload");
}

}  // namespace norvane::tessel::test
