#include "varselex/testing/FakeUpdateBackend.h"

namespace norvane::tessel::test {

using dataservice::UpdateRequest;
using dataservice::UpdateResponse;

namespace {

std::vector<std::shared_ptr<UpdateResponse>> Copies(const std::vector<UpdateResponse>& events)
{
    std::vector<std::shared_ptr<UpdateResponse>> copies;
    for (const UpdateResponse& event : events) {
        copies.push_back(std::make_shared<UpdateResponse>(event));
    }
    return copies;
}

}  // namespace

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
    PostEach({nullptr});
}

void FakeUpdateBackend::Flush()
{
    thread_.Run([] {});
}

std::shared_ptr<UpdateRequest> FakeUpdateBackend::Request() const
{
    const std::lock_guard lock(mutex_);
    return request_;
}

void FakeUpdateBackend::PostEach(const std::vector<std::shared_ptr<UpdateResponse>>& events)
{
    std::map<std::wstring, UpdateEventHandler> handlers;
    {
        const std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (const std::shared_ptr<UpdateResponse>& event : events) {
        thread_.Post([handlers, event] {
            for (const auto& [name, handler] : handlers) {
                std::shared_ptr<UpdateResponse> copy = event;
                handler(copy);
            }
        });
    }
}

void FakeUpdateBackend::Start()
{
    log_.Add("Start");
    const std::lock_guard lock(mutex_);
    started_ = true;
}

void FakeUpdateBackend::Stop()
{
    log_.Add("Stop");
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
        log_.Add("SetUpdateRequest", {"null"});
        return false;
    }
    log_.Add("SetUpdateRequest", {request->user_id, request->client_name, request->current_version, request->server_ip,
                                  request->server_port, request->local_dir, request->local_file});
    const std::lock_guard lock(mutex_);
    request_ = std::move(request);
    return requestAccepted_;
}

void FakeUpdateBackend::CheckVersion()
{
    log_.Add("CheckVersion");
    std::vector<UpdateResponse> events;
    {
        const std::lock_guard lock(mutex_);
        events = checkEvents_;
    }
    PostEach(Copies(events));
}

void FakeUpdateBackend::StartDownload()
{
    log_.Add("StartDownload");
    std::vector<UpdateResponse> events;
    {
        const std::lock_guard lock(mutex_);
        events = downloadEvents_;
    }
    PostEach(Copies(events));
}

void FakeUpdateBackend::SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler)
{
    log_.Add("SetUpdateEventHandler", {Argument(name)});
    if (!handler) {
        return;
    }
    const std::lock_guard lock(mutex_);
    handlers_[name] = std::move(handler);
}

int FakeUpdateBackend::GetUpdateFileSize()
{
    log_.Add("GetUpdateFileSize");
    const std::lock_guard lock(mutex_);
    return fileSize_;
}

std::string FakeUpdateBackend::GetUpdateVersionInfo()
{
    log_.Add("GetUpdateVersionInfo");
    const std::lock_guard lock(mutex_);
    return versionInfo_;
}

void FakeUpdateBackend::CancelDownload()
{
    log_.Add("CancelDownload");
}

}  // namespace norvane::tessel::test
