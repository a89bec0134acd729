// Handler registration, posting to the io thread and the throttle of the three delivery timers.

#include "marketbackend/DornMarketBackend.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace norvane::tessel::marketDORN {

namespace {

// A step-trade batch hands out at most this many of its newest trades.
constexpr std::size_t kMaxBatchTrades = 40;
// The shortest delivery period of a market, in ms, other than 0.
constexpr std::uint32_t kMinMarketPeriod = 100;

// The entries of a period's pending map in the order of their keys, as they are handed out.
template <typename Map>
std::vector<typename Map::value_type*> InKeyOrder(Map& pending)
{
    // The entries are pointed to, not copied, so a caller can move the values out through the
    // result. The map must outlive the vector and must not lose entries while it is in use.
    std::vector<typename Map::value_type*> ordered;
    ordered.reserve(pending.size());
    for (auto& entry : pending) {
        ordered.push_back(&entry);
    }
    // Keys are unique within a map, so no two entries tie and the order depends on the keys alone,
    // not on how the map stores them.
    std::sort(ordered.begin(), ordered.end(), [](const auto* left, const auto* right) { return left->first < right->first; });
    return ordered;
}

}  // namespace

// ---- registration

template <typename Map, typename Key, typename Handler>
void DornMarketBackend::Register(std::shared_mutex& lock, Map& handlers, Key key, Handler handler)
{
    // An empty handler changes nothing: it does not replace or remove one that is already
    // registered under the key.
    if (!handler) {
        return;
    }
    const std::unique_lock guard(lock);
    // Tested under the lock, so that Stop's clearing cannot come in between.
    if (m_IsStopping) {
        return;
    }
    // The connect and extra maps hold the handler itself. The record maps hold it through a
    // shared_ptr to const, so that Deliver can take it under the lock by copying a pointer rather
    // than a function object. Either way a second registration under the same key replaces the
    // first.
    if constexpr (std::is_same_v<typename Map::mapped_type, Handler>) {
        handlers[std::move(key)] = std::move(handler);
    } else {
        handlers[std::move(key)] = std::make_shared<const Handler>(std::move(handler));
    }
}

void DornMarketBackend::SetConnectEventHandler(std::wstring name, ConnectEventHandler handler)
{
    Register(m_RegistryLock, m_ConnectHandlers, std::move(name), std::move(handler));
}

void DornMarketBackend::SetExtraEventHandler(UI_Key key, ExtraEventHandler handler)
{
    Register(m_RegistryLock, m_ExtraHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetQXSnapShotEventHandler(UI_Key key, RecordEventHandler<QXSnapShot> handler)
{
    Register(m_SnapShotLock, m_SnapShotHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetQXStepTradeEventHandler(UI_Key key, RecordEventHandler<QXStepTrade> handler)
{
    Register(m_StepTradeLock, m_StepTradeHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetQXStepTradeQueueEventHandler(UI_Key key, RecordEventHandler<QXStepTradeQueue> handler)
{
    // Batch handlers share their lock with the single-trade handlers, though the two live in
    // separate maps.
    Register(m_StepTradeLock, m_StepTradeQueueHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetQXOrderQueueEventHandler(UI_Key key, RecordEventHandler<QXOrderQueue> handler)
{
    Register(m_OrderQueueLock, m_OrderQueueHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetQXIndexEventHandler(UI_Key key, RecordEventHandler<QXIndexSnapShot> handler)
{
    Register(m_IndexLock, m_IndexHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::SetPushNotifySnapshotEventHandler(UI_Key key, RecordEventHandler<QXNotice> handler)
{
    Register(m_NoticeLock, m_NoticeHandlers, std::move(key), std::move(handler));
}

void DornMarketBackend::RemoveEventHandlers(std::wstring name)
{
    const std::unique_lock lock(m_RegistryLock);
    // Once stopping, the maps are left to Stop's clearing, as in Register.
    if (m_IsStopping) {
        return;
    }
    m_ConnectHandlers.erase(name);
    // An extra handler's key carries more than the name, so the whole map is searched and several
    // entries may go. The record handlers are in other maps under other locks and stay registered.
    std::erase_if(m_ExtraHandlers, [&name](const auto& entry) { return entry.first.uuid == name; });
}

// ---- posting and delivery

template <auto lock, auto handlers, typename Record>
void DornMarketBackend::Post(UI_Key key, std::shared_ptr<Record> record)
{
    if (m_IsStopping) {
        return;
    }
    // The lambda captures nothing, because the lock and the map come in as template arguments. The
    // record travels in the job without its type; the static cast back is right because the same
    // instantiation of Post both stored the record and made this function.
    const auto deliver = [](DornMarketBackend& self, IoJob& job) {
        std::shared_ptr<Record> typed = std::static_pointer_cast<Record>(std::move(job.record));
        self.Deliver(self.*lock, self.*handlers, std::move(job.key), typed);
    };
    QueueJob({deliver, std::move(key), std::move(record), {}});
}

// The handler is taken under the shared lock and called without it, so that it may register or
// remove handlers itself.
template <typename Record>
void DornMarketBackend::Deliver(std::shared_mutex& lock, HandlerMap<Record>& handlers, UI_Key key,
                                std::shared_ptr<Record>& record)
{
    // Holds a share of the handler, so it stays alive through the call even if another thread
    // replaces it in the map meanwhile.
    std::shared_ptr<const RecordEventHandler<Record>> handler;
    {
        const std::shared_lock guard(lock);
        const auto found = handlers.find(key);
        // The lookup happens at delivery, not at posting: a record whose key has no handler by
        // then is dropped, and a handler registered after the posting still gets it.
        if (found == handlers.end()) {
            return;
        }
        handler = found->second;
    }
    (*handler)(std::move(key), record);
}

void DornMarketBackend::PostConnectEvent(std::shared_ptr<ConnectResponseInfo> event)
{
    if (m_IsStopping) {
        return;
    }
    // The work holds a shared_ptr to the backend, so the backend cannot be destroyed before the
    // work has run or been discarded.
    QueueWork([self = shared_from_this(), event = std::move(event)] {
        // The handlers are copied under the shared lock and called after it is released. A handler
        // may therefore call SetConnectEventHandler or RemoveEventHandlers, which take the same
        // lock exclusively and would otherwise deadlock.
        std::vector<ConnectEventHandler> handlers;
        {
            const std::shared_lock lock(self->m_RegistryLock);
            for (const auto& [name, handler] : self->m_ConnectHandlers) {
                handlers.push_back(handler);
            }
        }
        for (const ConnectEventHandler& handler : handlers) {
            // A fresh pointer for each handler: one that resets or replaces its pointer does not
            // affect the next. The info object behind the pointers is still shared by all of them.
            std::shared_ptr<ConnectResponseInfo> copy = event;
            handler(copy);
        }
    });
}

void DornMarketBackend::PostConnectCallback(std::shared_ptr<ConnectResponseInfo> event)
{
    // There is no test of m_IsStopping here, unlike in PostConnectEvent, so the callback is still
    // queued while the backend stops. The lambda is mutable so that the captured pointer can be
    // passed on as a non-const object.
    QueueWork([self = shared_from_this(), event = std::move(event)]() mutable {
        ConnectEventHandler callback;
        {
            const std::shared_lock lock(self->m_RegistryLock);
            // Read when the work runs, so the callback set at that moment is called, not the one
            // set at posting. It is copied out so that the call is made without the lock.
            callback = self->m_ConnectCallback;
        }
        if (callback) {
            callback(event);
        }
    });
}

void DornMarketBackend::PostSnapShot(UI_Key key, std::shared_ptr<QXSnapShot> record)
{
    // The lock and map named here must be the same pair that the matching setter passes to
    // Register; with another lock, delivery could read the map while a registration changes it.
    // The same holds for the post methods below.
    Post<&DornMarketBackend::m_SnapShotLock, &DornMarketBackend::m_SnapShotHandlers>(std::move(key), std::move(record));
}

void DornMarketBackend::PostStepTrade(UI_Key key, std::shared_ptr<QXStepTrade> record)
{
    Post<&DornMarketBackend::m_StepTradeLock, &DornMarketBackend::m_StepTradeHandlers>(std::move(key), std::move(record));
}

void DornMarketBackend::PostStepTradeQueue(UI_Key key, std::shared_ptr<QXStepTradeQueue> record)
{
    Post<&DornMarketBackend::m_StepTradeLock, &DornMarketBackend::m_StepTradeQueueHandlers>(std::move(key), std::move(record));
}

void DornMarketBackend::PostOrderQueue(UI_Key key, std::shared_ptr<QXOrderQueue> record)
{
    Post<&DornMarketBackend::m_OrderQueueLock, &DornMarketBackend::m_OrderQueueHandlers>(std::move(key), std::move(record));
}

void DornMarketBackend::PostIndexSnapShot(UI_Key key, std::shared_ptr<QXIndexSnapShot> record)
{
    Post<&DornMarketBackend::m_IndexLock, &DornMarketBackend::m_IndexHandlers>(std::move(key), std::move(record));
}

void DornMarketBackend::PostNotice(UI_Key key, std::shared_ptr<QXNotice> record)
{
    Post<&DornMarketBackend::m_NoticeLock, &DornMarketBackend::m_NoticeHandlers>(std::move(key), std::move(record));
}

// ---- hand-over from the conversion

template <typename Record>
void DornMarketBackend::HandOverThrottled(const std::string& market, UI_Key key, std::shared_ptr<Record> record,
                                          PendingMap<Record>& shanghai, std::mutex& shanghaiMutex,
                                          PendingMap<Record>& shenzhen, std::mutex& shenzhenMutex,
                                          void (DornMarketBackend::*post)(UI_Key, std::shared_ptr<Record>))
{
    // Records of markets other than "SH" and "SZ" are dropped here, whatever their key.
    const bool isShanghai = market == "SH";
    if (!isShanghai && market != "SZ") {
        return;
    }
    // Period 0 means no throttle: the record is posted at once and does not touch the pending
    // maps.
    if ((isShanghai ? m_ShanghaiPeriod : m_ShenzhenPeriod) == 0) {
        (this->*post)(std::move(key), std::move(record));
        return;
    }
    // A newer record overwrites the pending one of its key, so a period delivers just the latest
    // state. With a period of 500 ms and snapshots of one key at 100, 200 and 300 ms, only the
    // third is posted when the timer expires. The mutex is needed because HandOutPending swaps the
    // same map.
    const std::lock_guard lock(isShanghai ? shanghaiMutex : shenzhenMutex);
    (isShanghai ? shanghai : shenzhen)[std::move(key)] = std::move(record);
}

void DornMarketBackend::HandOverSnapShot(const std::string& market, UI_Key key, std::shared_ptr<QXSnapShot> record)
{
    HandOverThrottled(market, std::move(key), std::move(record), m_PendingShanghaiSnapShots, m_PendingShanghaiSnapShotsMutex,
                      m_PendingShenzhenSnapShots, m_PendingShenzhenSnapShotsMutex, &DornMarketBackend::PostSnapShot);
}

void DornMarketBackend::HandOverOrderQueue(const std::string& market, UI_Key key,
                                           std::shared_ptr<QXOrderQueue> record)
{
    HandOverThrottled(market, std::move(key), std::move(record), m_PendingShanghaiOrderQueues, m_PendingShanghaiOrderQueuesMutex,
                      m_PendingShenzhenOrderQueues, m_PendingShenzhenOrderQueuesMutex, &DornMarketBackend::PostOrderQueue);
}

void DornMarketBackend::HandOverStepTrade(UI_Key key, std::shared_ptr<QXStepTrade> record)
{
    if (m_StepTradePeriod == 0) {
        PostStepTrade(std::move(key), std::move(record));
        return;
    }
    // Trades are events, not states, so they are collected here rather than overwritten as in
    // HandOverThrottled.
    const std::lock_guard lock(m_PendingStepTradeQueuesMutex);
    // For a new key, operator[] inserts a null pointer, which marks a batch still to be made. The
    // batch takes its record key from its first trade; of later trades just the data is added.
    std::shared_ptr<QXStepTradeQueue>& batch = m_PendingStepTradeQueues[key];
    if (batch == nullptr) {
        batch = std::make_shared<QXStepTradeQueue>();
        batch->key = record->key;
    }
    batch->trades.push_back(record->data);
}

// ---- periods and timers

void DornMarketBackend::SetRefreshFrequency(const std::wstring& name, std::uint32_t milliseconds)
{
    // 0 stays 0 and switches the throttle off; other values are raised to the minimum, so 30
    // becomes 100 and 250 stays 250.
    const std::uint32_t marketPeriod = milliseconds == 0 ? 0 : std::max(milliseconds, kMinMarketPeriod);
    // The hand-over methods see a new period with the next record, but a timer wait already
    // running is not cut short: StartTimer reads the period when it is next called. Unknown names
    // are ignored.
    if (name == L"SH") {
        m_ShanghaiPeriod = marketPeriod;
    } else if (name == L"SZ") {
        m_ShenzhenPeriod = marketPeriod;
    } else if (name == L"STEP_TRADE") {
        // The step-trade period has no lower bound, unlike those of the markets.
        m_StepTradePeriod = milliseconds;
    }
}

// Returns the period in force, not the one asked for: after "SH" was set to 30 this gives 100. An
// unknown name gives 0, the same as a period that is switched off.
std::uint32_t DornMarketBackend::GetRefreshFrequency(const std::wstring& name)
{
    if (name == L"SH") {
        return m_ShanghaiPeriod;
    }
    if (name == L"SZ") {
        return m_ShenzhenPeriod;
    }
    return name == L"STEP_TRADE" ? m_StepTradePeriod.load() : 0;
}

boost::asio::steady_timer& DornMarketBackend::TimerOf(Timer timer)
{
    switch (timer) {
    case Timer::Shanghai: return m_ShanghaiTimer;
    case Timer::Shenzhen: return m_ShenzhenTimer;
    case Timer::StepTrade: break;
    }
    // StepTrade leaves the switch by break, so that the function returns a timer on every path.
    // PeriodOf is built the same way.
    return m_StepTradeTimer;
}

std::atomic<std::uint32_t>& DornMarketBackend::PeriodOf(Timer timer)
{
    switch (timer) {
    case Timer::Shanghai: return m_ShanghaiPeriod;
    case Timer::Shenzhen: return m_ShenzhenPeriod;
    case Timer::StepTrade: break;
    }
    return m_StepTradePeriod;
}

void DornMarketBackend::StartTimer(Timer timer)
{
    boost::asio::steady_timer& deadline = TimerOf(timer);
    // With manual timers the wait has no reachable expiry and ends just by cancellation; FireTimer
    // then does the handing out.
    if (m_InternalSettings.manualTimers) {
        deadline.expires_at(boost::asio::steady_timer::time_point::max());
    } else {
        // With period 0 the timer still ticks, at the idle wait, so a period set later is picked
        // up without anyone restarting the timer.
        const std::uint32_t period = PeriodOf(timer);
        // 64-bit microseconds: a period of up to 2^32 - 1 ms does not overflow.
        deadline.expires_after(period == 0 ? m_InternalSettings.idleWait
                                           : std::chrono::microseconds(std::int64_t{period} * 1000));
    }
    // The wait holds a plain this and does not keep the backend alive, so it must have ended or
    // been cancelled before the backend is destroyed.
    deadline.async_wait([this, timer](const boost::system::error_code& error) { OnTimer(timer, error); });
}

void DornMarketBackend::OnTimer(Timer timer, const boost::system::error_code& error)
{
    // An expiry that was already due when Stop cancelled the timer comes without an error.
    if (error || m_IsStopping) {
        return;
    }
    // Handing out comes before the restart, so two expiries of one timer never overlap, and the
    // next period counts from the end of this work.
    HandOutPending(timer);
    if (m_InternalSettings.onTimerExpired) {
        m_InternalSettings.onTimerExpired(timer);
    }
    StartTimer(timer);
}

void DornMarketBackend::HandOutPending(Timer timer)
{
    if (PeriodOf(timer) == 0) {
        return;
    }
    if (timer == Timer::StepTrade) {
        PendingMap<QXStepTradeQueue> batches;
        {
            const std::lock_guard lock(m_PendingStepTradeQueuesMutex);
            // Swapping keeps the lock short: the conversion can fill the emptied map while the
            // batches are sorted and posted from the local one.
            batches.swap(m_PendingStepTradeQueues);
        }
        for (auto* const entry : InKeyOrder(batches)) {
            auto& [key, batch] = *entry;
            if (batch->trades.size() > kMaxBatchTrades) {
                // Erases from the front, where the oldest trades are: of 55 trades the first 15 go
                // and 40 remain. The size test above keeps end() - kMaxBatchTrades inside the
                // vector.
                batch->trades.erase(batch->trades.begin(), batch->trades.end() - kMaxBatchTrades);
            }
            // The key is copied, since a map's keys are const, while the batch is moved out; the
            // local map is left with spent pointers and is dropped on return.
            PostStepTradeQueue(key, std::move(batch));
        }
        return;
    }
    const bool isShanghai = timer == Timer::Shanghai;
    PendingMap<QXOrderQueue> queues;
    PendingMap<QXSnapShot> snapshots;
    {
        // The queues are taken before the snapshots, though posted after them. HandleQDSnapshot
        // hands over a snapshot before its queue, so when a queue is found here, its snapshot is
        // already in the map taken next. Swapping the two blocks could send a queue out ahead of
        // its snapshot.
        const std::lock_guard lock(isShanghai ? m_PendingShanghaiOrderQueuesMutex : m_PendingShenzhenOrderQueuesMutex);
        queues.swap(isShanghai ? m_PendingShanghaiOrderQueues : m_PendingShenzhenOrderQueues);
    }
    {
        const std::lock_guard lock(isShanghai ? m_PendingShanghaiSnapShotsMutex : m_PendingShenzhenSnapShotsMutex);
        snapshots.swap(isShanghai ? m_PendingShanghaiSnapShots : m_PendingShenzhenSnapShots);
    }
    for (auto* const entry : InKeyOrder(snapshots)) {
        PostSnapShot(entry->first, std::move(entry->second));
    }
    for (auto* const entry : InKeyOrder(queues)) {
        PostOrderQueue(entry->first, std::move(entry->second));
    }
}

// The timeout applies to each of the two waits, so with 500 ms the call can take up to about a
// second. False after a timeout does not withdraw the work, which stays queued.
bool DornMarketBackend::FireTimer(Timer timer, std::chrono::milliseconds timeout)
{
    // Without a running io thread nothing would do the work, and on the io thread itself the wait
    // would block the very thread it waits for.
    if (!m_IoThread.joinable() || OnIoThread()) {
        return false;
    }
    // This runs the handing out alone: onTimerExpired is not called and the timer is not started
    // again.
    QueueWork([this, timer] { HandOutPending(timer); });
    // The first wait ends once the expiry has run, the second once what it posted has.
    return WaitForIoThread(timeout) && WaitForIoThread(timeout);
}

}  // namespace norvane::tessel::marketDORN
