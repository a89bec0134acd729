#pragma once

#include <marlet/tolm.h>
#include <pricor/pricor.h>

#include <cstdint>
#include <string>

// The functions the vendor's market-data client calls on its own threads. Each reaches the backend
// that Connect made the callback target, and writes an error line when there is none.
namespace norvane::tessel::marketDORN {

void ConnectCallBack(int code, std::string message);
void QuoteLevelChangeCallBack(const std::string& market, tolm::EQuoteLevel level);
void TradeDateChangeCallBack(std::string market, std::int64_t timestamp, int);

// The data callbacks of the subscriptions: each hands the records of its data type to the conversion.
void NoticeCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
void IndexCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
void OrderQueueCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
void SnapshotCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);
void TradeCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta);

}  // namespace norvane::tessel::marketDORN
