/*
 * Turns the vendor client's callbacks into calls on the one backend the registry holds as callback
 * target. The connection, level and trade-date callbacks report by posting a ConnectResponseInfo
 * as a connect event, while the data callbacks go through WithBackend and hand their records to a
 * handler chosen by meta.type. Whoever reaches the backend holds a shared_ptr to it for the length
 * of the call, so it cannot be destroyed halfway even if its owner lets go meanwhile. The quote
 * level kept by the backend for each market decides which snapshot types are converted, so a level
 * change redirects the records that follow.
 */
#include "marketbackend/VendorCallbacks.h"

#include "marketbackend/DornMarketBackend.h"
#include "marketbackend/VendorSubscriptionRegistry.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cstring>

namespace norvane::tessel::marketDORN {

namespace {

std::shared_ptr<DornMarketBackend> Target()
{
    return VendorSubscriptionRegistry::Instance().GetCallbackTarget();
}

// A zero-filled event; the message is cut to fit its field.
std::shared_ptr<ConnectResponseInfo> MakeEvent(int status, int market, int value, const std::string& message)
{
    auto event = std::make_shared<ConnectResponseInfo>();
    event->status = status;
    event->market = market;
    event->value = value;
    // One byte is held back so that the zero at the end of the field survives and the text stays
    // terminated at any length.
    std::memcpy(event->message, message.data(), std::min(message.size(), sizeof event->message - 1));
    return event;
}

int MarketNumber(const std::string& market)
{
    // Anything but "SH" counts as 2, so a caller has to turn away other markets first, as both
    // callers do.
    return market == "SH" ? 1 : 2;
}

std::string LevelMessage(const std::string& market, int level)
{
    const bool shanghai = market == "SH";
    if (level == tolm::QUOTE_LEVEL_1) {
        return shanghai ? "上海市场L2行情暂不可用，已切换到上海L1行情。" : "深圳市场L2行情暂不可用，已切换到深圳L1行情。";
    }
    if (level == tolm::QUOTE_LEVEL_2) {
        return shanghai ? "上海市场L2行情已恢复。" : "深圳市场L2行情已恢复。";
    }
    // A level other than these two has no text; its event is still posted, with an empty message.
    return std::string();
}

}  // namespace

void ConnectCallBack(int code, std::string message)
{
    TESSEL_LOG(Trace) << L"DORN ConnectCallBack Message: " << code << L", " << message;
    const std::shared_ptr<DornMarketBackend> backend = Target();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << L"DORNBackend pointer in InitCallBack() is NULL ";
        return;
    }
    std::shared_ptr<ConnectResponseInfo> event = MakeEvent(code, 0, 0, message);
    if (code == tolm::kConnected) {
        // The flag goes up before the code table is requested and the connect callback is posted,
        // so both find the backend already connected.
        backend->m_IsConnected = true;
        backend->GetCodeTable();
        // A stopping backend no longer gets the connect callback, but the connect event below goes
        // out for every code. Both posts share one event object, which is why it is moved only at
        // the second.
        if (!backend->m_IsStopping) {
            backend->PostConnectCallback(event);
        }
    }
    backend->PostConnectEvent(std::move(event));
}

void QuoteLevelChangeCallBack(const std::string& market, tolm::EQuoteLevel level)
{
    const std::shared_ptr<DornMarketBackend> backend = Target();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << L"DORNBackend pointer in QuoteLevelChangeCallBack() is NULL ";
        return;
    }
    // A notice of the level already in force ends here, so repeated notices cause no needless
    // resubscription. Other markets end here too, before MarketNumber could take them for
    // Shenzhen.
    if ((market != "SH" && market != "SZ") || backend->QuoteLevelOf(market) == level) {
        return;
    }
    const std::string message = LevelMessage(market, level);
    // The right to level 2 is checked before anything changes: without it the subscriptions stay
    // as they are and no event is posted. Other levels need no right.
    if (level == tolm::QUOTE_LEVEL_2 && !tolm::isLevel2User(market)) {
        TESSEL_LOG(Error) << (market == "SH" ? L"上海市场没有Level2行情权限！！" : L"深圳市场没有Level2行情权限！！");
        return;
    }
    backend->ResubscribeForQuoteLevel(market, level);
    // The status is 100 plus the level: a level value of 2 for Shanghai gives status 102, market
    // 1, value 2. It is posted only after the resubscription call has returned.
    backend->PostConnectEvent(MakeEvent(100 + level, MarketNumber(market), level, message));
    TESSEL_LOG(Trace) << message;
}

void TradeDateChangeCallBack(std::string market, std::int64_t timestamp, int)
{
    if (market != "SH" && market != "SZ") {
        return;
    }
    const std::shared_ptr<DornMarketBackend> backend = Target();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << L"DORNBackend pointer in TradeDateChangeCallBack() is NULL ";
        return;
    }
    // The division cuts the nine digits of the time of day: 20240102093000000 becomes 20240102,
    // which fits the 32-bit value of the event.
    const auto date = static_cast<std::int32_t>(Utility::TimestampToDateTime(timestamp) / 1'000'000'000);
    const std::string message = market + "市场切换交易日 - " + std::to_string(date);
    TESSEL_LOG(Info) << message;
    backend->GetCodeTable();
    backend->PostConnectEvent(MakeEvent(200, MarketNumber(market), date, message));
}

namespace {

// The data callbacks share their checks: records to work on, and a backend to give them to.
template <typename Work>
void WithBackend(const tolm::RecordVector& records, const wchar_t* missing, Work work)
{
    // An empty batch ends before the registry's lock is taken, and without an error line even when
    // there is no target.
    if (records.empty()) {
        return;
    }
    const std::shared_ptr<DornMarketBackend> backend = Target();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << missing;
        return;
    }
    // The work runs inside this call, under the shared_ptr above; the reference it gets must not
    // be kept for later.
    work(*backend);
}

}  // namespace

void NoticeCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    WithBackend(records, L"DORNBackend pointer in NoticeCallback() is NULL ", [&](DornMarketBackend& backend) {
        // The meta is the one SubscribeQuote bound to the subscription, so its type is the type
        // that was asked for. The two unnamed numbers play no part in the choice.
        if (meta.type == pricor::kTypeNotice) {
            backend.HandleNoticeData(records, meta);
        }
    });
}

void IndexCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    WithBackend(records, L"DORNBackend pointer in IndexCallback() is NULL ", [&](DornMarketBackend& backend) {
        // Both types are taken whatever the market's quote level, unlike in SnapshotCallback,
        // where the level picks one of them.
        if (meta.type == pricor::kTypeAllData || meta.type == pricor::kTypeDepthData) {
            backend.HandleIndexData(records, meta);
        }
    });
}

void OrderQueueCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    WithBackend(records, L"DORNBackend pointer in OrderQueueCallback() is NULL ", [&](DornMarketBackend& backend) {
        if (meta.type == pricor::kTypeLevelOrder) {
            backend.HandleOrderQueueData(records, meta);
        }
    });
}

void SnapshotCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    WithBackend(records, L"DORNBackend pointer in SnapshotCallback() is NULL ", [&](DornMarketBackend& backend) {
        // Records may still arrive after their key was withdrawn; they are dropped here. The key
        // is opened before the vendor's subscribe call, so a new subscription's first records
        // pass.
        if (!backend.IsQuoteSubscribed(meta)) {
            return;
        }
        // Level 1 converts kTypeAllData alone, and the other levels convert the three remaining
        // types. After a switch from level 1 to 2, a late kTypeAllData record is therefore dropped
        // instead of overwriting a level 2 book.
        const bool levelOne = backend.QuoteLevelOf(meta.market) == tolm::QUOTE_LEVEL_1;
        switch (meta.type) {
        case pricor::kTypeAllData:
            if (levelOne) {
                backend.HandleL1Snapshot(records, meta);
            }
            break;
        case pricor::kTypeDepthData:
            if (!levelOne) {
                backend.HandleL2Snapshot(records, meta);
            }
            break;
        case pricor::kTypeLevelThousand:
            if (!levelOne) {
                backend.HandleQDSnapshot(records, meta);
            }
            break;
        case pricor::kTypeQuoteAux:
            if (!levelOne) {
                backend.HandleQuoteAux(records, meta);
            }
            break;
        default: break;
        }
    });
}

void TradeCallback(int, int, const tolm::RecordVector& records, const pricor::TSMetaInfo& meta)
{
    WithBackend(records, L"DORNBackend pointer in TradeCallback() is NULL ", [&](DornMarketBackend& backend) {
        // Transactions are converted only while the market is not at level 1; those that arrive
        // after a fall to level 1 are dropped.
        if (meta.type == pricor::kTypeTransaction && backend.QuoteLevelOf(meta.market) != tolm::QUOTE_LEVEL_1) {
            backend.HandleTradeData(records, meta);
        }
    });
}

}  // namespace norvane::tessel::marketDORN
