/*
 * Turns data-service messages and mouse input into changes of one quotation board: its panes, its
 * focus mark, its filter and its live subscriptions. OnBroadcast and OnCall sort messages by uri,
 * while the click handlers change the same panes from the user's side. Both routes keep the pane
 * layout, the selected class of the pane button and the subscription in step. The WhetherSubscribe
 * methods read the hidden flags of the panes, so a handler must update its flag before calling
 * them. Boards learn of each other's focus through the focus-symbol attribute, which several
 * methods here look up across the whole document.
 */
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include "dataservice/service/DataService.h"
#include "platform/win32/Process.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/Popup.h"
#include "varselex/quoteboard/BoardText.h"
#include "varselex/quoteboard/InstrumentClassifier.h"
#include "varselex/quoteboard/SettingKeys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace norvane::tessel::test {

namespace keys = quoteboard;
using cssom::CssPropertyName;

namespace {

constexpr const wchar_t* kSelected = L"market-quotation-panel-opt-selected";
constexpr const wchar_t* kFilterOn = L"filter-checkbox-select";
constexpr const wchar_t* kFilterDisabled = L"market-quotation-panel-content-right-filter-checkbox-disable";
// A code point from the private use area, so what it looks like depends on the font of the
// checkbox.
constexpr const wchar_t* kCheckMark = L"\xE6A4";
// Starts with a slash because OnHelpBtnClick appends it straight to the working directory.
constexpr const char* kManual = "/岚川证券行情查看器使用手册.docx";

Variant LengthOf(const wchar_t* text)
{
    return Variant(cssom::Length(std::wstring(text)));
}

void Broadcast(const std::wstring& uri, const std::wstring& param)
{
    dataservice::GetDataService()->BroadcastMessage(uri, param);
}

// The text of "param-market" followed by the first six characters of "param-key".
std::wstring MarketAndCode(const Query& board)
{
    // With market "SH" and key "600000SH" this gives "SH600000"; a key shorter than six characters
    // is taken whole.
    return board.Attr(L"param-market") + boardtext::FirstSix(board.Attr(L"param-key"));
}

}  // namespace

void MarketQuotationBoardElement::OnBroadcast(const std::wstring& uri, const std::wstring& param)
{
    if (uri == keys::kSettingChange) {
        ClearQuote();
        ReadGeneralSetting();
        ApplyDisplaySetting();
    } else if (uri == keys::kClearQuote) {
        // Only a board subscribed to the named market is emptied. The parameter is wide and the
        // stored market narrow, hence the conversion before the comparison.
        if (param == boardtext::Widen(m_subscribedMarket)) {
            ClearQuote();
        }
    } else if (uri == keys::kAvgBidTableChange) {
        // The parameter is not used: the value comes from local storage, and any text other than
        // "true" or "false" leaves the attribute as it was.
        const std::wstring show = boardtext::Item(keys::kShowAvgBid);
        if (show == L"true" || show == L"false") {
            SetAttribute(L"param-avgbid", show);
        }
    }
}

// Runs the command that belongs to the uri. A uri that matches no branch changes nothing but is
// still answered.
void MarketQuotationBoardElement::OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply)
{
    if (uri == keys::kOrderListChange || uri == keys::kStepTradeChange) {
        // Both pane commands need the backend for their subscription, so without one the layout
        // stays unchanged too and no pane opens that could not be fed.
        if (const std::shared_ptr<dataservice::MarketBackend> backend = BOARD_MARKET_BACKEND()) {
            if (uri == keys::kOrderListChange) {
                OnOrderListCommand(*backend, param);
            } else {
                OnStepTradeCommand(*backend, param);
            }
        }
    } else if (uri == keys::kLoginStatusChange) {
        // Everything except "1" counts as connected, the empty text included.
        // InputWidgetChangeCode refuses new codes while this flag is false.
        m_authServerConnected = param != L"1";
        // Runs on connection and on loss alike, so that a reconnect starts from no subscription
        // instead of adding to the old ones.
        UnsubscribeCurrent();
        if (m_authServerConnected) {
            SubscribeDornQuatationAgain();
        }
    } else if (uri == keys::kSendClearBoard) {
        ClearQuote();
    } else if (uri == keys::kShowConverted) {
        OnShowConvertedCommand(param);
    } else if (uri == keys::kChangeStockName) {
        TESSEL_LOG(Info) << L"change-stock-name when trade date change: " << m_stockName << L", wstrParam: " << param;
        // The name is written again from the member; the parameter goes only to the log.
        Part(L".market-quotation-panel-content-left-top").Children().Eq(1).Text(m_stockName);
    }
    // The answer is an empty text whatever happened above, so the caller cannot tell from it
    // whether the command took effect.
    if (reply) {
        reply(std::wstring());
    }
}

// Shows or hides the order queue pane on command. Unlike OnQueueClick it leaves the board width,
// the input widths and the focus alone.
void MarketQuotationBoardElement::OnOrderListCommand(dataservice::MarketBackend& backend, const std::wstring& param)
{
    // Only the exact text "false" hides the pane; an empty parameter shows it.
    const bool show = param != L"false";
    if (show) {
        Part(L".market-quotation-panel-bottom").Show();
    } else {
        Part(L".market-quotation-panel-bottom").Hide();
    }
    // The content pane gives up 30% of its height to the queue pane. The rows take a larger share
    // of the smaller pane, 4.0% of it instead of 2.5%.
    SetListRowHeight(show ? L"4.0%" : L"2.5%");
    m_contentPane.Css(CssPropertyName::Height, LengthOf(show ? L"70%" : L"100%"));
    if (show) {
        m_queueButton.AddClass(kSelected);
    } else {
        m_queueButton.RemoveClass(kSelected);
    }
    m_queuePaneHidden = !show;
    // The wish is passed on directly, so the queue cells are not blanked here as
    // WhetherSubscribeOrderQueue does.
    SubscribeKind(backend, 5, show);
}

void MarketQuotationBoardElement::OnStepTradeCommand(dataservice::MarketBackend& backend, const std::wstring& param)
{
    // The same rule as for the order list: any text but "false" means show.
    const bool show = param != L"false";
    ShowTradePaneLayout(show, true, static_cast<int>(boardtext::FontScale()));
    SubscribeKind(backend, 4, show);
}

void MarketQuotationBoardElement::OnShowConvertedCommand(const std::wstring& param)
{
    // The line stays in the tree in both cases and is only shown or hidden.
    const Query line = Part(L".market-quotation-panel-content-left").Find(L"#positive-stock-premium-rate");
    if (param == L"true") {
        m_isShowConverted = L"true";
        Query(line).Show();
        const int instrumentClass = InstrumentClassifier::Classify(m_displayMarket, m_displayCode);
        // The label names the counterpart of the displayed instrument: convertible bond for
        // classes 5 and 6, underlying stock for the others.
        line.Children().Eq(0).Text(instrumentClass == 5 || instrumentClass == 6 ? L"转债" : L"正股");
    } else {
        Query(line).Hide();
        m_isShowConverted = L"false";
    }
}

void MarketQuotationBoardElement::OnPositionClick(const EventHandle& event)
{
    event->StopPropagation();
    const Offset button = Query(event->GetCurrentTarget()).Offset();
    // The list opens one pixel left of the button and 39 below its top: a button at (100, 50) puts
    // it at (99, 89).
    const Offset at{button.x - 1, button.y + 39};
    // A popup, as the board's and the head menu's other lists, so that a press elsewhere closes it.
    m_positionOptions.Offset(at).Show();
    ui::Popup(m_positionOptions).Build(GetDocument(), GetShadowRoot(), true).SetOffset(at).Open([](EventHandle) {});
}

void MarketQuotationBoardElement::OnPositionItemClick(const EventHandle& event)
{
    // Closing comes before the comparison below, so that picking the current item also closes the
    // list.
    ui::Popup(m_positionOptions).Close(false);
    const std::wstring text = Query(event->GetCurrentTarget()).Text();
    // Picking the current position again must not empty the quote or renew the subscriptions.
    if (text == m_positionText) {
        return;
    }
    ClearQuote();
    m_positionButton.Text(text);
    // Kept for the comparison with the next picked item.
    m_positionText = text;
    if (IsDornQuoteSite()) {
        // The old subscriptions are dropped before new ones are made; the quote was already
        // emptied above, so the change starts from a blank board.
        UnsubscribeCurrent();
        SubscribeDornQuatationAgain();
    }
}

// Makes this board the marked one among the children of the quotation list.
void MarketQuotationBoardElement::FocusThisBoard()
{
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        // Clearing must come first. In the reverse order a board that is a child of the list would
        // lose the mark it had just been given.
        Query(document, L".quotation-list").Children().Attr(L"focus-symbol", L"false");
    }
    SetAttribute(L"focus-symbol", L"true");
}

// Toggles the step trade pane and moves the focus to this board. The board is widened or narrowed
// only when the queue pane is hidden, since an open queue pane already holds it at the wide
// layout.
void MarketQuotationBoardElement::OnTradeClick(const EventHandle&)
{
    const std::int64_t s = boardtext::FontScale();
    SetInputWidths(static_cast<int>(s));
    FocusThisBoard();
    if (m_tradePaneHidden) {
        if (m_queuePaneHidden) {
            // With s = 15 the width is 15 * 32 = 480, passed on as "480.000000".
            SetBoardWidth(boardtext::FixedText(static_cast<double>(s * 32)), L"58%", false);
            Part(L".market-quotation-panel-content-left-head-button").Hide();
        }
        m_tradePane.Show();
        m_tradeButton.AddClass(kSelected);
        m_tradePaneHidden = false;
    } else {
        m_tradePane.Hide();
        m_tradeButton.RemoveClass(kSelected);
        m_tradePaneHidden = true;
        if (m_queuePaneHidden) {
            // Multiplying before the integer division keeps the precision: s = 15 gives 282, and s
            // = 14 gives 3948 / 15 = 263 with the fraction dropped. Dividing first would give 0
            // for every s from 1 to 14.
            SetBoardWidth(boardtext::FixedText(static_cast<double>(s * 282 / 15)), L"100%", false);
            Part(L".market-quotation-panel-content-left-head-button").Show();
        }
    }
    // Must follow the change of m_tradePaneHidden, which decides there between subscribing and
    // unsubscribing.
    WhetherSubscribeStepTrade();
}

// The counterpart of OnTradeClick for the order queue pane. This pane lies at the bottom, so
// besides the width it also changes the heights of the content and of the list rows.
void MarketQuotationBoardElement::OnQueueClick(const EventHandle&)
{
    const std::int64_t s = boardtext::FontScale();
    SetInputWidths(static_cast<int>(s));
    FocusThisBoard();
    if (m_queuePaneHidden) {
        // With the trade pane open the board is wide already, and the head button was hidden when
        // that pane opened.
        if (m_tradePaneHidden) {
            SetBoardWidth(boardtext::FixedText(static_cast<double>(s * 32)), L"58%", false);
            Part(L".market-quotation-panel-content-left-head-button").Hide();
        }
        SetListRowHeight(L"4.0%");
        SetContentHeight(L"64%");
        Part(L".market-quotation-panel-bottom").Show();
        m_contentPane.Css(CssPropertyName::Height, LengthOf(L"70%"));
        m_queueButton.AddClass(kSelected);
        m_queuePaneHidden = false;
    } else {
        Part(L".market-quotation-panel-bottom").Hide();
        m_contentPane.Css(CssPropertyName::Height, LengthOf(L"100%"));
        m_queueButton.RemoveClass(kSelected);
        m_queuePaneHidden = true;
        // The narrow width returns only when the other pane is closed as well.
        if (m_tradePaneHidden) {
            SetBoardWidth(boardtext::FixedText(static_cast<double>(s * 282 / 15)), L"100%", false);
            Part(L".market-quotation-panel-content-left-head-button").Show();
        }
        SetListRowHeight(L"2.5%");
        SetContentHeight(L"100%");
    }
    TrimStepTradeList();
    // Reads m_queuePaneHidden, so it has to come after both branches have set it.
    WhetherSubscribeOrderQueue();
}

void MarketQuotationBoardElement::OnBondsClick(const EventHandle&)
{
    FocusThisBoard();
    // The selected class doubles as the record that the related code was asked for, so further
    // clicks only move the focus until the class is removed.
    if (!m_bondsButton.HasClass(kSelected)) {
        m_bondsButton.AddClass(kSelected);
        GetRelatedCode(boardtext::FirstSix(GetAttribute(L"param-key")));
    }
}

void MarketQuotationBoardElement::OnHelpBtnClick(const EventHandle&)
{
    SetAttribute(L"focus-symbol", L"false");
    char folder[4096];
    // If the working directory cannot be read, or its path does not fit the buffer, the manual is
    // looked for relative to ".".
    const std::string path = std::string(getcwd(folder, sizeof(folder)) != nullptr ? folder : ".") + kManual;
    struct stat found {};
    // The path is tested first, so a missing manual ends in a trace line rather than in a failed
    // attempt to open it.
    if (stat(path.c_str(), &found) == 0) {
        win32::ShellExecuteOpen(path);
    } else {
        TESSEL_LOG(Trace) << L"《岚川证券行情查看器使用手册》文件不存在！";
    }
}

// Sends one focus message for each board that carries the mark, in the order the document query
// returns them; with no marked board nothing is sent.
void MarketQuotationBoardElement::AnnounceFocusedBoards(const EventHandle&)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    const Query boards(document, L"market-quotation-board");
    for (int index = 0; index < boards.GetLength(); ++index) {
        const Query board = boards.Eq(index);
        if (board.Attr(L"focus-symbol") == L"true") {
            Broadcast(keys::kSendSetFocus, MarketAndCode(board));
        }
    }
}

void MarketQuotationBoardElement::OnContentMouseDown(const EventHandle&)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    // The same form as MarketAndCode builds, but for this board's own attributes.
    const std::wstring own = GetAttribute(L"param-market") + boardtext::FirstSix(GetAttribute(L"param-key"));
    const Query boards(document, L"market-quotation-board");
    for (int index = 0; index < boards.GetLength(); ++index) {
        // Eight characters are a two-character market and a six-character code, so a board without
        // a complete code announces nothing. The message names this board, although the mark may
        // be on another one.
        if (boards.Eq(index).Attr(L"focus-symbol") == L"true" && own.size() == 8) {
            Broadcast(keys::kSendSetFocus, own);
        }
    }
}

void MarketQuotationBoardElement::OnFilterCheckboxClick(const EventHandle& event)
{
    // A threshold of 0 means there is nothing to filter by. OnFilterInputChange shows this state
    // with the disabled class.
    if (m_filterThreshold == 0) {
        return;
    }
    Query box(event->GetCurrentTarget());
    if (box.HasClass(kFilterOn)) {
        box.Text(L"").RemoveClass(kFilterOn);
    } else {
        box.Text(kCheckMark).AddClass(kFilterOn);
        // The value is taken over when the box is ticked, not while the user is still choosing in
        // the input.
        m_filterValue = m_filterInput.Data(L"value").ToString();
        // Rows collected without the filter must not stay among filtered ones. The list and
        // m_stepTradeItems are emptied together so that they keep describing the same trades.
        m_tradeList.Empty();
        m_stepTradeItems.clear();
    }
    if (box.ClosestEx(L".main-frame").Find(L".quick-macro").Attr(L"show") == L"true") {
        Broadcast(keys::kFocusIn, std::wstring());
    }
}

// Takes a new threshold from the drop-down input. A changed value unticks the filter, so the user
// has to confirm the new threshold by ticking again.
void MarketQuotationBoardElement::OnFilterInputChange(const EventHandle& event)
{
    event->StopPropagation();
    const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
    // Other event types, and custom events with another uri, are left alone.
    if (custom == nullptr || custom->GetUri() != L"/drop-down-input/value-change") {
        return;
    }
    std::map<std::wstring, std::wstring> members;
    if (!ParseFlatJson(custom->GetParam(), members)) {
        return;
    }
    // Leading digits as a whole number, 0 when there are none, limited to the 32-bit range.
    const std::wstring& text = members[L"value"];
    // "500abc" gives 500, while "abc", "-5" and a missing member give 0 because no leading digit
    // is found. An overlong number ends at 2147483647.
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9') {
        ++digits;
    }
    const std::int32_t value = boardtext::ParseDecimal(text.substr(0, digits)).value_or(0);
    // Compares with the former threshold, so it must run before the assignment below.
    if (m_filterCheckbox.HasClass(kFilterOn) && value != m_filterThreshold) {
        m_filterCheckbox.Text(L"").RemoveClass(kFilterOn);
    }
    m_filterThreshold = value;
    if (value != 0) {
        m_filterCheckbox.RemoveClass(kFilterDisabled);
    } else if (!m_filterCheckbox.HasClass(kFilterDisabled)) {
        m_filterCheckbox.AddClass(kFilterDisabled);
    }
    // The box can be ticked here only if the value did not change; the list then starts afresh
    // under the same threshold.
    if (m_filterCheckbox.HasClass(kFilterOn)) {
        m_tradeList.Empty();
        m_stepTradeItems.clear();
    }
}

// Announces the code and marks its board, scrolling the list until that board is in view.
void MarketQuotationBoardElement::FocusBoard(const std::wstring& market, const std::wstring& code)
{
    Broadcast(keys::kSendSetFocus, market + code);
    MarkFocusedBoards(market, code, [](Query& list, Query& board, int) {
        const int x = static_cast<int>(board.Offset().x);
        const int w = static_cast<int>(board.ContentWidth());
        const int l = static_cast<int>(list.ScrollLeft());
        const int m = static_cast<int>(list.ScrollLeftMax());
        // Scrolled to 100 with the board at x 300 and a maximum of 1000, the target is 400, which
        // puts the board at the left. Scrolled to 900, the sum 1200 is out of reach; a list 1200
        // wide and a board 480 wide then give 900 - 1200 + 300 + 480 = 480, which lines up the
        // right edges.
        list.ScrollLeft(static_cast<float>(l + x <= m ? l + x : l - static_cast<int>(list.ContentWidth()) + x + w));
    });
}

// Sets the mark on boards that show the code in the market and clears it on the others. The
// callback runs for each match with its index among the boards; without a match all marks are
// cleared and nothing scrolls.
void MarketQuotationBoardElement::MarkFocusedBoards(const std::wstring& market, const std::wstring& code,
                                                    const std::function<void(Query& list, Query& board, int index)>& scroll)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    Query list(document, L".quotation-list");
    const Query boards(document, L"market-quotation-board");
    for (int index = 0; index < boards.GetLength(); ++index) {
        Query board = boards.Eq(index);
        // The key is cut to six characters before the comparison, so the code must be passed
        // without its market.
        if (boardtext::FirstSix(board.Attr(L"param-key")) != code || board.Attr(L"param-market") != market) {
            board.Attr(L"focus-symbol", L"false");
            continue;
        }
        board.Attr(L"focus-symbol", L"true");
        scroll(list, board, index);
    }
}

// Reads the members of a JSON object as texts. The result is false only when a member is an array
// or object; a text whose root is no object gives true and an empty map.
bool MarketQuotationBoardElement::ParseFlatJson(const std::wstring& text, std::map<std::wstring, std::wstring>& members)
{
    members.clear();
    const std::shared_ptr<Json> root = Json::Parse(text);
    if (!root->IsObject(L"")) {
        return true;
    }
    for (const std::wstring& key : root->GetKeys()) {
        std::wstring pointer = L"/";
        for (const wchar_t character : key) {
            // JSON Pointer escapes: the key "a/b" becomes "/a~1b". Going character by character
            // keeps the tilde of an inserted escape from being escaped again.
            pointer += character == L'~' ? L"~0" : character == L'/' ? L"~1" : std::wstring(1, character);
        }
        if (root->IsArray(pointer) || root->IsObject(pointer)) {
            // Members read before the nested one stay in the map, so a caller must not use it
            // after false.
            return false;
        }
        members[key] = root->GetString(pointer, std::wstring());
    }
    return true;
}

}  // namespace norvane::tessel::test
