#pragma once

#include "dataservice/service/MarketBackend.h"
#include "dataservice/service/MarketRecords.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The quote board ("market-quotation-board"): one instrument's ten-level order book, step trades,
// order queues and convertible-bond line, painted from the market backend's records in the colours and
// fonts of the display settings. The main form picks the instrument through the "param-*" attributes
// and sends commands through Query::Call; the board subscribes its instrument, follows the settings
// broadcasts and handles its own buttons. Window thread only; the backend's handlers reach it through
// WindowThreadContext.
class MarketQuotationBoardElement : public dom::HtmlCustomElement {
public:
    using EventHandle = ObjectLocalPtr<dom::Event>;

    // One row of the step-trade list.
    struct StepTradeItem {
        std::wstring timeText;
        // The time shown: the whole time text, or its seconds after a trade of the same minute.
        std::wstring displayTimeText;
        double price = 0;
        std::int64_t volume = 0;
        std::int16_t direction = 0;
    };

    // Opens the market backend of the process ("backend.market.dorn") for the code-entry search.
    MarketQuotationBoardElement(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~MarketQuotationBoardElement() override;

    ObjectLocalPtr<dom::Element> CloneElement() const override;

    // The backend that every board's constructor stored last; safe from any thread.
    static std::shared_ptr<dataservice::MarketBackend> SharedMarketBackend();

    // Fills empty snapshot and step-trade period items from the old single item or their defaults.
    static void MigrateRefreshSetting();
    // The members of a JSON object whose values are all neither arrays nor objects, as texts; false
    // at the first nested member. A text that is no JSON gives an empty map and true.
    static bool ParseFlatJson(const std::wstring& text, std::map<std::wstring, std::wstring>& members);
    // x in 万 from 10000, in 亿 from 100000000, with two decimals; below, rounded to an integer. "-" for
    // a value that is not finite.
    static std::wstring FormatVolumeText(double x);
    // The bond's stock when the code is a listed bond, else the bond the list names last for the code's
    // stock, else "": the relation of the process's bond information.
    static std::wstring GetRelatedCode(const std::wstring& code);

    // Called by the code-entry widget: announces and focuses the board that shows the instrument.
    void FocusBoard(const std::wstring& market, const std::wstring& code);
    // Read by the code-entry widget.
    bool IsAuthServerConnected() const { return m_authServerConnected; }
    // A row of the subscription list, cloned from its template with the click handler: child 0 the
    // market, child 1 the code. The board builds none itself; its owner fills the list.
    Query AppendSubscriptionRow(const std::wstring& market, const std::wstring& code);

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnAttributeChanged(const std::set<std::wstring>& names) override;
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply) override;

private:
    // Set-up, settings and layout.
    void Initialize();
    void InitTemplate();
    void InitEvents();
    void ReadGeneralSetting();
    void ApplyAvgBidSetting();
    void ApplyDisplaySetting();
    void ApplyColors();
    void SetFontFamily(const std::wstring& family);
    void SetFontSize(int orderBookSize, int listSize);
    void SetInputWidths(int s);
    void SetContentHeight(const std::wstring& height);
    void SetListRowHeight(const std::wstring& height);
    void SetBoardWidth(const std::wstring& width, const std::wstring& leftWidth, bool allBoards);
    void TrimStepTradeList();
    void ClearQuote();
    void ClearSnapshotView();
    void OnCodeChanged();
    // Shows or hides the step-trade pane and the order-queue block for the commands and buttons.
    void ShowTradePaneLayout(bool show, bool allBoards, int s);
    // The boards of the document whose "focus-symbol" is "true" or empty.
    bool IsFocusedForLayout() const;

    // Subscriptions.
    void PushData();
    void SubscribeDornQuatation();
    // The same pair again, with the step trades and the order queue of the panes on screen besides
    // what the settings subscribe: the cancellation before it took them from the panes.
    void SubscribeDornQuatationAgain();
    // Subscribes the current pair by the stored settings, and with panesOnScreen the kinds of the shown
    // panes too; nothing without a backend.
    void Subscribe(const std::shared_ptr<dataservice::MarketBackend>& backend, bool panesOnScreen);
    // The snapshot kind of the stored gear: 2, the ten gears, for "1", else 3, the thousand gears.
    static int StoredSnapshotKind();
    void UnsubscribeCode(const std::wstring& market, const std::wstring& code);
    void UnsubscribeCurrent();
    void WhetherSubscribeStepTrade();
    void WhetherSubscribeOrderQueue();
    void SetSnapshotRefreshFreqency(const std::wstring& name, std::uint32_t milliseconds);
    // The backend of the process's data service; a missing one is logged under the caller's name
    // (BOARD_MARKET_BACKEND).
    static std::shared_ptr<dataservice::MarketBackend> FetchBackend(const char* prettyFunction, int line);
    void SubscribeKind(dataservice::MarketBackend& backend, int kind, bool subscribe);
    bool IsDornQuoteSite() const;

    // Messages and buttons.
    void OnBroadcast(const std::wstring& uri, const std::wstring& param);
    void OnOrderListCommand(dataservice::MarketBackend& backend, const std::wstring& param);
    void OnStepTradeCommand(dataservice::MarketBackend& backend, const std::wstring& param);
    void OnShowConvertedCommand(const std::wstring& param);
    void OnPositionClick(const EventHandle& event);
    void OnPositionItemClick(const EventHandle& event);
    void OnTradeClick(const EventHandle& event);
    void OnQueueClick(const EventHandle& event);
    void OnBondsClick(const EventHandle& event);
    void OnHelpBtnClick(const EventHandle& event);
    void AnnounceFocusedBoards(const EventHandle& event);
    void OnContentMouseDown(const EventHandle& event);
    void OnFilterCheckboxClick(const EventHandle& event);
    void OnFilterInputChange(const EventHandle& event);
    // Every board of the ".quotation-list" loses the focus mark, this one gets it.
    void FocusThisBoard();

    // The code-entry widget: the code input, its drop list of code-table matches or search history,
    // and the switch of the board to the chosen instrument.
    void InputWidgetInitTemplate();
    void InputWidgetShowFuzzySearchResult(bool historyRowsSuppressed);
    void InputWidgetMouseDown();
    void InputWidgetInput();
    void InputWidgetKeyDown(const EventHandle& event);
    void InputWidgetEnter(const EventHandle& event);
    void InputWidgetSelectPrevious();
    void InputWidgetSelectNext();
    void InputWidgetItemClick(const EventHandle& event);
    void InputWidgetItemDblClick();
    void InputWidgetItemKeyDown();
    void InputWidgetChangeCode(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                               const std::wstring& registration);
    void InputWidgetClearHistory();
    void InputWidgetClearStoredHistory();
    void InputWidgetSubscriptionRowClick(const EventHandle& event);
    // A search made while the code table was loading found nothing: once a load has ended, the text in
    // the field is searched again.
    void InputWidgetListenForCodeTable();
    void InputWidgetOnCodeTableLoaded(const std::shared_ptr<dataservice::ConnectResponseInfo>& event);
    // Marks every board of the page focused or not by whether it shows the instrument, and hands each
    // focused one, with its index, to scroll, which brings it into the quotation list's view.
    void MarkFocusedBoards(const std::wstring& market, const std::wstring& code,
                           const std::function<void(Query& list, Query& board, int index)>& scroll);
    // The market backend of the data service; a missing one is logged at error level under the caller.
    static std::shared_ptr<dataservice::MarketBackend> FetchInputBackend(const char* prettyFunction, int line);
    // Appends one row of the drop list: code, name, market text, registration text (hidden).
    void AppendCodeRow(const std::wstring& code, const std::wstring& name, const std::wstring& marketText,
                       const std::wstring& registration);
    Query CodeRows() const;
    Query HighlightedRow() const;
    void Highlight(const Query& row);
    // The selected item becomes the row's four texts, or four empty texts without a row.
    void SelectRow(const Query& row);
    void CloseDropList();
    // The hint box, unless the hints are switched off.
    void ShowInputHint(const std::wstring& text);
    // Whether a board of the document shows the instrument.
    bool IsShownOnABoard(const std::wstring& code, const std::wstring& market) const;

    // Painting.
    void ShowSnapShot(std::shared_ptr<dataservice::QXSnapShot>& record);
    void ShowOrderBook(const dataservice::QXSnapShotData& data, int decimals);
    void ShowNewestData(const dataservice::QXSnapShotData& data, int decimals);
    void ShowPriceLines(const dataservice::QXSnapShotData& data, int decimals);
    void ShowPremium(const dataservice::QXSnapShot& record, int instrumentClass);
    void ShowStepTrade(std::shared_ptr<dataservice::QXStepTrade>& record);
    void ShowStepTradeQueue(std::shared_ptr<dataservice::QXStepTradeQueue>& record);
    void ShowOrderQueue(std::shared_ptr<dataservice::QXOrderQueue>& record);
    void ShowBuyQueue(const dataservice::OrderQueueEntry& entry, int decimals);
    void ShowSellQueue(const dataservice::OrderQueueEntry& entry, int decimals);
    void ShowQueue(const dataservice::OrderQueueEntry& entry, int decimals, Query& head, Query& cells,
                   const wchar_t* sideClass);
    void AppendStepTradeItem(const std::shared_ptr<dataservice::QXStepTrade>& record);
    bool IsOrderBookUnchanged(const dataservice::QXSnapShotData& data) const;
    // The filter threshold of the step-trade handlers; m_filterValue follows the check box.
    std::int64_t StepTradeThreshold();
    // Fills the price and volume cells of a trade row and their colours.
    void PaintTradeRow(Query& row, const dataservice::QXStepTradeData& trade, int decimals) const;
    void SetTradeRowHeights();
    static void PaintTrend(const Query& query, const wchar_t* word);

    Query Part(const wchar_t* selector) const { return GetShadowRoot().Find(selector); }
    Query Left(const wchar_t* selector) const { return Part(L".market-quotation-panel-content-left").Find(selector); }
    // Finds the parts of the left pane that every snapshot paints.
    void FindSnapshotView();

    // The parts of the left pane that a snapshot paints, found once: the pane keeps the elements the
    // template made, and searching the pane for each of them cost more than painting them.
    struct SnapshotView {
        Query time;
        Query avgSell;
        Query totalSell;
        Query avgBuy;
        Query totalBuy;
        Query sellRows;
        Query buyRows;
        Query newest;
        Query money;
        Query limits;
        Query range;
        Query openClose;
        Query premium;
    };
    SnapshotView m_snapshotView;

    std::string m_subscribedCode;
    std::string m_subscribedMarket;
    std::string m_displayCode;
    std::string m_displayMarket;
    std::wstring m_codeText;
    std::wstring m_marketText;
    std::wstring m_stockName;
    std::wstring m_remarks;
    std::wstring m_quoteSite;
    std::wstring m_positionText;
    bool m_tradePaneHidden = false;
    bool m_queuePaneHidden = true;
    bool m_authServerConnected = true;
    std::wstring m_isShowConverted;
    std::wstring m_queueDepthText;
    std::wstring m_largeOrderNumber;
    std::wstring m_bigBuyColor;
    std::wstring m_bigSellColor;
    std::int32_t m_refreshPeriodSH = 0;
    std::int32_t m_refreshPeriodSZ = 0;
    std::int32_t m_refreshPeriodStepTrade = 0;
    std::int32_t m_stepTradeCap = 0;
    std::int32_t m_filterThreshold = 0;
    std::wstring m_filterValue;

    double m_prevClose = 0;
    std::map<double, std::int32_t> m_bidLevels;
    std::map<double, std::int32_t> m_askLevels;
    std::vector<StepTradeItem> m_stepTradeItems;

    Query m_rowTemplate;
    Query m_positionOptions;
    Query m_positionButton;
    Query m_tradeButton;
    Query m_queueButton;
    Query m_bondsButton;
    Query m_helpButton;
    Query m_filterCheckbox;
    Query m_leftQueueHead;
    Query m_rightQueueHead;
    Query m_leftQueueCells;
    Query m_rightQueueCells;
    Query m_tradePane;
    Query m_filterInput;
    Query m_tradeList;
    Query m_contentPane;

    // The code-entry widget.
    Query m_codeInput;
    Query m_dropList;
    Query m_optionsList;
    Query m_codeItemTemplate;
    Query m_clearButtonTemplate;
    Query m_subscriptionRowTemplate;
    Query m_subscriptionList;
    std::wstring m_selectedCode;
    std::wstring m_selectedName;
    std::wstring m_selectedMarketText;
    std::wstring m_selectedRegistration;
    std::wstring m_keyword;
    // Set when the history list opened with entries or the user typed; Enter clears it.
    bool m_historyPending = false;
};

}  // namespace norvane::tessel::test
