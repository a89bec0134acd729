// Tick-data subscriptions of page elements, the vendor subscriptions they share, and their move
// between Level-1 and Level-2 data.

#include "marketbackend/DornMarketBackend.h"

#include "marketbackend/RecordKey.h"
#include "marketbackend/VendorCallbacks.h"
#include "tesselcore/runtime/Utility.h"

#include <optional>
#include <thread>

namespace norvane::tessel::marketDORN {

namespace {

using pricor::kTypeAllData;
using pricor::kTypeDepthData;
using pricor::kTypeLevelOrder;
using pricor::kTypeLevelThousand;
using pricor::kTypeNotice;
using pricor::kTypeQuoteAux;
using pricor::kTypeTransaction;
using Types = std::vector<std::int64_t>;

constexpr int kIndexKind = 6;
// Doubles as the upper bound in IsKind, so a kind numbered above it is refused unless that check
// changes too.
constexpr int kNoticeKind = 7;

bool IsKind(int kind)
{
    return kind >= 1 && kind <= kNoticeKind;
}

// The data types a kind subscribes for the instrument itself.
Types OwnTypes(int kind, bool levelOne)
{
    if (levelOne) {
        switch (kind) {
        case 2:
        case 3:
        case kIndexKind: return {kTypeAllData};
        case kNoticeKind: return {kTypeNotice};
        // Kinds 1, 4 and 5 hold no data type at Level-1; AddUse still counts such a use but asks
        // nothing of the vendor for it.
        default: return {};
        }
    }
    switch (kind) {
    case 1: return {kTypeAllData};
    case 2: return {kTypeDepthData, kTypeQuoteAux};
    case 3: return {kTypeDepthData, kTypeQuoteAux, kTypeLevelThousand};
    case 4: return {kTypeTransaction};
    case 5: return {kTypeLevelOrder};
    case kIndexKind: return {kTypeDepthData};
    case kNoticeKind: return {kTypeNotice};
    default: return {};
    }
}

// The data type a bond's kind subscribes for its underlying stock.
Types UnderlyingTypes(int kind, bool levelOne)
{
    if (kind == 1) {
        return levelOne ? Types{} : Types{kTypeAllData};
    }
    if (kind == 2 || kind == 3) {
        return {levelOne ? kTypeAllData : kTypeDepthData};
    }
    return {};
}

// What a use holds after its market moved to the level; none for the uses a level change leaves alone.
std::optional<Types> SwitchedTypes(int kind, bool underlying, bool levelOne)
{
    // An empty optional makes ResubscribeForQuoteLevel keep the held types, while a value replaces
    // them entirely. At Level-1 kinds 2 and 3 become kTypeAllData for instrument and underlying
    // alike, but kind 6 only for the instrument itself.
    if (levelOne) {
        return kind == 2 || kind == 3 || (kind == kIndexKind && !underlying) ? std::optional<Types>(Types{kTypeAllData})
                                                                              : std::nullopt;
    }
    if (underlying) {
        return kind == 2 ? Types{kTypeDepthData} : kind == 3 ? std::optional<Types>(Types{kTypeLevelThousand}) : std::nullopt;
    }
    switch (kind) {
    case 2: return Types{kTypeDepthData, kTypeQuoteAux, kTypeTransaction};
    case 3: return Types{kTypeDepthData, kTypeQuoteAux, kTypeLevelThousand, kTypeTransaction};
    case kIndexKind: return Types{kTypeDepthData};
    default: return std::nullopt;
    }
}

}  // namespace

std::set<DornMarketBackend::Channel> DornMarketBackend::InstrumentFeed::Channels() const
{
    std::set<Channel> all;
    for (const auto& [use, held] : types) {
        for (const std::int64_t type : held) {
            // The flag marks an instrument's own index use, for which RunVendorCalls picks a
            // different callback. Uses with the same type and flag collapse into one channel and
            // so share one vendor subscription.
            all.insert({type, use.kind == kIndexKind && !use.underlying});
        }
    }
    return all;
}

void DornMarketBackend::MoveChannels(const std::string& market, const std::string& code, const std::set<Channel>& before,
                                     const std::set<Channel>& after, bool underlying, std::vector<VendorCall>& calls)
{
    std::set<std::int64_t> withdrawn;
    for (const auto& [type, index] : before) {
        // A withdrawal names the type but not the index flag, so the insert into withdrawn limits
        // it to one call per type even when both flags disappear.
        if (after.count({type, index}) == 0 && withdrawn.insert(type).second) {
            calls.push_back({false, market, code, type, underlying, false});
        }
    }
    for (const auto& [type, index] : after) {
        // A type just withdrawn must be subscribed again for a channel that remains. If before
        // holds depth data with and without the index flag and after only without, the calls are
        // one withdrawal of depth data, then one subscription without the flag.
        if (withdrawn.count(type) != 0 || before.count({type, index}) == 0) {
            calls.push_back({true, market, code, type, underlying, index});
        }
    }
}

std::string DornMarketBackend::UnderlyingOf(const std::string& code)
{
    // Reached with m_SubscriptionsMutex already held, so the order is that mutex first, then
    // m_BondsLock; taking them the other way round could deadlock.
    const std::shared_lock lock(m_BondsLock);
    const auto found = m_BondToStock.find(Utility::ConvertString(code));
    return found != m_BondToStock.end() ? Utility::ConvertString(found->second) : std::string();
}

void DornMarketBackend::AddUse(const std::string& market, const std::string& code, FeedUse use, const Types& types,
                               std::vector<VendorCall>& calls)
{
    InstrumentFeed& feed = m_Feeds[{market, code}];
    // Only the first user of a use adds its types; later ones just raise the count. The caller
    // must hold m_SubscriptionsMutex, since feeds and counts are shared.
    if (feed.users[use]++ > 0) {
        return;
    }
    const std::set<Channel> before = feed.Channels();
    feed.types[use].insert(types.begin(), types.end());
    MoveChannels(market, code, before, feed.Channels(), use.underlying, calls);
}

void DornMarketBackend::ReleaseUse(const std::string& market, const std::string& code, FeedUse use,
                                   std::vector<VendorCall>& calls)
{
    const auto feed = m_Feeds.find({market, code});
    // An unknown feed or use is ignored. ReleaseSubscription depends on this, as it passes an
    // empty stock code when the instrument has no underlying.
    if (feed == m_Feeds.end()) {
        return;
    }
    const auto users = feed->second.users.find(use);
    if (users == feed->second.users.end() || --users->second > 0) {
        return;
    }
    feed->second.users.erase(users);
    // Channels() reads types, not users, so the old channels must be taken before the use's types
    // are erased, or no withdrawal would be queued.
    const std::set<Channel> before = feed->second.Channels();
    feed->second.types.erase(use);
    MoveChannels(market, code, before, feed->second.Channels(), use.underlying, calls);
    if (feed->second.users.empty()) {
        m_Feeds.erase(feed);
    }
}

void DornMarketBackend::EraseSubscription(std::map<UI_Key, Subscription>::iterator entry)
{
    const auto indexed = m_SubscribersOf.find({entry->second.market, entry->second.code, entry->second.kind});
    if (indexed != m_SubscribersOf.end()) {
        indexed->second.erase(entry->first);
        // Dropping empty entries keeps the rule that an indexed instrument has at least one
        // subscriber. HasSubscriber tests only for presence, and FindUiKey dereferences the first
        // key without checking.
        if (indexed->second.empty()) {
            m_SubscribersOf.erase(indexed);
        }
    }
    m_Subscriptions.erase(entry);
}

void DornMarketBackend::ReleaseSubscription(const Subscription& entry, std::vector<VendorCall>& calls)
{
    if (entry.kind >= 1 && entry.kind <= 3) {
        // The underlying goes first so that its calls precede the instrument's own in the list.
        ReleaseUse(entry.market, UnderlyingOf(entry.code), {entry.kind, true}, calls);
    }
    ReleaseUse(entry.market, entry.code, {entry.kind, false}, calls);
}

// Callers run this after leaving m_SubscriptionsMutex, so other threads can use the subscriptions
// while it sleeps or waits on the vendor.
void DornMarketBackend::RunVendorCalls(const std::vector<VendorCall>& calls)
{
    bool stockSubscribed = false;
    bool paused = false;
    for (const VendorCall& call : calls) {
        // The pause comes at most once per list, before the first own call that follows an
        // underlying subscription. For a stock subscription and then two own ones, it falls
        // between the first and second call; withdrawing an underlying does not trigger it.
        if (!call.underlying && stockSubscribed && !paused) {
            std::this_thread::sleep_for(m_InternalSettings.underlyingPause);
            paused = true;
        }
        if (!call.subscribe) {
            UnsubscribeQuote(call.market.c_str(), call.code.c_str(), call.type);
            continue;
        }
        DataCallback callback = &SnapshotCallback;
        if (call.type == kTypeTransaction) {
            callback = &TradeCallback;
        } else if (call.type == kTypeLevelOrder) {
            callback = &OrderQueueCallback;
        } else if (call.type == kTypeNotice) {
            // The index flag is looked at last, so it matters only for types without a callback of
            // their own.
            callback = &NoticeCallback;
        } else if (call.index) {
            callback = &IndexCallback;
        }
        SubscribeQuote(call.market.c_str(), call.code.c_str(), call.type, std::move(callback));
        stockSubscribed = stockSubscribed || call.underlying;
    }
}

int DornMarketBackend::SubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code)
{
    if (m_IsStopping || !m_IsConnected) {
        return -1;
    }
    std::vector<VendorCall> calls;
    bool refused = false;
    {
        const std::lock_guard lock(m_SubscriptionsMutex);
        // Added on each call, so an instrument can be listed several times; UnsubscribeTickData
        // removes one matching element at a time.
        m_SubscribedInstruments.push_back(MakeInstrumentKey(market, code));
        if (const auto replaced = m_Subscriptions.find(key); replaced != m_Subscriptions.end()) {
            // Release comes before erase because it reads the entry through a reference into the
            // map. When the last user subscribes the same instrument again, its withdrawals are
            // queued ahead of the new subscriptions.
            ReleaseSubscription(replaced->second, calls);
            EraseSubscription(replaced);
        }
        m_Subscriptions[key] = Subscription{market, code, kind};
        m_SubscribersOf[{market, code, kind}].insert(key);
        // A market seen for the first time is entered with level 0, and any level other than 1
        // selects the Level-2 types.
        const bool levelOne = m_QuoteLevels[market] == 1;
        refused = !levelOne && !IsKind(kind);
        if (!refused) {
            if (kind >= 1 && kind <= 3) {
                if (const std::string stock = UnderlyingOf(code); !stock.empty()) {
                    AddUse(market, stock, {kind, true}, UnderlyingTypes(kind, levelOne), calls);
                }
            }
            AddUse(market, code, {kind, false}, OwnTypes(kind, levelOne), calls);
        }
    }
    // Runs for a refused kind too, since replacing an earlier subscription may have queued
    // withdrawals.
    RunVendorCalls(calls);
    return refused ? -1 : 0;
}

int DornMarketBackend::UnsubscribeTickData(UI_Key key, int kind, const std::string& market, const std::string& code)
{
    if (m_IsStopping || !m_IsConnected) {
        return -1;
    }
    std::vector<VendorCall> calls;
    bool lastSnapshotUser = false;
    {
        const std::lock_guard lock(m_SubscriptionsMutex);
        const CommodityKey instrument = MakeInstrumentKey(market, code);
        const auto element = std::find(m_SubscribedInstruments.begin(), m_SubscribedInstruments.end(), instrument);
        if (element != m_SubscribedInstruments.end()) {
            m_SubscribedInstruments.erase(element);
        }
        if (const auto entry = m_Subscriptions.find(UI_Key{key.uuid, kind}); entry != m_Subscriptions.end()) {
            // Copied because EraseSubscription destroys the entry that ReleaseSubscription still
            // needs.
            const Subscription old = entry->second;
            EraseSubscription(entry);
            ReleaseSubscription(old, calls);
            if (old.kind == 2 || old.kind == 3) {
                // Only own uses of kinds 2 and 3 keep the snapshot; a feed left with nothing but
                // an underlying use counts as having no snapshot user.
                const auto feed = m_Feeds.find({old.market, old.code});
                lastSnapshotUser = feed == m_Feeds.end() ||
                                   (feed->second.users.count({2, false}) == 0 && feed->second.users.count({3, false}) == 0);
            }
        }
    }
    if (lastSnapshotUser) {
        // Taken once m_SubscriptionsMutex is released, so the two locks are not nested here.
        const std::unique_lock lock(m_LastSnapShotsLock);
        m_LastSnapShots.erase(code + market);
    }
    RunVendorCalls(calls);
    // The handler goes after the vendor calls, so it stays registered while the notice withdrawal
    // runs.
    if (kind == kNoticeKind) {
        const std::unique_lock lock(m_NoticeLock);
        m_NoticeHandlers.erase(UI_Key{key.uuid, kind});
    }
    return 0;
}

bool DornMarketBackend::FindUiKey(const std::string& market, const std::string& code, int kind, UI_Key& key)
{
    const std::lock_guard lock(m_SubscriptionsMutex);
    const auto found = m_SubscribersOf.find(InstrumentView(market, code, kind));
    if (found == m_SubscribersOf.end()) {
        return false;
    }
    // With several subscribers this yields just the first in the container's order; key stays
    // unchanged when there is none.
    key = *found->second.begin();
    return true;
}

bool DornMarketBackend::HasSubscriber(const std::string& market, const std::string& code, int kind)
{
    const std::lock_guard lock(m_SubscriptionsMutex);
    return m_SubscribersOf.find(InstrumentView(market, code, kind)) != m_SubscribersOf.end();
}

int DornMarketBackend::QuoteLevelOf(const std::string& market)
{
    const std::lock_guard lock(m_SubscriptionsMutex);
    // Uses find rather than operator[] so that a query does not add the market; 0 means no level
    // is recorded.
    const auto found = m_QuoteLevels.find(market);
    return found != m_QuoteLevels.end() ? found->second : 0;
}

void DornMarketBackend::ResubscribeForQuoteLevel(std::string market, int level)
{
    if (market.empty() || (level == tolm::QUOTE_LEVEL_2 && !tolm::isLevel2User(market))) {
        return;
    }
    std::vector<VendorCall> stockCalls;
    std::vector<VendorCall> ownCalls;
    {
        const std::lock_guard lock(m_SubscriptionsMutex);
        // Any other level is only recorded below and leaves the feeds as they are.
        if (level == tolm::QUOTE_LEVEL_1 || level == tolm::QUOTE_LEVEL_2) {
            const bool levelOne = level == tolm::QUOTE_LEVEL_1;
            for (auto& [instrument, feed] : m_Feeds) {
                if (instrument.first != market) {
                    continue;
                }
                const std::set<Channel> before = feed.Channels();
                bool isStock = false;
                for (auto& [use, held] : feed.types) {
                    // One underlying use makes the whole feed count as stock, so all its calls go
                    // into the list that runs first.
                    isStock = isStock || use.underlying;
                    if (const std::optional<Types> switched = SwitchedTypes(use.kind, use.underlying, levelOne)) {
                        held = std::set<std::int64_t>(switched->begin(), switched->end());
                    }
                }
                // Only the difference reaches the vendor: an index feed holding depth data that
                // moves to Level-1 gets one withdrawal of it and one subscription to kTypeAllData.
                // User counts do not change.
                MoveChannels(market, instrument.second, before, feed.Channels(), isStock, isStock ? stockCalls : ownCalls);
            }
        }
        // Recorded under the same lock as the feed changes, so a concurrent SubscribeTickData
        // cannot see new feeds with the old level.
        m_QuoteLevels[market] = level;
    }
    // Feeds are visited in map order, which can mix stocks and bonds; joining the lists puts stock
    // calls first, as the pause in RunVendorCalls expects.
    stockCalls.insert(stockCalls.end(), ownCalls.begin(), ownCalls.end());
    RunVendorCalls(stockCalls);
}

}  // namespace norvane::tessel::marketDORN
