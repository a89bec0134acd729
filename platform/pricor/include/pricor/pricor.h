#pragma once
// The quote records of the market-data client: what a subscription names (TSMetaInfo, TRegionInfo)
// and the records pushed to it, each derived from PricorBase. Members are public and named; the
// client fills them and the market backend reads them.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pricor {

// Data types of TSMetaInfo::type.
inline constexpr std::int32_t kTypeAllData = 3000;
inline constexpr std::int32_t kTypeDepthData = 1010;
inline constexpr std::int32_t kTypeQuoteAux = 1011;
inline constexpr std::int32_t kTypeLevelThousand = 1803;
inline constexpr std::int32_t kTypeTransaction = 1801;
inline constexpr std::int32_t kTypeLevelOrder = 1804;
inline constexpr std::int32_t kTypeNotice = 9000;

// The instrument and data type of one subscription.
struct TSMetaInfo {
    std::string market;
    std::string code;
    std::int32_t type = 0;
};

// The window of one subscription. The client sends the two counts to the server, which reads
// firstCount as the number of earlier notices to send on subscription; the times and the other
// members are not used by the simulated feed.
struct TRegionInfo {
    std::int64_t startTime = 0;  // ms since 1970 UTC
    std::int64_t startSequence = 0;
    std::int64_t endTime = 0;
    std::int64_t endSequence = 0;
    std::int32_t firstCount = 0;
    std::int32_t secondCount = 0;
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
};

// Base of every pushed record; handlers tell the classes apart with a dynamic cast.
class PricorBase {
public:
    PricorBase() = default;
    PricorBase(const PricorBase&) = default;
    PricorBase& operator=(const PricorBase&) = default;
    virtual ~PricorBase();

    std::int64_t timestamp = 0;  // ms since 1970 UTC
};

// Level-1 snapshot with five gears (data type 3000).
class PricorAllData : public PricorBase {
public:
    ~PricorAllData() override;

    double lastPrice = 0;
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    double preClosePrice = 0;
    double amount = 0;
    std::int64_t volume = 0;
    std::int32_t tradingStatus = 0;
    std::int32_t count = 0;
    std::array<double, 5> askPrice{};
    std::array<double, 5> bidPrice{};
    std::array<std::int32_t, 5> askVolume{};
    std::array<std::int32_t, 5> bidVolume{};
};

// Level-2 snapshot with ten gears (data type 1010); also the index snapshot.
class PricorDepthData : public PricorBase {
public:
    ~PricorDepthData() override;

    double lastPrice = 0;
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    double amount = 0;
    std::int64_t volume = 0;
    std::int32_t tradingStatus = 0;
    std::int32_t count = 0;
    double preClosePrice = 0;
    std::array<double, 10> askPrice{};
    std::array<std::int32_t, 10> askVolume{};
    std::array<double, 10> bidPrice{};
    std::array<std::int32_t, 10> bidVolume{};
};

// Level-2 auxiliary data of the whole book (data type 1011).
class QuoteAux : public PricorBase {
public:
    QuoteAux() = default;
    QuoteAux(const QuoteAux&) = default;
    QuoteAux& operator=(const QuoteAux&) = default;
    ~QuoteAux() override;

    double avgBidPrice = 0;
    std::int64_t totalBidVolume = 0;
    double avgAskPrice = 0;
    std::int64_t totalAskVolume = 0;
};

// Thousand-level depth (data type 1803): every level of both sides with its volume and order
// count, and the individual order volumes queued at some prices.
class LevelThousandData : public PricorBase {
public:
    ~LevelThousandData() override;

    std::vector<double> bidPrices;  // best first
    std::vector<std::int32_t> bidVolumes;
    std::vector<std::int32_t> bidLevelCounts;
    std::map<double, std::vector<std::int32_t>> bidQueues;  // best bid queue: the highest key
    std::vector<double> askPrices;  // best first
    std::vector<std::int32_t> askVolumes;
    std::vector<std::int32_t> askLevelCounts;
    std::map<double, std::vector<std::int32_t>> askQueues;  // best ask queue: the lowest key
    double lastPrice = 0;
};

// One step trade (data type 1801). A buy at the ask has the greater first order number.
class TransactionData : public PricorBase {
public:
    ~TransactionData() override;

    double price = 0;
    std::int64_t volume = 0;  // shares
    double amount = 0;
    std::int32_t tradeCode = 0;
    std::int32_t firstOrderNo = 0;
    std::int32_t secondOrderNo = 0;
    std::int32_t kind = 0;
};

// The order volumes queued at the best bid and ask (data type 1804).
class LevelOrderData : public PricorBase {
public:
    ~LevelOrderData() override;

    double bidPrice = 0;
    std::vector<std::int32_t> bidOrders;
    double askPrice = 0;
    std::vector<std::int32_t> askOrders;
    std::int32_t bidCount = 0;  // orders at the best bid, also those not listed
    std::int32_t askCount = 0;
};

// An exchange notice (data type 9000); the five texts are UTF-8.
class Notice : public PricorBase {
public:
    ~Notice() override;

    std::int32_t level = 0;
    std::string text1;
    std::string headline;
    std::string text3;
    std::string text4;
    std::string content;
};

}  // namespace pricor
