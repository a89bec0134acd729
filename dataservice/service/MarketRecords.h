#pragma once

#include "dataservice/service/CommodityKey.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The records in which market data travels from the market backend to the pages. Every record starts
// zeroed (texts empty). Dates are YYYYMMDD, times of day HHMMSSmmm and time texts HH:MM:SS, all at
// UTC+8; time stamps are milliseconds since 1970-01-01 UTC; prices are in currency units.
namespace norvane::tessel::dataservice {

// The identity of one subscription of one page element: the element's uuid and the kind of data
// (1 Level-1 snapshot, 2 Level-2 snapshot, 3 Level-2 with thousand-level depth, 4 step trades,
// 5 order queue, 6 index snapshot, 7 notices). Ordered by uuid in UTF-16 code units, then kind.
struct UI_Key {
    std::wstring uuid;
    std::int32_t kind = 0;
};

bool operator<(const UI_Key& left, const UI_Key& right);
bool operator==(const UI_Key& left, const UI_Key& right);

// The kind of tick data handed to the data service's market-data handlers.
enum class TickType : std::int32_t { Unknown = 0, Snapshot = 1, StepTrade = 2, OrderQueue = 3, Index = 4 };

struct QXSnapShotData {
    // 0 quote snapshot, 3 thousand-level quote snapshot.
    std::int16_t kind = 0;
    std::int64_t timestamp = 0;
    std::int32_t date = 0;
    // The instrument's trading-status code as the vendor gives it.
    std::int32_t status = 0;
    double lastPrice = 0;
    // Best price first; levels beyond the delivered depth hold 0.
    double bidPrice[10] = {};
    std::int32_t bidVolume[10] = {};
    double askPrice[10] = {};
    std::int32_t askVolume[10] = {};
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    std::int64_t auxCount = 0;
    std::int64_t volume = 0;
    double amount = 0;
    double preClosePrice = 0;
    // The pair 100000 and 0 stands for an instrument without price limits.
    double upperLimitPrice = 0;
    double lowerLimitPrice = 0;
    double avgBidPrice = 0;
    double avgAskPrice = 0;
    std::int32_t totalBidVolume = 0;
    std::int32_t totalAskVolume = 0;
    // A convertible bond's conversion premium rate in percent.
    double premiumRate = 0;
};

struct QXSnapShot {
    CommodityKey key;
    QXSnapShotData data;
};

struct QXIndexData {
    std::int16_t kind = 0;
    std::int32_t time = 0;
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    double lastPrice = 0;
    std::int64_t volume = 0;
    std::int64_t amount = 0;
    double preClosePrice = 0;
    double latestPrice = 0;
};

struct QXIndexSnapShot {
    CommodityKey key;
    QXIndexData data;
};

struct QXStepTradeData {
    std::int16_t kind = 0;
    std::int64_t timestamp = 0;
    std::wstring timeText;
    double price = 0;
    // In lots.
    std::int64_t volume = 0;
    double amount = 0;
    std::int16_t oppositeDirection = 0;
    std::int32_t tradeCode = 0;
    double preClosePrice = 0;
    // 1 buy side, 2 sell side, 0 undetermined.
    std::int16_t direction = 0;
};

struct QXStepTrade {
    CommodityKey key;
    QXStepTradeData data;
};

// A batch of step trades of one instrument, oldest first.
struct QXStepTradeQueue {
    CommodityKey key;
    std::deque<QXStepTradeData> trades;
};

struct OrderQueueEntry {
    std::int32_t time = 0;
    // 1 bid side, 2 ask side.
    std::int32_t side = 0;
    double price = 0;
    std::int32_t orderCount = 0;
    std::int32_t queueCount = 0;
    // Volumes of the orders queued at the price, in queue order.
    std::int32_t orders[50] = {};
};

struct QXOrderQueueData {
    std::int16_t kind = 0;
    std::int32_t count = 0;
    // The bid entry first, then the ask entry.
    std::vector<OrderQueueEntry> entries;
};

struct QXOrderQueue {
    CommodityKey key;
    QXOrderQueueData data;
};

struct QXNoticeData {
    std::int32_t time = 0;
    std::int32_t level = 0;
    // The vendor's five texts, bytes unchanged.
    std::string text1;
    std::string headline;
    std::string text3;
    std::string text4;
    std::string content;
};

struct QXNotice {
    CommodityKey key;
    QXNoticeData data;
};

}  // namespace norvane::tessel::dataservice
