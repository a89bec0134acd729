// Conversion of the vendor's pushed records into market records, with the per-instrument state later
// records need. A record is read only as far as it goes: a hostile feed changes nothing beyond the
// instrument and key it names.

#include "marketbackend/DornMarketBackend.h"

#include "marketbackend/RecordKey.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvane::tessel::marketDORN {

namespace {

constexpr std::size_t kGears = 10;
constexpr std::size_t kL1Gears = 5;
// CopyOrders cuts off at this number, so it must not exceed the length of the orders array in
// OrderQueueEntry.
constexpr std::size_t kMaxQueuedOrders = 50;
// These two statuses steer the handlers below: thousand-level records are used just while the
// stored snapshot has one of them, and at the first one an L2 snapshot may leave levels and last
// price to those records.
constexpr std::int32_t kBreakStatus = 13;
constexpr std::int32_t kResumeStatus = 14;
// The kinds here go into the record key and the data. The numbers passed to FindUiKey and
// HasSubscriber are a separate set: a step trade has kind 1 here but is looked up as 4, an order
// queue has 2 and is looked up as 5.
constexpr std::int16_t kSnapshotKind = 0;
constexpr std::int16_t kTradeKind = 1;
constexpr std::int16_t kOrderQueueKind = 2;
constexpr std::int16_t kThousandKind = 3;
constexpr std::int16_t kIndexKind = 4;
constexpr std::int32_t kIgnoredTradeKind = 3;

// The last record of the batch, when it is of the class.
template <typename Record>
const Record* LastAs(const tolm::RecordVector& records)
{
    // Earlier records of the batch are passed over. The result is null for an empty batch, a null
    // element or another class, so callers have one test to make. The pointer is borrowed from the
    // batch and must not outlive it.
    return records.empty() ? nullptr : dynamic_cast<const Record*>(records.back().get());
}

struct DayTime {
    std::int32_t date = 0;
    std::int32_t time = 0;
};

DayTime DayTimeOf(std::int64_t timestamp)
{
    // The packed value holds the date above nine decimal digits of time: 20240315093015250 splits
    // into date 20240315 and time 93015250. The time stays below 10^9 and so fits 32 bits.
    const long long packed = Utility::TimestampToDateTime(timestamp);
    return {static_cast<std::int32_t>(packed / 1'000'000'000), static_cast<std::int32_t>(packed % 1'000'000'000)};
}

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would turn
// it negative.
std::int32_t Saturated32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t Count32(std::size_t count)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
}

// Toward zero; NaN gives 0 and what lies beyond the 64-bit range its nearest end.
std::int64_t Truncated64(double value)
{
    // NaN must be caught first: it fails both comparisons below and would reach the cast, whose
    // result is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // The constant is 2^63 as a double, one more than the largest 64-bit integer, hence >= and not
    // >. The next smaller double fits, so the cast at the end stays within range.
    if (value >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

template <typename Vector>
auto At(const Vector& values, std::size_t index) -> typename Vector::value_type
{
    // Past the end this gives a zero value instead of reading out of bounds, which matters because
    // the vendor's parallel vectors can differ in length.
    return index < values.size() ? values[index] : typename Vector::value_type{};
}

// One side of a queue entry: its first orders, at most the entry's room.
void CopyOrders(dataservice::OrderQueueEntry& entry, const std::vector<std::int32_t>& orders)
{
    // The callers set queueCount from the full length, so it can exceed what is stored: of 80
    // orders 50 are copied while queueCount says 80. Readers of the entry must not use queueCount
    // alone as the bound of the array.
    std::copy_n(orders.begin(), std::min(orders.size(), kMaxQueuedOrders), entry.orders);
}

dataservice::OrderQueueEntry QueueEntry(std::int32_t time, std::int32_t side, double price, std::int32_t orderCount,
                                        std::int32_t queueCount, const std::vector<std::int32_t>& orders)
{
    // The callers use side 1 for bid and 2 for ask.
    dataservice::OrderQueueEntry entry;
    entry.time = time;
    entry.side = side;
    entry.price = price;
    entry.orderCount = orderCount;
    entry.queueCount = queueCount;
    CopyOrders(entry, orders);
    return entry;
}

// The limits of the instrument detail; the pair of no limits when the client has none.
void SetLimits(dataservice::QXSnapShotData& data, const std::string& market, const std::string& code)
{
    const tolm::InstrumentDetailPtr detail = tolm::getCInstrumentDetailPtr(market, code);
    data.upperLimitPrice = detail ? detail->m_dUpperLimitPrice : rqservice::CInstrumentDetail::NO_UPPER_LIMIT;
    data.lowerLimitPrice = detail ? detail->m_dLowerLimitPrice : rqservice::CInstrumentDetail::NO_LOWER_LIMIT;
}

// The common fields of the two snapshot classes.
template <typename Snapshot>
void CopyDayFields(dataservice::QXSnapShotData& data, const Snapshot& record)
{
    // Last price, timestamp, date and levels are left out on purpose of the callers:
    // HandleL2Snapshot refreshes the day fields even when it keeps those others from the stored
    // snapshot.
    data.openPrice = record.openPrice;
    data.highPrice = record.highPrice;
    data.lowPrice = record.lowPrice;
    data.auxCount = record.count;
    data.volume = record.volume;
    data.amount = record.amount;
    data.preClosePrice = record.preClosePrice;
}

template <typename Snapshot>
void CopyGears(dataservice::QXSnapShotData& data, const Snapshot& record, std::size_t gears)
{
    // The number of gears must not exceed the arrays of the source class. Gears above it are not
    // touched and keep what the data already held.
    for (std::size_t gear = 0; gear < gears; ++gear) {
        data.bidPrice[gear] = record.bidPrice[gear];
        data.bidVolume[gear] = record.bidVolume[gear];
        data.askPrice[gear] = record.askPrice[gear];
        data.askVolume[gear] = record.askVolume[gear];
    }
}

std::shared_ptr<QXOrderQueue> MakeOrderQueue(const std::string& market, const std::string& code,
                                             std::vector<dataservice::OrderQueueEntry> entries)
{
    auto queue = std::make_shared<QXOrderQueue>();
    queue->key = MakeRecordKey(market, code, kOrderQueueKind, kOrderQueueMarketBytes);
    queue->data.kind = kOrderQueueKind;
    // The count must be taken before the entries are moved away in the next step.
    queue->data.count = Count32(entries.size());
    queue->data.entries = std::move(entries);
    return queue;
}

}  // namespace

void DornMarketBackend::ApplyPremium(QXSnapShot& record, const std::string& market, const std::string& code)
{
    // Stock and conversion price are copied out so that the bonds lock is released before the
    // price lock is taken; the two are never held together here.
    std::wstring stock;
    double conversionPrice = 0;
    {
        const std::shared_lock lock(m_BondsLock);
        // Without a bond list no code is a bond, and the wide copy of the code is spared.
        if (m_BondToStock.empty()) {
            return;
        }
        const std::wstring bond = Utility::ConvertString(code);
        const auto found = m_BondToStock.find(bond);
        if (found == m_BondToStock.end()) {
            return;
        }
        stock = found->second;
        // The search runs from the back, so of several entries for one bond the last counts.
        // Without an entry the conversion price stays 0, and the test at the end then skips the
        // calculation.
        for (auto info = m_BondsInfo.rbegin(); info != m_BondsInfo.rend(); ++info) {
            if (info->bondCode == bond) {
                conversionPrice = info->conversionPrice;
                break;
            }
        }
    }
    // The stock is looked up by the first six characters of its code and the market of the bond,
    // so "600000.SH" for a bond of market "SH" is looked up as code "600000" in "SH". A code
    // shorter than six characters is used whole.
    const std::string stockKey = KeyText(Utility::ConvertString(stock).substr(0, 6), market);
    double stockPrice = 0;
    bool known = false;
    {
        const std::lock_guard lock(m_LastPriceMapMutex);
        const auto found = m_LastPriceMap.find(stockKey);
        if (found != m_LastPriceMap.end()) {
            stockPrice = found->second;
            known = true;
        }
    }
    if (!known) {
        // This just logs; the stock price is still 0, so the test below leaves the premium alone.
        TESSEL_LOG(Error) << L"m_LastPriceMap中未找到" << stockKey << L"的最新价";
    }
    // All three prices must be positive, which also rules out a division by zero. Otherwise
    // premiumRate keeps its value, which in a record copied from the stored snapshot is the
    // earlier premium.
    if (stockPrice > 0 && conversionPrice > 0 && record.data.lastPrice > 0) {
        // The premium in percent of a bond of face value 100 over its worth in shares. With
        // conversion price 10, bond price 120 and stock price 11 this is 10 * 120 / 11 - 100,
        // about 9.09.
        record.data.premiumRate = conversionPrice * record.data.lastPrice / stockPrice - 100;
    }
}

void DornMarketBackend::HandOutSnapShot(const std::string& market, const std::string& code, int kind,
                                        std::shared_ptr<QXSnapShot> record)
{
    UI_Key key;
    // Without a subscriber of this kind the record is dropped; the callers have stored their copy
    // of it by then.
    if (FindUiKey(market, code, kind, key)) {
        HandOverSnapShot(market, std::move(key), std::move(record));
    }
}

void DornMarketBackend::HandleL1Snapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    const auto* source = LastAs<pricor::PricorAllData>(records);
    if (source == nullptr) {
        return;
    }
    const std::string keyText = KeyText(meta.code, meta.market);
    auto record = std::make_shared<QXSnapShot>();
    record->key = MakeRecordKey(meta.market, meta.code, kSnapshotKind);
    dataservice::QXSnapShotData& data = record->data;
    data.kind = kSnapshotKind;
    data.status = source->tradingStatus;
    CopyGears(data, *source, kL1Gears);
    data.timestamp = source->timestamp;
    // Just the date half is used, since the snapshot carries the full timestamp as well.
    data.date = DayTimeOf(source->timestamp).date;
    data.lastPrice = source->lastPrice;
    CopyDayFields(data, *source);
    SetLimits(data, meta.market, meta.code);
    // Kept for HandleTradeData, whose own records bring no previous close.
    UpdatePreClosePrice(keyText, source->preClosePrice);
    {
        const std::lock_guard lock(m_LastPriceMapMutex);
        // Stored for every instrument, since any stock may be the one that ApplyPremium needs for
        // a bond.
        m_LastPriceMap[keyText] = source->lastPrice;
    }
    ApplyPremium(*record, meta.market, meta.code);
    {
        const std::unique_lock lock(m_LastSnapShotsLock);
        // A copy is stored, not the pointer, so a subscriber that changes the record it receives
        // cannot alter the state that later records build on.
        m_LastSnapShots[keyText] = *record;
    }
    // In a market with another quote level this handler ends here and delivers nothing, but the
    // stored snapshot is still refreshed for the L2 and thousand-level handlers to start from.
    if (QuoteLevelOf(meta.market) != tolm::QUOTE_LEVEL_1) {
        return;
    }
    // Level-1 snapshots are never held back, whatever the market.
    for (const int kind : {3, 2, 1}) {
        UI_Key key;
        // The first kind that has a subscriber gets the record, 3 before 2 before 1, and the
        // return ends the search; the record has been moved away and could not be delivered twice.
        if (FindUiKey(meta.market, meta.code, kind, key)) {
            PostSnapShot(std::move(key), std::move(record));
            return;
        }
    }
}

void DornMarketBackend::HandleL2Snapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    const auto* source = LastAs<pricor::PricorDepthData>(records);
    if (source == nullptr) {
        return;
    }
    const std::string keyText = KeyText(meta.code, meta.market);
    auto record = std::make_shared<QXSnapShot>();
    bool previous = false;
    {
        // The new record starts as a copy of the stored one, so what this handler does not set,
        // such as an earlier premium or the levels from a thousand-level record, carries over.
        const std::shared_lock lock(m_LastSnapShotsLock);
        if (const auto stored = m_LastSnapShots.find(keyText); stored != m_LastSnapShots.end()) {
            *record = stored->second;
            previous = true;
        }
    }
    record->key = MakeRecordKey(meta.market, meta.code, kSnapshotKind);
    dataservice::QXSnapShotData& data = record->data;
    data.kind = kSnapshotKind;
    // The comparison is with the stored status, or with the default one when nothing is stored
    // yet, so a change is logged once and not with each snapshot.
    if (source->tradingStatus != data.status) {
        TESSEL_LOG(Info) << L"[" << meta.market << L", " << meta.code << L"] " << L"L2 Snapshot status change, old staus: "
                         << data.status << L", new status: " << source->tradingStatus;
    }
    data.status = source->tradingStatus;
    // Asked once and used for two decisions below, so that both see the same answer even if a
    // subscription changes in between.
    const bool thousandSubscriber = HasSubscriber(meta.market, meta.code, 3);
    {
        const std::lock_guard lock(m_QuoteAuxMapMutex);
        // The latest auxiliary record is merged in here. Without one, the averages and totals stay
        // as copied from the stored snapshot.
        if (const auto aux = m_QuoteAuxMap.find(keyText); aux != m_QuoteAuxMap.end()) {
            data.avgBidPrice = aux->second.avgBidPrice;
            data.avgAskPrice = aux->second.avgAskPrice;
            data.totalBidVolume = Saturated32(aux->second.totalBidVolume);
            data.totalAskVolume = Saturated32(aux->second.totalAskVolume);
        }
    }
    CopyDayFields(data, *source);
    SetLimits(data, meta.market, meta.code);
    UpdatePreClosePrice(keyText, source->preClosePrice);
    {
        const std::lock_guard lock(m_LastPriceMapMutex);
        m_LastPriceMap[keyText] = source->lastPrice;
    }
    // During a break the thousand-level records supply levels, times and last price.
    const bool keepStored = previous && thousandSubscriber && data.status == kBreakStatus;
    // All three conditions are needed: without a stored snapshot there would be no levels to keep,
    // and without a kind 3 subscriber or outside a break the L2 record is the source. When the
    // stored values are kept, the premium is kept too, since it belongs to the kept last price.
    if (!keepStored) {
        CopyGears(data, *source, kGears);
        data.timestamp = source->timestamp;
        data.date = DayTimeOf(source->timestamp).date;
        data.lastPrice = source->lastPrice;
        ApplyPremium(*record, meta.market, meta.code);
    }
    {
        const std::unique_lock lock(m_LastSnapShotsLock);
        m_LastSnapShots[keyText] = *record;
    }
    // A kind 3 subscriber gets L2 snapshots outside a break, under kind 3. During a break it is
    // served by HandleQDSnapshot instead, and this record goes to kind 2, as it does when there is
    // no kind 3 subscriber.
    HandOutSnapShot(meta.market, meta.code, thousandSubscriber && data.status != kBreakStatus ? 3 : 2, std::move(record));
}

void DornMarketBackend::HandleQuoteAux(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    const auto* source = LastAs<pricor::QuoteAux>(records);
    if (source == nullptr) {
        return;
    }
    const std::lock_guard lock(m_QuoteAuxMapMutex);
    // Nothing is delivered from here; the values reach subscribers with the next L2 snapshot of
    // the instrument.
    m_QuoteAuxMap[KeyText(meta.code, meta.market)] = *source;
}

void DornMarketBackend::HandleQDSnapshot(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    const auto* source = LastAs<pricor::LevelThousandData>(records);
    if (source == nullptr) {
        return;
    }
    const std::string keyText = KeyText(meta.code, meta.market);
    auto record = std::make_shared<QXSnapShot>();
    {
        const std::shared_lock lock(m_LastSnapShotsLock);
        const auto stored = m_LastSnapShots.find(keyText);
        // The thousand-level record only amends a snapshot, so without a stored one there is
        // nothing to build on and it is dropped.
        if (stored == m_LastSnapShots.end()) {
            return;
        }
        *record = stored->second;
    }
    dataservice::QXSnapShotData& data = record->data;
    // The status comes from the stored snapshot, as this handler takes none from the record. The
    // L1 and L2 handlers thus decide when thousand-level records start and stop counting.
    if (data.status != kBreakStatus && data.status != kResumeStatus) {
        return;
    }
    if (data.status == kResumeStatus) {
        TESSEL_LOG(Info) << L"[" << meta.market << L", " << meta.code << L"] " << L"RECV QD Snapshot when break status.";
    }
    record->key = MakeRecordKey(meta.market, meta.code, kThousandKind);
    data.kind = kThousandKind;
    data.timestamp = source->timestamp;
    const DayTime when = DayTimeOf(source->timestamp);
    data.date = when.date;
    // A price of 0 or less means no news: both the copied last price and the price map keep their
    // values. The lock lasts until the end of this block and is free again before ApplyPremium
    // takes it.
    if (source->lastPrice > 0) {
        data.lastPrice = source->lastPrice;
        const std::lock_guard lock(m_LastPriceMapMutex);
        m_LastPriceMap[keyText] = source->lastPrice;
    }
    ApplyPremium(*record, meta.market, meta.code);

    std::vector<dataservice::OrderQueueEntry> entries;
    // One side: its ten gears as far as the vectors go, and the entry of its best queue.
    const auto side = [&](std::int32_t number, const std::vector<double>& prices, const std::vector<std::int32_t>& volumes,
                          const std::vector<std::int32_t>& levelCounts, const std::map<double, std::vector<std::int32_t>>& queues,
                          double* gearPrices, std::int32_t* gearVolumes, bool bestIsHighest) {
        // All ten gears are written, so levels copied from the stored snapshot do not survive
        // beyond the new ones. With three prices and two volumes, gear 2 gets its price with
        // volume 0, and gears 3 to 9 get 0 for both.
        for (std::size_t gear = 0; gear < kGears; ++gear) {
            const bool present = gear < prices.size();
            gearPrices[gear] = present ? prices[gear] : 0;
            gearVolumes[gear] = present ? At(volumes, gear) : 0;
        }
        // An empty side still yields an entry, with zeros, so that subscribers see the side become
        // empty. Prices without queues yield no entry, so the finished queue can hold zero, one or
        // two entries.
        if (prices.empty()) {
            entries.push_back(QueueEntry(when.time, number, 0, 0, 0, {}));
        } else if (!queues.empty()) {
            // The map is sorted by ascending price, so the best bid is its last element and the
            // best ask its first. The price written into the entry comes from the first gear, not
            // from the map key.
            const std::vector<std::int32_t>& best = bestIsHighest ? queues.rbegin()->second : queues.begin()->second;
            entries.push_back(QueueEntry(when.time, number, prices.front(), Count32(best.size()), At(levelCounts, 0), best));
        }
    };
    side(1, source->bidPrices, source->bidVolumes, source->bidLevelCounts, source->bidQueues, data.bidPrice, data.bidVolume, true);
    side(2, source->askPrices, source->askVolumes, source->askLevelCounts, source->askQueues, data.askPrice, data.askVolume, false);
    {
        const std::unique_lock lock(m_LastSnapShotsLock);
        // Stored before the record is handed out, because handing it out moves it away.
        m_LastSnapShots[keyText] = *record;
    }
    // The snapshot goes first and its order queue second; HandOutPending relies on this order.
    HandOutSnapShot(meta.market, meta.code, 3, std::move(record));
    UI_Key queueKey;
    if (FindUiKey(meta.market, meta.code, 5, queueKey)) {
        HandOverOrderQueue(meta.market, std::move(queueKey), MakeOrderQueue(meta.market, meta.code, std::move(entries)));
    }
}

void DornMarketBackend::HandleOrderQueueData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    // A kind 3 subscriber switches this source off for the instrument; order queues then come from
    // HandleQDSnapshot alone.
    if (HasSubscriber(meta.market, meta.code, 3)) {
        return;
    }
    UI_Key key;
    const auto* source = LastAs<pricor::LevelOrderData>(records);
    // The class is tested first, so the key is not looked up for a record that cannot be used.
    if (source == nullptr || !FindUiKey(meta.market, meta.code, 5, key)) {
        return;
    }
    const std::int32_t time = DayTimeOf(source->timestamp).time;
    // Both entries are present even when a side has no orders, bid first, so the count is 2 here.
    HandOverOrderQueue(meta.market, key,
                       MakeOrderQueue(meta.market, meta.code,
                                      {QueueEntry(time, 1, source->bidPrice, source->bidCount, Count32(source->bidOrders.size()),
                                                  source->bidOrders),
                                       QueueEntry(time, 2, source->askPrice, source->askCount, Count32(source->askOrders.size()),
                                                  source->askOrders)}));
}

void DornMarketBackend::HandleIndexData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    auto record = std::make_shared<QXIndexSnapShot>();
    // A generic lambda, since the two source classes share these field names, and one body serves
    // both.
    const auto fill = [&record](const auto& source) {
        dataservice::QXIndexData& data = record->data;
        data.time = DayTimeOf(source.timestamp).time;
        data.openPrice = source.openPrice;
        data.highPrice = source.highPrice;
        data.lowPrice = source.lowPrice;
        data.lastPrice = source.lastPrice;
        data.volume = source.volume;
        // The source amount is a double and the target a 64-bit integer: 1234.9 becomes 1234.
        data.amount = Truncated64(source.amount);
        data.preClosePrice = source.preClosePrice;
        data.latestPrice = source.lastPrice;
    };
    // The announced type and the actual class must agree; a record that matches in just one of
    // them is dropped. Nothing has been stored by then.
    if (const auto* depth = meta.type == pricor::kTypeDepthData ? LastAs<pricor::PricorDepthData>(records) : nullptr) {
        fill(*depth);
    } else if (const auto* all = meta.type == pricor::kTypeAllData ? LastAs<pricor::PricorAllData>(records) : nullptr) {
        fill(*all);
    } else {
        return;
    }
    record->key = MakeRecordKey(meta.market, meta.code, kIndexKind);
    record->data.kind = kIndexKind;
    UI_Key key;
    if (FindUiKey(meta.market, meta.code, 6, key)) {
        // Index records bypass the throttle and are posted one by one, whatever the market's
        // period.
        PostIndexSnapShot(key, std::move(record));
    }
}

void DornMarketBackend::HandleTradeData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    const auto* source = LastAs<pricor::TransactionData>(records);
    if (source == nullptr || source->kind == kIgnoredTradeKind) {
        return;
    }
    // The preset unit holds when GetSecurityType leaves the argument unchanged.
    double volumeUnit = 100;
    GetSecurityType(meta.market, meta.code, volumeUnit);
    auto record = std::make_shared<QXStepTrade>();
    record->key = MakeRecordKey(meta.market, meta.code, kTradeKind);
    dataservice::QXStepTradeData& data = record->data;
    data.kind = kTradeKind;
    data.timestamp = source->timestamp;
    data.timeText = Utility::TimestampToTimeString(source->timestamp);
    data.price = source->price;
    // Integer division drops the remainder: 1,250 with unit 100 gives 12. The cast cuts the unit
    // to a whole number, so the unit has to be at least 1.
    data.volume = source->volume / static_cast<std::int64_t>(volumeUnit);
    data.amount = source->amount;
    data.tradeCode = source->tradeCode;
    // The direction follows from which order number is larger: 7 against 5 gives 1 with opposite
    // 2, and 5 against 7 gives the reverse. Equal numbers leave both fields at their defaults.
    if (source->firstOrderNo > source->secondOrderNo) {
        data.direction = 1;
        data.oppositeDirection = 2;
    } else if (source->firstOrderNo < source->secondOrderNo) {
        data.direction = 2;
        data.oppositeDirection = 1;
    }
    // The value is the one the snapshot handlers last passed to UpdatePreClosePrice under the same
    // key text. The comparison also turns a negative value or NaN into 0.
    const double preClose = GetPreClosePrice(KeyText(meta.code, meta.market));
    data.preClosePrice = preClose > 0 ? preClose : 0;
    UI_Key key;
    if (FindUiKey(meta.market, meta.code, 4, key)) {
        HandOverStepTrade(key, std::move(record));
    }
}

void DornMarketBackend::HandleNoticeData(const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    // Notices are separate messages, so the whole batch is delivered, whereas the other handlers
    // use just its last record.
    for (const auto& element : records) {
        const auto* source = dynamic_cast<const pricor::Notice*>(element.get());
        if (source == nullptr) {
            // An element of another class, or a null one, is skipped without giving up the rest.
            continue;
        }
        auto record = std::make_shared<QXNotice>();
        record->key = MakeRecordKey(meta.market, meta.code, 0);
        record->data.time = DayTimeOf(source->timestamp).time;
        record->data.level = source->level;
        record->data.text1 = source->text1;
        record->data.headline = source->headline;
        record->data.text3 = source->text3;
        record->data.text4 = source->text4;
        record->data.content = source->content;
        UI_Key key;
        const bool found = FindUiKey(meta.market, meta.code, 7, key);
        // Logged whether or not a subscriber was found, so that an undelivered notice leaves a
        // trace too.
        TESSEL_LOG(Info) << L"[HandleNoticeData][" << meta.market << L" " << meta.code << L"] FindUiKey = " << key.uuid;
        if (found) {
            PostNotice(key, std::move(record));
        }
    }
}

}  // namespace norvane::tessel::marketDORN
