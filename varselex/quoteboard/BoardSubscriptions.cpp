/*
 * Connects one board to the market backend: PushData registers the handlers that receive records,
 * and the other methods start and stop the streams. Handlers and subscriptions meet through a
 * UI_Key made of the board's uuid and a kind, so both sides must use the same pair. Kinds 2 and 3
 * carry snapshots, 4 step trades and their queues, and 5 order queues. The subscribed market and
 * code and the hidden flags of the two panes are the shared state that decides what is requested.
 */
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/quoteboard/BoardText.h"
#include "varselex/quoteboard/SettingKeys.h"

namespace norvane::tessel::test {

namespace keys = quoteboard;
using dataservice::UI_Key;

// The caller's function name and line come from the macro, so the log points to the place that
// needed the backend. The result may be null, and callers have to test it.
std::shared_ptr<dataservice::MarketBackend> MarketQuotationBoardElement::FetchBackend(const char* prettyFunction, int line)
{
    std::shared_ptr<dataservice::MarketBackend> backend =
        dataservice::GetDataService()->GetMarketBackend(keys::kMarketBackend, L"");
    if (backend == nullptr) {
        LogRecord(Logger::Severity::Trace, std::wstring()).Prefix(prettyFunction, line) << L"ptrDornMarketbackEnd is empty!";
    }
    return backend;
}

void MarketQuotationBoardElement::PushData()
{
    const std::shared_ptr<dataservice::MarketBackend> backend = BOARD_MARKET_BACKEND();
    if (backend == nullptr || !IsDornQuoteSite()) {
        return;
    }
    using Context = WindowThreadContext<MarketQuotationBoardElement>;
    using Snapshot = std::shared_ptr<dataservice::QXSnapShot>;
    using Trade = std::shared_ptr<dataservice::QXStepTrade>;
    using TradeQueue = std::shared_ptr<dataservice::QXStepTradeQueue>;
    using OrderQueue = std::shared_ptr<dataservice::QXOrderQueue>;
    // Both snapshot kinds get a handler, because the stored setting can switch between them after
    // this has run.
    for (const int kind : {2, 3}) {
        backend->SetQXSnapShotEventHandler(
            UI_Key{GetUuid(), kind}, Context::Wrap<void(UI_Key, Snapshot&)>(this, [this, kind](UI_Key key, Snapshot& record) {
                // The record is shown only if it carries the kind this handler was registered for.
                if (key.kind == kind && record != nullptr) {
                    ShowSnapShot(record);
                }
            }));
    }
    backend->SetQXStepTradeEventHandler(
        UI_Key{GetUuid(), 4}, Context::Wrap<void(UI_Key, Trade&)>(this, [this](UI_Key key, Trade& record) {
            if (key.kind == 4 && record != nullptr) {
                ShowStepTrade(record);
            }
        }));
    // Uses the same key as the single trades above but another setter: one subscription of kind 4
    // serves both handlers.
    backend->SetQXStepTradeQueueEventHandler(
        UI_Key{GetUuid(), 4}, Context::Wrap<void(UI_Key, TradeQueue&)>(this, [this](UI_Key key, TradeQueue& record) {
            // A queue without trades is dropped before it reaches the display.
            if (key.kind == 4 && record != nullptr && !record->trades.empty()) {
                ShowStepTradeQueue(record);
            }
        }));
    backend->SetQXOrderQueueEventHandler(
        UI_Key{GetUuid(), 5}, Context::Wrap<void(UI_Key, OrderQueue&)>(this, [this](UI_Key key, OrderQueue& record) {
            if (key.kind == 5 && record != nullptr) {
                ShowOrderQueue(record);
            }
        }));
}

// Only "1" selects kind 2; an unset item or any other text gives 3.
int MarketQuotationBoardElement::StoredSnapshotKind()
{
    return boardtext::Item(keys::kSnapshotGear) == L"1" ? 2 : 3;
}

void MarketQuotationBoardElement::SubscribeDornQuatation()
{
    Subscribe(BOARD_MARKET_BACKEND(), false);
}

void MarketQuotationBoardElement::SubscribeDornQuatationAgain()
{
    Subscribe(BOARD_MARKET_BACKEND(), true);
}

// Subscribes the snapshot in every case and the two panes on demand. With panesOnScreen false only
// the stored settings count; with true an open pane counts as well.
void MarketQuotationBoardElement::Subscribe(const std::shared_ptr<dataservice::MarketBackend>& backend, bool panesOnScreen)
{
    if (backend == nullptr) {
        return;
    }
    const std::wstring stepTrade = boardtext::Item(keys::kShowStepTrade);
    const std::wstring orderQueue = boardtext::ItemOr(keys::kShowOrderQueue, L"0");
    const int snapshotKind = StoredSnapshotKind();
    backend->SubscribeTickData(UI_Key{GetUuid(), snapshotKind}, snapshotKind, m_subscribedMarket, m_subscribedCode);
    // If the setting is "0" but the user has opened the trade pane, a renewed subscription still
    // includes kind 4. Without the second condition the open pane would stay empty after a
    // reconnect.
    if (stepTrade == L"1" || (panesOnScreen && !m_tradePaneHidden)) {
        backend->SubscribeTickData(UI_Key{GetUuid(), 4}, 4, m_subscribedMarket, m_subscribedCode);
    }
    if (orderQueue == L"1" || (panesOnScreen && !m_queuePaneHidden)) {
        backend->SubscribeTickData(UI_Key{GetUuid(), 5}, 5, m_subscribedMarket, m_subscribedCode);
    }
}

// Ends every stream this board may hold for the code. An empty market or code means there was no
// subscription to end.
void MarketQuotationBoardElement::UnsubscribeCode(const std::wstring& market, const std::wstring& code)
{
    if (market.empty() || code.empty() || !IsDornQuoteSite()) {
        return;
    }
    const std::string narrowMarket = Utility::ConvertString(market);
    const std::string narrowCode = Utility::ConvertString(code);
    const std::shared_ptr<dataservice::MarketBackend> backend = BOARD_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    // Both snapshot kinds are ended because the setting may have changed since the subscription,
    // so the stored kind need not be the active one.
    for (const int kind : {2, 3, 4, 5}) {
        backend->UnsubscribeTickData(UI_Key{GetUuid(), kind}, kind, narrowMarket, narrowCode);
    }
}

void MarketQuotationBoardElement::UnsubscribeCurrent()
{
    // The members are narrow and UnsubscribeCode takes wide texts, which it converts back for the
    // backend.
    UnsubscribeCode(Utility::ConvertString(m_subscribedMarket), Utility::ConvertString(m_subscribedCode));
}

void MarketQuotationBoardElement::SubscribeKind(dataservice::MarketBackend& backend, int kind, bool subscribe)
{
    if (subscribe) {
        backend.SubscribeTickData(UI_Key{GetUuid(), kind}, kind, m_subscribedMarket, m_subscribedCode);
    } else {
        backend.UnsubscribeTickData(UI_Key{GetUuid(), kind}, kind, m_subscribedMarket, m_subscribedCode);
    }
}

// Brings the subscription of kind 4 in line with m_tradePaneHidden, which the caller must have
// updated.
void MarketQuotationBoardElement::WhetherSubscribeStepTrade()
{
    if (!IsDornQuoteSite()) {
        return;
    }
    const std::shared_ptr<dataservice::MarketBackend> backend =
        BOARD_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    // Old trades are removed in both directions, so a reopened pane starts with new records only.
    m_tradeList.Empty();
    m_stepTradeItems.clear();
    SubscribeKind(*backend, 4, !m_tradePaneHidden);
}

// Does for kind 5 and m_queuePaneHidden what WhetherSubscribeStepTrade does for the trades.
void MarketQuotationBoardElement::WhetherSubscribeOrderQueue()
{
    if (!IsDornQuoteSite()) {
        return;
    }
    const std::shared_ptr<dataservice::MarketBackend> backend =
        BOARD_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    for (Query* head : {&m_rightQueueHead, &m_leftQueueHead}) {
        const Query children = head->Children();
        // Children 1 and 2 hold the changing values; child 0 keeps its text.
        children.Eq(1).Text(L"");
        children.Eq(2).Text(L"");
    }
    m_rightQueueCells.Text(L"");
    m_leftQueueCells.Text(L"");
    SubscribeKind(*backend, 5, !m_queuePaneHidden);
}

void MarketQuotationBoardElement::SetSnapshotRefreshFreqency(const std::wstring& name, std::uint32_t milliseconds)
{
    if (!IsDornQuoteSite()) {
        return;
    }
    const std::shared_ptr<dataservice::MarketBackend> backend =
        BOARD_MARKET_BACKEND();
    if (backend != nullptr) {
        backend->SetRefreshFrequency(name, milliseconds);
    }
}

}  // namespace norvane::tessel::test
