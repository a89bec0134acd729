/*
 * Turns one fuzz input into a single call of a vendor data callback, on a backend that is
 * connected once and then kept for the whole process. FeedRecords picks the instrument, the type,
 * the callback and up to four records from the bytes, and Record fills each of them through the
 * small value makers. Those favour extreme values, so that a short input still reaches the edge
 * cases. What the callback queues for the io thread runs before the call returns, yet the
 * backend's state carries over from one input to the next.
 */
#include "RecordsFuzz.h"

#include "SimulatedConnection.h"

#include "marketbackend/VendorCallbacks.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <marlet/sim/Control.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace norvane::tessel::marketDORN::fuzz {

namespace {

// The instruments the backend subscribed, and the kinds.
const std::vector<std::pair<std::string, std::string>> kSubscribed = {{"SH", "600000"}, {"SZ", "000001"}};

// The static is set up on the first call, so the connection and the subscriptions are paid for
// once and not per input. Whatever an input changes in the backend therefore stays for later
// inputs.
DornMarketBackend& Backend()
{
    static const std::shared_ptr<DornMarketBackend> backend = [] {
        std::shared_ptr<DornMarketBackend> connected = ConnectToSimulatedExchange({}, std::chrono::seconds(10));
        tolm::sim::embeddedServer()->pause();
        int element = 0;
        for (const auto& [market, code] : kSubscribed) {
            for (int kind = 1; kind <= 7; ++kind) {
                // The number runs on over both instruments, which gives fourteen different
                // elements. No registration replaces another one.
                const UI_Key key{L"element-" + std::to_wstring(element++), kind};
                connected->SubscribeTickData(key, kind, market, code);
                // The handlers are empty because the work under test ends with the delivery. Each
                // key gets a handler of every record type, whichever of them its kind uses.
                connected->SetQXSnapShotEventHandler(key, [](UI_Key, std::shared_ptr<QXSnapShot>&) {});
                connected->SetQXOrderQueueEventHandler(key, [](UI_Key, std::shared_ptr<QXOrderQueue>&) {});
                connected->SetQXStepTradeEventHandler(key, [](UI_Key, std::shared_ptr<QXStepTrade>&) {});
                connected->SetQXStepTradeQueueEventHandler(key, [](UI_Key, std::shared_ptr<QXStepTradeQueue>&) {});
                connected->SetQXIndexEventHandler(key, [](UI_Key, std::shared_ptr<QXIndexSnapShot>&) {});
                connected->SetPushNotifySnapshotEventHandler(key, [](UI_Key, std::shared_ptr<QXNotice>&) {});
            }
        }
        tolm::sim::drain();
        // The process ends without Stop: the vendor client and the io thread go with it.
        return connected;
    }();
    return *backend;
}

// Five of the eight choices give values that arithmetic and conversions to integers trip over:
// NaN, the infinities and the largest magnitudes. A provider without bytes returns the lower bound
// of a range, so a price read after the end of the input is NaN.
double Price(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return std::numeric_limits<double>::max();
    case 4: return -std::numeric_limits<double>::max();
    case 5: return 0;
    default: return input.ConsumeFloatingPoint<double>();
    }
}

// Half of the choices are the limits of the type, which random bytes would seldom hit. After the
// end of the input the result is the type's minimum.
template <typename Integer>
Integer Number(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: return std::numeric_limits<Integer>::min();
    case 1: return std::numeric_limits<Integer>::max();
    default: return input.ConsumeIntegral<Integer>();
    }
}

// Two of four picks give the fixed codes 13 and 14, and the rest go through Number. Plain random
// 32-bit values would almost never equal either code.
std::int32_t Status(FuzzedDataProvider& input)
{
    const int pick = input.ConsumeIntegralInRange(0, 3);
    return pick == 0 ? 13 : pick == 1 ? 14 : Number<std::int32_t>(input);
}

// A vector of a fuzzed length, now and then a long one.
template <typename Value, typename Make>
std::vector<Value> Vector(FuzzedDataProvider& input, Make make)
{
    // The short range keeps most of the bytes for the values themselves, while the long one tests
    // sizes up to 5000. With no bytes left the result is an empty vector.
    const std::size_t length = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(0, 12)
                                                   : input.ConsumeIntegralInRange<std::size_t>(0, 5000);
    std::vector<Value> values(length);
    for (Value& value : values) {
        // A length can ask for far more values than there are bytes. The remainder stays at zero;
        // calling make would fill it with the makers' first choice, such as NaN for a price.
        value = input.remaining_bytes() > 0 ? make() : Value{};
    }
    return values;
}

template <typename Record>
void Gears(FuzzedDataProvider& input, Record& record)
{
    // The length of bidPrice bounds the loop for all four arrays, so a record type used here needs
    // the other three to be at least as long.
    for (std::size_t gear = 0; gear < record.bidPrice.size(); ++gear) {
        record.bidPrice[gear] = Price(input);
        record.askPrice[gear] = Price(input);
        record.bidVolume[gear] = Number<std::int32_t>(input);
        record.askVolume[gear] = Number<std::int32_t>(input);
    }
}

template <typename Record>
void DayFields(FuzzedDataProvider& input, Record& record)
{
    record.lastPrice = Price(input);
    record.openPrice = Price(input);
    record.highPrice = Price(input);
    record.lowPrice = Price(input);
    record.preClosePrice = Price(input);
    record.amount = Price(input);
    record.volume = Number<std::int64_t>(input);
    record.tradingStatus = Status(input);
    record.count = Number<std::int32_t>(input);
}

std::map<double, std::vector<std::int32_t>> Queues(FuzzedDataProvider& input)
{
    std::map<double, std::vector<std::int32_t>> queues;
    const int count = input.ConsumeIntegralInRange(0, 3);
    for (int queue = 0; queue < count; ++queue) {
        // The right side of an assignment is evaluated first since C++17, so the queue takes its
        // bytes before its price does. A price drawn twice overwrites the earlier queue, which
        // leaves fewer entries than count.
        queues[Price(input)] = Vector<std::int32_t>(input, [&] { return Number<std::int32_t>(input); });
    }
    return queues;
}

// Choices 0 to 6 give a filled record of one class each, 7 a bare base record and 8 a null
// pointer. The choice knows nothing of the callback, so a callback also meets classes other than
// its own.
std::shared_ptr<pricor::PricorBase> Record(FuzzedDataProvider& input)
{
    std::shared_ptr<pricor::PricorBase> record;
    switch (input.ConsumeIntegralInRange(0, 8)) {
    case 0: {
        auto all = std::make_shared<pricor::PricorAllData>();
        DayFields(input, *all);
        Gears(input, *all);
        record = all;
        break;
    }
    case 1: {
        auto depth = std::make_shared<pricor::PricorDepthData>();
        DayFields(input, *depth);
        Gears(input, *depth);
        record = depth;
        break;
    }
    case 2: {
        auto aux = std::make_shared<pricor::QuoteAux>();
        aux->avgBidPrice = Price(input);
        aux->avgAskPrice = Price(input);
        aux->totalBidVolume = Number<std::int64_t>(input);
        aux->totalAskVolume = Number<std::int64_t>(input);
        record = aux;
        break;
    }
    case 3: {
        auto thousand = std::make_shared<pricor::LevelThousandData>();
        const auto price = [&] { return Price(input); };
        const auto count = [&] { return Number<std::int32_t>(input); };
        thousand->bidPrices = Vector<double>(input, price);
        thousand->bidVolumes = Vector<std::int32_t>(input, count);
        thousand->bidLevelCounts = Vector<std::int32_t>(input, count);
        thousand->bidQueues = Queues(input);
        thousand->askPrices = Vector<double>(input, price);
        thousand->askVolumes = Vector<std::int32_t>(input, count);
        thousand->askLevelCounts = Vector<std::int32_t>(input, count);
        thousand->askQueues = Queues(input);
        thousand->lastPrice = Price(input);
        record = thousand;
        break;
    }
    case 4: {
        auto trade = std::make_shared<pricor::TransactionData>();
        trade->price = Price(input);
        trade->volume = Number<std::int64_t>(input);
        trade->amount = Price(input);
        trade->tradeCode = Number<std::int32_t>(input);
        trade->firstOrderNo = Number<std::int32_t>(input);
        trade->secondOrderNo = Number<std::int32_t>(input);
        trade->kind = input.ConsumeIntegralInRange(0, 4);
        record = trade;
        break;
    }
    case 5: {
        auto orders = std::make_shared<pricor::LevelOrderData>();
        const auto count = [&] { return Number<std::int32_t>(input); };
        orders->bidPrice = Price(input);
        orders->bidOrders = Vector<std::int32_t>(input, count);
        orders->askPrice = Price(input);
        orders->askOrders = Vector<std::int32_t>(input, count);
        orders->bidCount = count();
        orders->askCount = count();
        record = orders;
        break;
    }
    case 6: {
        auto notice = std::make_shared<pricor::Notice>();
        notice->level = Number<std::int32_t>(input);
        notice->headline = input.ConsumeRandomLengthString(300);
        notice->content = input.ConsumeRandomLengthString(300);
        record = notice;
        break;
    }
    case 7: record = std::make_shared<pricor::PricorBase>(); break;
    default: break;
    }
    // The timestamp belongs to the base class and is set here for each class at once. Only choice
    // 8 leaves the pointer null.
    if (record != nullptr) {
        record->timestamp = Number<std::int64_t>(input);
    }
    return record;
}

}  // namespace

// The order of the reads is the input format, and the seeds depend on it. A seed ending in 2, 1,
// 3, 2, 0, 1 is read backwards: 1 takes a subscribed pair, 0 the first one, 2 the type 1011, 3
// IndexCallback, 1 a single record and 2 a QuoteAux. Moving a read changes what stored inputs
// mean.
void FeedRecords(const std::uint8_t* data, std::size_t size)
{
    DornMarketBackend& backend = Backend();
    FuzzedDataProvider input(data, size);
    pricor::TSMetaInfo meta;
    // The subscribed pairs get past a lookup by key, which random text would hardly ever do. The
    // random texts stand for instruments nobody subscribed.
    if (input.ConsumeBool()) {
        const auto& [market, code] = kSubscribed[input.ConsumeIntegralInRange<std::size_t>(0, kSubscribed.size() - 1)];
        meta.market = market;
        meta.code = code;
    } else {
        meta.market = input.ConsumeRandomLengthString(40);
        meta.code = input.ConsumeRandomLengthString(60);
    }
    static constexpr std::int32_t kTypes[] = {3000, 1010, 1011, 1803, 1801, 1804, 9000, 0};
    meta.type = input.PickValueInArray(kTypes);
    const int callback = input.ConsumeIntegralInRange(0, 4);
    tolm::RecordVector records;
    const int count = input.ConsumeIntegralInRange(0, 4);
    // A count of zero hands the callback an empty vector, and single entries may be null.
    for (int record = 0; record < count; ++record) {
        records.push_back(Record(input));
    }
    switch (callback) {
    case 0: SnapshotCallback(meta.type, 0, records, meta); break;
    case 1: TradeCallback(meta.type, 0, records, meta); break;
    case 2: OrderQueueCallback(meta.type, 0, records, meta); break;
    case 3: IndexCallback(meta.type, 0, records, meta); break;
    default: NoticeCallback(meta.type, 0, records, meta); break;
    }
    // This comes after the callback, so a new period mainly shapes the inputs that follow. The
    // range includes 0 and values on both sides of 100, the smallest nonzero period the backend
    // stores for a market.
    if (input.ConsumeBool()) {
        backend.SetRefreshFrequency(L"SH", input.ConsumeIntegralInRange<std::uint32_t>(0, 200));
    }
    // Deliveries run before the next input, so that the queue stays short.
    backend.WaitForIoThread();
}

}  // namespace norvane::tessel::marketDORN::fuzz
