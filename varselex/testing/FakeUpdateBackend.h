#pragma once

#include "dataservice/service/UpdateBackend.h"
#include "varselex/testing/CallLog.h"
#include "varselex/testing/HandlerThread.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {

// An event of the update backend with the fields the page reads.
dataservice::UpdateResponse MakeUpdateEvent(int code, std::wstring status = std::wstring(),
                                            std::wstring newVersion = std::wstring(), std::int64_t downloaded = 0);

// The update backend of the program's tests. It records every call with its arguments (a request as its
// seven fields in order, a handler by its name), answers the size, release note and request result the
// test set, and posts events to every handler, in name order, on a thread of its own, as the update
// backend's worker does: the events the test scripted for CheckVersion and StartDownload when those are
// called, and any the test posts itself. Posting returns at once; Flush waits until the posted events
// were handled.
class FakeUpdateBackend : public dataservice::UpdateBackend {
public:
    FakeUpdateBackend() = default;
    ~FakeUpdateBackend() override = default;

    // ---- the test's side

    const CallLog& Log() const { return log_; }
    CallLog& Log() { return log_; }
    std::thread::id HandlerThreadId() const { return thread_.Id(); }

    // What GetUpdateFileSize and GetUpdateVersionInfo answer; 0 and empty at first.
    void SetFileSize(int size);
    void SetVersionInfo(std::string note);
    // What SetUpdateRequest answers for a request that is not empty (an empty one always gives false);
    // true at first.
    void SetRequestAccepted(bool accepted);
    // The events that each later CheckVersion or StartDownload posts.
    void ScriptCheckVersion(std::vector<dataservice::UpdateResponse> events);
    void ScriptDownload(std::vector<dataservice::UpdateResponse> events);
    // Posts the event to the handlers registered by now.
    void Post(const dataservice::UpdateResponse& event);
    // Posts an empty event (a null pointer) in the same way.
    void PostEmpty();
    // Returns once everything posted before has been handled.
    void Flush();
    // The last request SetUpdateRequest was given; empty before any.
    std::shared_ptr<dataservice::UpdateRequest> Request() const;
    // Runs on the caller's thread right after each call is recorded: a test's look at the moment of a
    // call. An empty one stops looking.
    void SetCallObserver(std::function<void(const Call&)> observer);

    // ---- the update backend

    std::wstring GetUri() override { return L"backend.update.qx"; }
    void Start() override;
    void Stop() override;
    bool IsStarted() override;
    bool SetUpdateRequest(std::shared_ptr<dataservice::UpdateRequest> request) override;
    void CheckVersion() override;
    void StartDownload() override;
    // Replaces the handler of the same name; an empty one is ignored, as by the program's backend.
    void SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler) override;
    int GetUpdateFileSize() override;
    std::string GetUpdateVersionInfo() override;
    void CancelDownload() override;

private:
    void Record(std::string name, std::vector<std::string> arguments = {});
    // Posts each event, a copy in a pointer of its own (none for an empty one), to a copy of the
    // handlers taken now.
    void PostEach(const std::vector<std::shared_ptr<dataservice::UpdateResponse>>& events);

    CallLog log_;
    mutable std::mutex mutex_;
    std::function<void(const Call&)> observer_;
    bool started_ = false;
    int fileSize_ = 0;
    std::string versionInfo_;
    bool requestAccepted_ = true;
    std::vector<dataservice::UpdateResponse> checkEvents_;
    std::vector<dataservice::UpdateResponse> downloadEvents_;
    std::shared_ptr<dataservice::UpdateRequest> request_;
    std::map<std::wstring, UpdateEventHandler> handlers_;
    // Last: it ends, and so stops calling handlers, before the members above go.
    HandlerThread thread_;
};

}  // namespace norvane::tessel::test
