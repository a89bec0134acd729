// The backend object: life cycle of the io thread, connection, server addresses and the small
// operations.

#include "marketbackend/DornMarketBackend.h"

#include "marketbackend/VendorCallbacks.h"
#include "marketbackend/VendorSubscriptionRegistry.h"
#include "tesselcore/runtime/LogRecord.h"

#include <boost/asio/post.hpp>

#include <exception>
#include <future>
#include <utility>

namespace norvane::tessel::marketDORN {

namespace {

// The jobs a run keeps room for once it is over.
constexpr std::size_t kKeptJobRoom = 1024;

// Runs one job of the io thread, which survives what the job throws: false, with an error line, when
// it threw.
template <typename Job>
bool RunLoggingFailure(Job&& job)
{
    try {
        job();
        return true;
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"A job of the io thread failed: " << failure.what();
    } catch (...) {
        TESSEL_LOG(Error) << L"A job of the io thread failed.";
    }
    return false;
}

}  // namespace

DornMarketBackend::DornMarketBackend(std::wstring name) : m_Name(std::move(name))
{
    m_QuoteLevels = {{"SH", 1}, {"SZ", 1}};
}

DornMarketBackend::~DornMarketBackend()
{
    VendorSubscriptionRegistry::Instance().ReleaseCallbackTarget(this);
    if (!m_IoThread.joinable()) {
        return;
    }
    // Only an owner that skipped Stop gets here with the thread running.
    if (OnIoThread()) {
        // The last reference can be dropped by a job, which brings the destructor onto the io
        // thread. A thread cannot join itself, and destroying a joinable std::thread would
        // terminate the program.
        m_IoThread.detach();
    } else {
        // Makes run() return without the remaining handlers, so the join does not wait for them.
        m_IoContext.stop();
        m_IoThread.join();
    }
}

std::wstring DornMarketBackend::GetUri()
{
    return L"backend.market.dorn";
}

// The first call arms the timers, queues the bond load and starts the thread; a later one only
// loads the bonds if they are enabled and still absent, on the caller's thread.
void DornMarketBackend::Start()
{
    if (m_IsStarted) {
        LoadBondsIfEnabled();
        return;
    }
    TESSEL_LOG(Trace) << L"MarketBackendDORN::Start Uri:" << GetUri();
    m_IsStarted = true;
    StartTimer(Timer::Shanghai);
    StartTimer(Timer::Shenzhen);
    StartTimer(Timer::StepTrade);
    // Queued before the thread starts, so that run() finds work; with none it would return at once
    // and end the thread.
    QueueWork([this] { LoadBondsIfEnabled(); });
    std::function<void()> run = [this] { IoThreadMain(); };
    m_IoThread = m_InternalSettings.startThread ? m_InternalSettings.startThread(std::move(run)) : std::thread(std::move(run));
    // IoThreadMain stores the same id. Both do, because either may get there first and OnIoThread
    // must be right for each.
    m_IoThreadId = m_IoThread.get_id();
}

void DornMarketBackend::IoThreadMain()
{
    m_IoThreadId = std::this_thread::get_id();
    // An exception from a handler leaves run(), which may simply be called again; a normal return
    // ends the loop and the thread.
    while (!RunLoggingFailure([this] { m_IoContext.run(); })) {
    }
}

// Only the job that finds no run pending posts one: three jobs queued before the run starts cause
// a single wake-up.
void DornMarketBackend::QueueJob(IoJob job)
{
    bool first = false;
    {
        const std::lock_guard lock(m_JobsMutex);
        // Job and flag change under one lock, matching the check at the end of RunQueuedJobs.
        // Otherwise a job could slip in between that check and the lowering of the flag and stay
        // unrun.
        m_QueuedJobs.push_back(std::move(job));
        first = !std::exchange(m_RunPosted, true);
    }
    if (first) {
        PostRun();
    }
}

void DornMarketBackend::QueueWork(std::function<void()> work)
{
    // The null deliver marks plain work, which RunQueuedJobs also runs while stopping.
    QueueJob({nullptr, {}, nullptr, std::move(work)});
}

void DornMarketBackend::PostRun()
{
    // The weak pointer lets the backend go while a wake-up is still pending; once locked, it keeps
    // the backend alive for the whole run.
    boost::asio::post(m_IoContext, [backend = weak_from_this()] {
        if (const std::shared_ptr<DornMarketBackend> self = backend.lock()) {
            self->RunQueuedJobs();
        }
    });
}

// A run takes the jobs queued so far; what they queue, and what comes meanwhile, goes with the next
// run, so that the timers get their turn in between.
void DornMarketBackend::RunQueuedJobs()
{
    {
        const std::lock_guard lock(m_JobsMutex);
        // The swap hands the emptied vector back with its room for the next jobs. The jobs then
        // run without the mutex, so they can queue more themselves.
        m_RunningJobs.swap(m_QueuedJobs);
    }
    for (IoJob& queued : m_RunningJobs) {
        // Moved into a local, so that the record and captures are released after each job, not at
        // the end of the run.
        IoJob job = std::move(queued);
        RunLoggingFailure([&] {
            // Stop clears the handlers one kind after another while a run may go on: once it has begun,
            // no record is delivered, whichever kind it is.
            if (job.deliver == nullptr) {
                // Not subject to the stopping flag: Stop relies on its own queued work, OnStop and
                // the timer cancellation, being run.
                job.work();
            } else if (!m_IsStopping) {
                job.deliver(*this, job);
            }
        });
    }
    m_RunningJobs.clear();
    // A burst's room is not kept.
    if (m_RunningJobs.capacity() > kKeptJobRoom) {
        m_RunningJobs = {};
    }
    {
        const std::lock_guard lock(m_JobsMutex);
        if (m_QueuedJobs.empty()) {
            m_RunPosted = false;
            return;
        }
    }
    // The flag is still raised here, so no QueueJob call posts a second run alongside this one.
    PostRun();
}

bool DornMarketBackend::OnIoThread() const
{
    return m_IoThreadId.load() == std::this_thread::get_id();
}

// Raises the stopping flag, queues the sign-off and the timer cancellation, clears handlers and
// then waits for the io thread. Before Start it does nothing and leaves the flag down.
void DornMarketBackend::Stop()
{
    if (!m_IsStarted) {
        return;
    }
    if (OnIoThread()) {
        TESSEL_LOG(Error) << L"MarketBackendDORN::Stop called on the io thread; it cannot wait for itself and is ignored.";
        return;
    }
    // Lets one caller through; another returns at once, without waiting for the thread to end.
    if (m_IsStopping.exchange(true)) {
        return;
    }
    TESSEL_LOG(Trace) << L"MarketBackendDORN::Stop " << GetUri() << L" begin";
    QueueWork([this] { OnStop(); });
    const auto cancelTimers = [this] {
        m_ShanghaiTimer.cancel();
        m_ShenzhenTimer.cancel();
        m_StepTradeTimer.cancel();
    };
    // The timers belong to the io thread while it runs.
    if (m_IoThread.joinable()) {
        // Asio timers must not be used from two threads at once. They have to be cancelled before
        // the join, because run() does not return while a timer is still being waited for.
        QueueWork(cancelTimers);
    } else {
        cancelTimers();
    }
    {
        // The io thread may still be in a delivery, so the handler maps are cleared under their
        // own locks.
        const std::unique_lock lock(m_RegistryLock);
        m_ConnectHandlers.clear();
        m_ExtraHandlers.clear();
    }
    {
        const std::unique_lock lock(m_SnapShotLock);
        m_SnapShotHandlers.clear();
    }
    {
        const std::unique_lock lock(m_StepTradeLock);
        m_StepTradeHandlers.clear();
        m_StepTradeQueueHandlers.clear();
    }
    {
        const std::unique_lock lock(m_OrderQueueLock);
        m_OrderQueueHandlers.clear();
    }
    {
        const std::unique_lock lock(m_IndexLock);
        m_IndexHandlers.clear();
    }
    if (m_IoThread.joinable()) {
        m_IoThread.join();
    }
}

void DornMarketBackend::OnStop()
{
    TESSEL_LOG(Trace) << L"DORNBackend OnStop().";
    UnsubscribeAllAndQuit();
}

// The shared lock is dropped before loading, since GetBondsInfo takes the same mutex exclusively
// and would block forever. A load that left the list empty is tried again at the next call.
void DornMarketBackend::LoadBondsIfEnabled()
{
    bool empty = false;
    {
        const std::shared_lock lock(m_BondsLock);
        empty = m_BondsInfo.empty();
    }
    if (empty && m_BondsEnabled) {
        GetBondsInfo();
    }
}

bool DornMarketBackend::IsConnected()
{
    return m_IsConnected;
}

void DornMarketBackend::EnableBondsInfo()
{
    // Only sets the flag. Once the load job of Start has run, a further Start or a direct
    // GetBondsInfo is needed to load the list.
    m_BondsEnabled = true;
}

void DornMarketBackend::SetServerAddress(const QuoteServerInfo& server)
{
    m_ServerInfo = server;
}

void DornMarketBackend::GetServerAddress(QuoteServerInfo& server)
{
    server = m_ServerInfo;
}

void DornMarketBackend::SetServerAddressList(const std::vector<QuoteServerInfo>& servers)
{
    m_ServerInfoList.clear();
    m_ServerInfoList = servers;
}

void DornMarketBackend::GetServerAddressList(std::vector<QuoteServerInfo>& servers)
{
    servers = m_ServerInfoList;
}

// The request is not read. Callback and target are stored before the client starts, so that an
// early answer finds both.
void DornMarketBackend::Connect(std::shared_ptr<ConnectRequestInfo>, ConnectEventHandler callback)
{
    if (m_IsStopping) {
        return;
    }
    {
        const std::unique_lock lock(m_RegistryLock);
        m_ConnectCallback = std::move(callback);
    }
    VendorSubscriptionRegistry::Instance().SetCallbackTarget(shared_from_this());
    InitDornSdk(&ConnectCallBack);
    TESSEL_LOG(Trace) << L"Start to initial and login DORN quote server";
    tolm::registerQuoteLevelChangeCallback(&QuoteLevelChangeCallBack);
    tolm::registerTradeDateChangeFunc(&TradeDateChangeCallBack);
}

void DornMarketBackend::DisConnect()
{
    if (m_IsStopping) {
        return;
    }
    TESSEL_LOG(Trace) << L"logout info message:[" << m_ServerInfo.ip << L"--" << m_ServerInfo.port << L"]";
    UnsubscribeAllAndQuit();
}

void DornMarketBackend::NotifyRemoteLogin()
{
    m_RemoteLogin = true;
    CheckIsLevel2User();
}

void DornMarketBackend::ResetToken()
{
    ReapplyFirstServerToken();
    TESSEL_LOG(Info) << L"客户端重置本地Token.";
}

double DornMarketBackend::GetPreClosePrice(const std::string& key)
{
    const std::lock_guard lock(m_PreClosePricesMutex);
    const auto found = m_PreClosePrices.find(key);
    return found != m_PreClosePrices.end() ? found->second : 0.0;
}

// The first value is stored even when it is 0. After that 0 then 10.5 gives 10.5, and a later 0
// leaves 10.5 in place.
void DornMarketBackend::UpdatePreClosePrice(const std::string& key, double value)
{
    const std::lock_guard lock(m_PreClosePricesMutex);
    const auto [found, inserted] = m_PreClosePrices.try_emplace(key, value);
    if (!inserted && found->second != value && value > 0.0) {
        found->second = value;
    }
}

void DornMarketBackend::SetInternalSettings(InternalSettings settings)
{
    m_InternalSettings = std::move(settings);
}

// Queues a marker behind the jobs already waiting; as jobs run in order, its turn means they are
// done. Jobs that those queue in turn may still be outstanding. On the io thread it would wait for
// itself, hence the false.
bool DornMarketBackend::WaitForIoThread(std::chrono::milliseconds timeout)
{
    if (!m_IoThread.joinable() || OnIoThread()) {
        return false;
    }
    // Shared with the job, which may run after a timeout has already ended this call.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    QueueWork([done] { done->set_value(); });
    return ran.wait_for(timeout) == std::future_status::ready;
}

}  // namespace norvane::tessel::marketDORN
