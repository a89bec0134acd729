#pragma once

#include "dataservice/service/UpdateBackend.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

class Skylift;

namespace norvane::tessel::thirdbackend {

class QxUpdateBackend;

// The version check, on a thread of its own: asks the update service for the version after the
// current one and its release note, and reports the answer as one event (none for an empty answer).
void DoCheckVersion(std::shared_ptr<QxUpdateBackend> backend);
// The download, on a thread of its own: keeps a package already present that the service accepts,
// else transfers it and has the service check its MD5; reports the outcome as event 99 or 2.
void DoDownload(std::shared_ptr<QxUpdateBackend> backend);

// The data service's update backend over the update-service client: checks and downloads run on
// threads of their own, and every outcome reaches the handlers as an UpdateResponse on the backend's
// worker thread, which also reports the progress of a download once a second. Made by
// ThirdBackendFactory; a running check or download keeps the backend alive until it ends.
class QxUpdateBackend : public dataservice::UpdateBackend, public std::enable_shared_from_this<QxUpdateBackend> {
public:
    static std::shared_ptr<QxUpdateBackend> Create(std::wstring name);
    // Stops the worker loop and waits for it; must not run on the worker thread.
    ~QxUpdateBackend() override;

    std::wstring GetUri() override;
    // Starts the worker thread; only the first call acts, and none after Stop.
    void Start() override;
    // Drops the handlers and waits until the worker has run out of work; only the first call acts.
    void Stop() override;
    bool IsStarted() override;
    // Copies the request's texts and makes a new client for its server; false, and nothing changes,
    // for an empty pointer. A check or download already running goes on with what it took.
    bool SetUpdateRequest(std::shared_ptr<dataservice::UpdateRequest> request) override;
    void CheckVersion() override;
    // Ignored while a download thread runs. A cancellation asked for before applies to this download.
    void StartDownload() override;
    // Replaces the handler of the same name; an empty handler is ignored.
    void SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler) override;
    int GetUpdateFileSize() override;
    std::string GetUpdateVersionInfo() override;
    // The running transfer goes on to its end; then the package is removed and no outcome is reported.
    void CancelDownload() override;

private:
    friend void DoCheckVersion(std::shared_ptr<QxUpdateBackend> backend);
    friend void DoDownload(std::shared_ptr<QxUpdateBackend> backend);

    // What a check or download thread works with, taken when it starts.
    struct Job {
        std::shared_ptr<Skylift> client;
        std::string userId;
        std::string clientName;
        std::string currentVersion;
        std::string localDir;
        std::string localFile;
        std::string newVersion;
    };

    explicit QxUpdateBackend(std::wstring name);

    // With makeClient, a client for the server is made first when there is none.
    Job TakeJob(bool makeClient);
    // Ends a download that reports its failure itself: no last progress event follows.
    void EndFailedDownload();

    void OnStart();
    void OnStop();
    void Run();
    void ArmKeepAliveTimer();
    void ArmDownloadTimer();
    void HandleDownloadTimer(const boost::system::error_code& error);
    // Builds the event from the backend's texts now and hands it to the worker; any thread may call.
    void PostUpdateResponse(const std::string& message, int code);
    void Deliver(const std::shared_ptr<dataservice::UpdateResponse>& response);

    std::wstring name_;
    // Guards the texts, sizes, client and request below; the threads copy what they need under it.
    mutable std::mutex stateLock_;
    std::string serverHost_;
    std::string serverPort_;
    std::string clientName_;
    std::string userId_;
    std::string currentVersion_;
    std::string localDir_;
    std::string localFile_;
    std::string newVersion_;
    std::string status_;
    std::string releaseNote_;
    std::int32_t packageSize_ = 0;
    std::int32_t reportedSize_ = 0;
    std::shared_ptr<Skylift> client_;
    std::shared_ptr<dataservice::UpdateRequest> request_;

    std::map<std::wstring, UpdateEventHandler> handlers_;
    std::shared_mutex handlerLock_;

    boost::asio::io_context io_;
    boost::asio::steady_timer keepAliveTimer_;
    boost::asio::steady_timer downloadTimer_;
    // Guards starting and stopping the worker thread.
    std::mutex lifecycleLock_;
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::thread worker_;

    std::atomic<bool> m_bDownloading{false};
    std::atomic<bool> packagePresent_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> downloadFailed_{false};
    // Set by StartDownload, cleared when the download thread ends.
    std::atomic<bool> downloadRunning_{false};
};

}  // namespace norvane::tessel::thirdbackend
