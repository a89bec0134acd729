/*
 * Runs a single worker thread over an I/O context and brings to it everything the handlers see:
 * outcome events and the progress of a download. Checks and downloads run on detached threads that
 * own a share of the backend, copy their input through TakeJob and report through
 * PostUpdateResponse. Texts and sizes are shared under stateLock_, the download's phase through
 * atomic flags. Start and Stop each act once, and a stopped backend cannot be started again.
 */
#include "backendthird/QxUpdateBackend.h"

#include "backendthird/detail/UpdateEvent.h"
#include "backendthird/detail/UpdateTimerPeriods.h"
#include "skylift/Skylift.h"
#include "tesselcore/runtime/LogRecord.h"

#include <boost/asio/post.hpp>

#include <exception>
#include <utility>
#include <vector>

namespace norvane::tessel::thirdbackend {

std::shared_ptr<QxUpdateBackend> QxUpdateBackend::Create(std::wstring name)
{
    // The constructor is private, out of reach of std::make_shared. A shared pointer has to own
    // the backend, since checks and downloads call shared_from_this.
    return std::shared_ptr<QxUpdateBackend>(new QxUpdateBackend(std::move(name)));
}

QxUpdateBackend::QxUpdateBackend(std::wstring name)
    : name_(std::move(name)),
      keepAliveTimer_(io_),
      downloadTimer_(io_)
{
}

// Timers and posted tasks hold this backend by a plain pointer: none of them runs once the worker is
// joined, and the pending ones go with the I/O context.
QxUpdateBackend::~QxUpdateBackend()
{
    // Without Stop the keep-alive timer would re-arm itself for good and the join would never
    // return, so the loop is stopped first.
    io_.stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::wstring QxUpdateBackend::GetUri()
{
    return L"backend.update.qx";
}

void QxUpdateBackend::Start()
{
    TESSEL_LOG(Trace) << L"QxUpdateBackend::Start.  Uri:" << GetUri();
    std::lock_guard lock(lifecycleLock_);
    if (started_ || stopping_) {
        return;
    }
    // Work is queued before the thread exists, because run returns at once when it finds none.
    // Until then no other thread touches the timer, so it can be armed from here.
    ArmKeepAliveTimer();
    boost::asio::post(io_, [this] { OnStart(); });
    worker_ = std::thread([this] { Run(); });
    started_ = true;
}

void QxUpdateBackend::Stop()
{
    std::thread worker;
    {
        std::lock_guard lock(lifecycleLock_);
        if (stopping_) {
            return;
        }
        TESSEL_LOG(Trace) << L"QxUpdateBackend::Stop " << GetUri() << L" begin";
        // Queued before the flag: a keep-alive timer that sees the flag stops re-arming, and the worker
        // must not run out of work before the stop step has run.
        boost::asio::post(io_, [this] { OnStop(); });
        stopping_ = true;
        // A handler that stops the backend cannot wait for its own thread; the destructor joins it.
        if (worker_.get_id() != std::this_thread::get_id()) {
            worker = std::move(worker_);
        }
    }
    // The map is emptied before the join, so events still queued find no handler unless one is set
    // again, while a Deliver that has already copied its list finishes its calls. The handlers
    // taken out are released when this function returns, outside the lock.
    std::map<std::wstring, UpdateEventHandler> dropped;
    {
        std::unique_lock lock(handlerLock_);
        dropped.swap(handlers_);
    }
    // Not joinable when the backend was never started or when a handler on the worker made this
    // call.
    if (worker.joinable()) {
        worker.join();
    }
    TESSEL_LOG(Trace) << L"QxUpdateBackend::Stop " << GetUri() << L" end";
}

bool QxUpdateBackend::IsStarted()
{
    return started_;
}

bool QxUpdateBackend::SetUpdateRequest(std::shared_ptr<dataservice::UpdateRequest> request)
{
    if (request == nullptr) {
        return false;
    }
    auto client = std::make_shared<Skylift>(request->server_ip, request->server_port);
    // Declared before the lock, hence destroyed after it: if this was the last reference to the
    // old client, its destructor runs with stateLock_ released.
    std::shared_ptr<Skylift> displaced;
    std::lock_guard lock(stateLock_);
    serverHost_ = request->server_ip;
    serverPort_ = request->server_port;
    clientName_ = request->client_name;
    userId_ = request->user_id;
    currentVersion_ = request->current_version;
    localDir_ = request->local_dir;
    localFile_ = request->local_file;
    request_ = std::move(request);
    displaced = std::exchange(client_, std::move(client));
    return client_ != nullptr;
}

void QxUpdateBackend::CheckVersion()
{
    std::thread(DoCheckVersion, shared_from_this()).detach();
}

void QxUpdateBackend::StartDownload()
{
    // Testing and setting in one step lets only one of two simultaneous callers through. The flags
    // below are reset before the timer and the thread start, so neither sees what the previous
    // download left.
    if (downloadRunning_.exchange(true)) {
        TESSEL_LOG(Debug) << L"A download is running; StartDownload is ignored.";
        return;
    }
    {
        std::lock_guard lock(stateLock_);
        reportedSize_ = 0;
    }
    packagePresent_ = false;
    downloadFailed_ = false;
    m_bDownloading = true;
    // Arming is posted because the timer belongs to the worker, and a timer object must not be
    // used from two threads at once.
    boost::asio::post(io_, [this] { ArmDownloadTimer(); });
    std::thread(DoDownload, shared_from_this()).detach();
}

void QxUpdateBackend::SetUpdateEventHandler(const std::wstring& name, UpdateEventHandler handler)
{
    if (!handler) {
        return;
    }
    // Like the old client in SetUpdateRequest, the replaced handler outlives the lock, so whatever
    // it captured is released without handlerLock_ held.
    UpdateEventHandler displaced;
    std::unique_lock lock(handlerLock_);
    displaced = std::exchange(handlers_[name], std::move(handler));
}

int QxUpdateBackend::GetUpdateFileSize()
{
    std::lock_guard lock(stateLock_);
    return packageSize_;
}

std::string QxUpdateBackend::GetUpdateVersionInfo()
{
    std::lock_guard lock(stateLock_);
    return releaseNote_;
}

void QxUpdateBackend::CancelDownload()
{
    cancel_ = true;
}

QxUpdateBackend::Job QxUpdateBackend::TakeJob(bool makeClient)
{
    std::lock_guard lock(stateLock_);
    if (makeClient && client_ == nullptr) {
        // Made under the lock, so that two checks starting together share one client. The new
        // version in the job comes from the last version check and is empty before one.
        client_ = std::make_shared<Skylift>(serverHost_, serverPort_);
    }
    return Job{client_, userId_, clientName_, currentVersion_, localDir_, localFile_, newVersion_};
}

// Failed is set first, so that the progress timer never takes the end for a completed transfer.
void QxUpdateBackend::EndFailedDownload()
{
    downloadFailed_ = true;
    m_bDownloading = false;
}

void QxUpdateBackend::OnStart()
{
    TESSEL_LOG(Trace) << L"QxUpdateBackend::OnStart";
}

void QxUpdateBackend::OnStop()
{
    TESSEL_LOG(Trace) << L"QxUpdateBackend::OnStop ";
    keepAliveTimer_.cancel();
    downloadTimer_.cancel();
}

void QxUpdateBackend::Run()
{
    TESSEL_LOG(Trace) << L"QxUpdateBackend::Run start.";
    for (;;) {
        try {
            // A handler's exception leaves run with the remaining work still queued, so the loop
            // simply calls it again. A normal return means that the work has run out or the
            // context was stopped.
            io_.run();
            break;
        } catch (const std::exception& failure) {
            TESSEL_LOG(Error) << L"An update backend task failed: " << failure.what();
        }
    }
    TESSEL_LOG(Trace) << L"QxUpdateBackend::Run " << GetUri() << L" end";
}

// Re-armed until Stop, so that the worker loop does not run out of work while the backend is idle.
void QxUpdateBackend::ArmKeepAliveTimer()
{
    keepAliveTimer_.expires_after(detail::GetUpdateTimerPeriods().keepAlive);
    keepAliveTimer_.async_wait([this](const boost::system::error_code& error) {
        // Both tests are needed: a wait that had already expired when OnStop cancelled the timer
        // arrives without the abort error, and only the flag then ends the chain.
        if (error != boost::asio::error::operation_aborted && !stopping_) {
            ArmKeepAliveTimer();
        }
    });
}

void QxUpdateBackend::ArmDownloadTimer()
{
    // An arming task can run after OnStop has done its cancelling. Without this test it would
    // start a new wait that nothing cancels, and Stop would wait for it.
    if (stopping_) {
        return;
    }
    // Setting a new expiry cancels a wait still pending, whose handler then returns on the abort
    // error. A download started before the previous one's last timer run therefore leaves a single
    // chain of waits.
    downloadTimer_.expires_after(detail::GetUpdateTimerPeriods().progress);
    downloadTimer_.async_wait([this](const boost::system::error_code& error) { HandleDownloadTimer(error); });
}

void QxUpdateBackend::HandleDownloadTimer(const boost::system::error_code& error)
{
    if (error == boost::asio::error::operation_aborted || stopping_) {
        return;
    }
    const std::int32_t count = Skylift::getDownLoadSize();
    if (m_bDownloading) {
        bool grew = false;
        {
            std::lock_guard lock(stateLock_);
            // Only growth is reported: counts of 0, 500, 500 and 800 on successive runs give two
            // events, at 500 and 800. The event is posted after the block because
            // PostUpdateResponse takes stateLock_ itself, and a std::mutex cannot be locked twice
            // by one thread.
            if (count > reportedSize_) {
                reportedSize_ = count;
                grew = true;
            }
        }
        if (grew) {
            TESSEL_LOG(Trace) << L"[HandleDownloadTimer] getDownLoadSize = " << count << L"  m_bDownloading = " << 1;
            PostUpdateResponse(std::string(), detail::kProgress);
        }
        ArmDownloadTimer();
        return;
    }
    // The last run, which does not re-arm the timer. For a package that was already present
    // DoDownload has stored the size, and the client's count must not replace it. After a failure
    // the size is still updated but no progress event follows.
    if (!packagePresent_) {
        std::lock_guard lock(stateLock_);
        reportedSize_ = count;
    }
    if (!downloadFailed_) {
        PostUpdateResponse(std::string(), detail::kProgress);
    }
    // Written after the last event is posted: the line marks the end of the download's reports.
    TESSEL_LOG(Trace) << L"[HandleDownloadTimer] getDownLoadSize = " << count << L"  m_bDownloading = " << 0;
}

void QxUpdateBackend::PostUpdateResponse(const std::string& message, int code)
{
    detail::UpdateEventTexts texts;
    std::int32_t reportedSize = 0;
    {
        std::lock_guard lock(stateLock_);
        // The texts are copied at the time of the call, so a later version check or request does
        // not change an event that is still waiting for the worker.
        texts = {currentVersion_, newVersion_, status_};
        reportedSize = reportedSize_;
    }
    std::shared_ptr<dataservice::UpdateResponse> response =
        detail::MakeUpdateResponse(code, message, texts, reportedSize);
    boost::asio::post(io_, [this, response = std::move(response)] { Deliver(response); });
}

// The handlers are called without the lock, so that one may register another; one that throws does not
// keep the event from the others.
void QxUpdateBackend::Deliver(const std::shared_ptr<dataservice::UpdateResponse>& response)
{
    std::vector<UpdateEventHandler> handlers;
    {
        std::shared_lock lock(handlerLock_);
        for (const auto& [name, handler] : handlers_) {
            handlers.push_back(handler);
        }
    }
    for (const UpdateEventHandler& handler : handlers) {
        // The pointer is copied anew for each handler, so one that reassigns it does not change
        // what the next receives. The response object itself is shared by all of them.
        std::shared_ptr<dataservice::UpdateResponse> event = response;
        try {
            handler(event);
        } catch (const std::exception& failure) {
            TESSEL_LOG(Error) << L"An update event handler failed: " << failure.what();
        } catch (...) {
            TESSEL_LOG(Error) << L"An update event handler failed.";
        }
    }
}

}  // namespace norvane::tessel::thirdbackend
