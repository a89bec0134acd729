#pragma once

#include "dataservice/service/ValueRecords.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::dataservice {

// The update backend: checks for a new program version and downloads it; outcomes arrive as
// UpdateResponse events on the backend's thread.
class UpdateBackend {
public:
    using UpdateEventHandler = std::function<void(std::shared_ptr<UpdateResponse>&)>;

    UpdateBackend();
    UpdateBackend(const UpdateBackend&) = delete;
    UpdateBackend& operator=(const UpdateBackend&) = delete;
    virtual ~UpdateBackend();

    // "backend.update.qx".
    virtual std::wstring GetUri() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsStarted() = 0;
    // Keeps the request and prepares the client for its server; false for an empty pointer.
    virtual bool SetUpdateRequest(std::shared_ptr<UpdateRequest> request) = 0;
    // Returns at once; the outcome arrives as one event.
    virtual void CheckVersion() = 0;
    // Returns at once; progress and outcome arrive as events.
    virtual void StartDownload() = 0;
    virtual void SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler) = 0;
    // The package size from the last version check.
    virtual int GetUpdateFileSize() = 0;
    // The release note of the new version.
    virtual std::string GetUpdateVersionInfo() = 0;
    virtual void CancelDownload() = 0;
};

}  // namespace norvane::tessel::dataservice
