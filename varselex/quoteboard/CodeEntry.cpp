/*
 * Runs the code entry of a board: typing or clicking fills a drop-down list from the code table or
 * the search history, and a choice is sent out as a code change event.
 * InputWidgetShowFuzzySearchResult rebuilds the list each time, and the row handlers and arrow
 * keys move a highlight through it. SelectRow copies a row into the m_selected members, from which
 * InputWidgetEnter later builds the change. The choices made by Enter, double click and row keys
 * end in InputWidgetChangeCode, which refuses duplicates. InputWidgetInitTemplate must run first,
 * because it finds and detaches the templates the rows are cloned from.
 */
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "tesselcore/ui/Popup.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/quoteboard/BoardText.h"
#include "varselex/quoteboard/SettingKeys.h"
#include "varselex/shell/TimestampLog.h"

#include <algorithm>
#include <cstddef>
#include <optional>

// The market backend of the data service for the code entry; a missing one is logged at error level.
#define INPUT_MARKET_BACKEND() FetchInputBackend(__PRETTY_FUNCTION__, __LINE__)

namespace norvane::tessel::test {

namespace keys = quoteboard;

namespace {

constexpr const wchar_t* kRowClass = L"quick-macro-dropdown-multiple-options-account-item";
constexpr const wchar_t* kHighlight = L"quick-macro-search-frame-content-history-item-select";
constexpr const wchar_t* kSubscriptionSelected = L"quick-macro-frame-content-subscrible-history-item-select";
constexpr const wchar_t* kCodeCell = L".quick-macro-frame-content-history-security-code";
constexpr const wchar_t* kNameCell = L".quick-macro-frame-content-history-security-name";
constexpr const wchar_t* kMarketCell = L".quick-macro-frame-content-history-security-market";
constexpr const wchar_t* kRegistrationCell = L".isreg";
constexpr const wchar_t* kNoResult = L"暂无搜索结果";
constexpr const wchar_t* kCodeChange = L"/quick-macro/code-change";
// The list height is set as the number of rows times this value, so it has to agree with the
// height the style gives a row.
constexpr float kRowHeight = 26;

// An event that is no keyboard event gives an empty text, which matches none of the codes compared
// here.
std::wstring KeyCode(const ObjectLocalPtr<dom::Event>& event)
{
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    return key != nullptr ? key->GetCode() : std::wstring();
}

// Everything except "SZ" is shown as Shanghai.
std::wstring MarketTextOf(const std::string& market)
{
    return market == "SZ" ? L"深" : L"沪";
}

// The way back from the displayed text. An empty or unknown text becomes "SH", so it cannot serve
// to check whether a market was chosen.
std::wstring MarketOfText(const std::wstring& marketText)
{
    return marketText == L"深" ? L"SZ" : L"SH";
}

std::wstring NameOf(const dataservice::CodeTableItem& item)
{
    // The code table holds names in GBK, while the code and market are converted without naming an
    // encoding.
    return Utility::ConvertStringWidthEncoding(std::string(item.name), L"GBK");
}

// Rows of the history list: "ShowHistory_Subscribe_Num" 0 gives 5, 1 gives 10, 2 gives 20, any other
// number itself; a text that is no decimal integer, or a number below 0, gives the default of 5.
std::size_t HistoryRowLimit()
{
    // An unset item is read as "0" and so leads to five rows.
    const std::wstring item = boardtext::ItemOr(L"ShowHistory_Subscribe_Num", L"0");
    const std::optional<std::int32_t> index = boardtext::ParseDecimal(item);
    if (!index || *index < 0 || *index == 0) {
        return 5;
    }
    if (*index == 1) {
        return 10;
    }
    if (*index == 2) {
        return 20;
    }
    return static_cast<std::size_t>(*index);
}

}  // namespace

std::shared_ptr<dataservice::MarketBackend> MarketQuotationBoardElement::FetchInputBackend(const char* prettyFunction, int line)
{
    std::shared_ptr<dataservice::MarketBackend> backend =
        dataservice::GetDataService()->GetMarketBackend(keys::kMarketBackend, L"");
    if (backend == nullptr) {
        LogRecord(Logger::Severity::Error, std::wstring()).Prefix(prettyFunction, line) << L"ptrDornMarketbackEnd is empty!";
    }
    return backend;
}

// Takes the list, its row and its button out of the template and binds the handlers. The dropdown
// stays outside the tree until it is shown, which lets other methods test its parent to see
// whether it is open.
void MarketQuotationBoardElement::InputWidgetInitTemplate()
{
    m_codeInput = Part(L".quick-macro-content-center-input1");
    m_dropList = Part(L".quick-macro-dropdown");
    // The inner parts are found while they are still in place; after the detaching below they
    // could no longer be found from the list.
    m_optionsList = m_dropList.Find(L".code-options");
    m_codeItemTemplate = m_optionsList.Find(L".code-item").Eq(0);
    m_clearButtonTemplate = m_dropList.Find(L".clear-button").Eq(0);
    m_subscriptionRowTemplate = Part(L".top-right-list-row").Eq(0);
    m_subscriptionList = Part(L".top-right-list");
    m_dropList.Detach();
    m_codeItemTemplate.Detach();
    m_clearButtonTemplate.Detach();
    m_subscriptionRowTemplate.Detach();

    // Handlers go on the templates before any row is cloned. The code that makes the rows binds
    // nothing itself, so rows depend on what they take over from here.
    m_subscriptionRowTemplate.Click([this](EventHandle event) { InputWidgetSubscriptionRowClick(event); });
    m_codeInput.MouseDown([this](EventHandle) { InputWidgetMouseDown(); });
    m_codeInput.Input([this](EventHandle) { InputWidgetInput(); });
    Part(L".clear-button").Click([this](EventHandle) { InputWidgetClearStoredHistory(); });
    m_codeInput.KeyDown([this](EventHandle event) { InputWidgetEnter(event); });
    m_codeItemTemplate.Click([this](EventHandle event) { InputWidgetItemClick(event); });
    m_codeItemTemplate.DblClick([this](EventHandle) { InputWidgetItemDblClick(); });
    m_codeItemTemplate.KeyDown([this](EventHandle) { InputWidgetItemKeyDown(); });
    m_clearButtonTemplate.Click([this](EventHandle) { InputWidgetClearHistory(); });
    // The second key handler of the input: this one moves the highlight with the arrow keys, the
    // one above acts on Enter.
    m_codeInput.KeyDown([this](EventHandle event) { InputWidgetKeyDown(event); }, false, GetUuid());
    m_codeInput.DblClick([this](EventHandle) { m_codeInput.Select(); });
}

Query MarketQuotationBoardElement::AppendSubscriptionRow(const std::wstring& market, const std::wstring& code)
{
    Query row = m_subscriptionRowTemplate.Clone(true, true, true);
    row.Append(Query(L"<div></div><div></div>"));
    // Market first, code second: InputWidgetSubscriptionRowClick reads the two texts by these
    // positions.
    Query(row.Children().Eq(0)).Text(market);
    Query(row.Children().Eq(1)).Text(code);
    m_subscriptionList.Append(row);
    return row;
}

// Queried afresh on each call, since the rows are replaced with every search.
Query MarketQuotationBoardElement::CodeRows() const
{
    return m_optionsList.Children(L"." + std::wstring(kRowClass));
}

// Empty when no row is highlighted; callers test for that before moving on from it.
Query MarketQuotationBoardElement::HighlightedRow() const
{
    return CodeRows().Filter(L"." + std::wstring(kHighlight)).Eq(0);
}

// Taking the class from all rows first keeps at most one highlighted when a single row is passed.
void MarketQuotationBoardElement::Highlight(const Query& row)
{
    CodeRows().RemoveClass(kHighlight);
    Query(row).AddClass(kHighlight);
}

// Copies the row's texts as displayed, so the market is held as 深 or 沪 and the registration as
// "true" or "false". The placeholder row has no name, which is how InputWidgetEnter recognises
// that nothing usable was selected.
void MarketQuotationBoardElement::SelectRow(const Query& row)
{
    m_selectedCode = row.Find(kCodeCell).Text();
    m_selectedName = row.Find(kNameCell).Text();
    m_selectedMarketText = row.Find(kMarketCell).Text();
    m_selectedRegistration = row.Find(kRegistrationCell).Text();
}

void MarketQuotationBoardElement::AppendCodeRow(const std::wstring& code, const std::wstring& name,
                                                const std::wstring& marketText, const std::wstring& registration)
{
    Query row = m_codeItemTemplate.Clone(true, true, true);
    row.Find(kCodeCell).Text(code);
    row.Find(kNameCell).Text(name);
    row.Find(kMarketCell).Text(marketText);
    // Hidden, but kept in the row: the handlers read the flag back from this cell.
    row.Find(kRegistrationCell).Text(registration).Hide();
    m_optionsList.Append(row);
}

// May be called whether or not the list is open. The popup is closed only while the list has a
// parent, and detaching it afterwards makes the parent test report it as closed.
void MarketQuotationBoardElement::CloseDropList()
{
    if (m_dropList.Parent()) {
        ui::Popup(m_dropList).Close(true);
    }
    m_dropList.Detach();
}

void MarketQuotationBoardElement::ShowInputHint(const std::wstring& text)
{
    // Hints are on unless the item is exactly "false", so an unset item shows them.
    if (boardtext::Item(keys::kShowTips) != L"false") {
        RealTimeHint::Show(GetDocument(), L"提示：", text, 4);
    }
}

// Needs both the code and the market to match, because the same digits can exist in two markets.
// Without a document the answer is false.
bool MarketQuotationBoardElement::IsShownOnABoard(const std::wstring& code, const std::wstring& market) const
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return false;
    }
    const Query boards(document, L"market-quotation-board");
    for (int index = 0; index < boards.GetLength(); ++index) {
        const Query board = boards.Eq(index);
        if (boardtext::FirstSix(board.Attr(L"param-key")) == code && board.Attr(L"param-market") == market) {
            return true;
        }
    }
    return false;
}

// Rebuilds the drop-down list for the current input: an empty input lists the history, any other
// text searches the code table. Where it returns early the list stays closed, since it was closed
// at the start.
void MarketQuotationBoardElement::InputWidgetShowFuzzySearchResult(bool historyRowsSuppressed)
{
    m_optionsList.Empty();
    m_dropList.Empty();
    CloseDropList();
    m_keyword = m_codeInput.Val();
    const std::size_t limit = HistoryRowLimit();

    bool rows = false;
    if (m_keyword.empty()) {
        const std::shared_ptr<dataservice::MarketBackend> backend = SharedMarketBackend();
        if (backend == nullptr) {
            TESSEL_LOG(Error) << L"ptrDornMarketbackEnd is empty!";
            return;
        }
        const std::vector<dataservice::CodeTableItem> history = backend->GetSearchHistory();
        if (history.empty() || boardtext::Item(L"DisplaySet_History_Subscrible_Records") == L"0") {
            // No history, or a history switched off by the setting, opens no list at all.
            return;
        }
        if (!historyRowsSuppressed) {
            std::size_t shown = 0;
            // The newest entry is at the back, so walking backwards puts it on top;
            // InputWidgetEnter relies on the same order.
            for (auto entry = history.rbegin(); entry != history.rend() && shown < limit; ++entry, ++shown) {
                AppendCodeRow(Utility::ConvertString(std::string(entry->code)), NameOf(*entry),
                              MarketTextOf(entry->market), entry->isReg ? L"true" : L"false");
            }
        }
        // Eight entries with a limit of 5 give 5 * 26 = 130. The height follows the history, not
        // the rows added, so it is the same when the rows are suppressed.
        m_optionsList.Height(static_cast<float>(std::min(history.size(), limit)) * kRowHeight);
        m_dropList.Append(m_optionsList);
        m_dropList.Append(m_clearButtonTemplate.Clone(true, true, true));
        rows = true;
    } else {
        const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
        if (backend == nullptr) {
            return;
        }
        const std::vector<dataservice::CodeTableItem> results =
            backend->SearchCodeTable(Utility::ConvertString(m_keyword), 10, "", dataservice::MarketBackend::kOneFrame);
        if (results.empty()) {
            // A placeholder row tells the user that nothing was found. The flag for highlighting
            // stays false, so the row is not offered as a choice, and InputWidgetOnCodeTableLoaded
            // looks for its text.
            AppendCodeRow(kNoResult, L"", L"", L"");
            m_optionsList.Height(kRowHeight);
        } else {
            for (const dataservice::CodeTableItem& result : results) {
                AppendCodeRow(Utility::ConvertString(std::string(result.code)), NameOf(result), MarketTextOf(result.market),
                              result.isReg ? L"true" : L"false");
            }
            m_optionsList.Height(static_cast<float>(results.size()) * kRowHeight);
            rows = true;
        }
        m_dropList.Append(m_optionsList);
    }

    tessel::Offset at = m_codeInput.Offset();
    // An input at (200, 40) puts the list at (201, 67), just below it.
    at.x += 1;
    at.y += 27;
    m_dropList.Offset(at);
    ui::Popup(m_dropList).Build(GetDocument(), GetShadowRoot(), true).SetOffset(at).Open([](EventHandle) {});
    if (rows) {
        // Highlighting waits until the list is open and leaves out the placeholder row.
        // InputWidgetInput then selects this first row.
        Highlight(CodeRows().Eq(0));
    }
}

// Registers for connection events under the board's uuid, so that a search made before the code
// table was loaded can be repeated.
void MarketQuotationBoardElement::InputWidgetListenForCodeTable()
{
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    using Context = WindowThreadContext<MarketQuotationBoardElement>;
    backend->SetConnectEventHandler(
        GetUuid(), Context::Wrap<void(std::shared_ptr<dataservice::ConnectResponseInfo>&)>(
                       this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& event) { InputWidgetOnCodeTableLoaded(event); }));
}

void MarketQuotationBoardElement::InputWidgetOnCodeTableLoaded(const std::shared_ptr<dataservice::ConnectResponseInfo>& event)
{
    // Repeats the search only when the load has ended, the list is open, the input has text and
    // the first row is the placeholder. A list with real results is left alone, so the user's
    // highlight does not jump.
    if (event == nullptr || !dataservice::MarketBackend::EndsCodeTableLoad(*event) || !m_dropList.Parent() ||
        m_codeInput.Val().empty() || CodeRows().Eq(0).Find(kCodeCell).Text() != kNoResult) {
        return;
    }
    InputWidgetInput();
}

// Starts a new entry: the input is emptied, which makes the search below list the history.
void MarketQuotationBoardElement::InputWidgetMouseDown()
{
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    if (!backend->GetSearchHistory().empty()) {
        // Lets Enter on an empty input take the newest history entry.
        m_historyPending = true;
    }
    m_codeInput.Val(L"");
    InputWidgetShowFuzzySearchResult(false);
    if (!HighlightedRow()) {
        Highlight(CodeRows().Eq(0));
    }
}

// Searches for the typed text and selects the highlighted first row, so that Enter can follow at
// once without an arrow key.
void MarketQuotationBoardElement::InputWidgetInput()
{
    m_historyPending = true;
    InputWidgetShowFuzzySearchResult(false);
    SelectRow(HighlightedRow());
}

void MarketQuotationBoardElement::InputWidgetKeyDown(const EventHandle& event)
{
    event->StopPropagation();
    const std::wstring code = KeyCode(event);
    // 38 is the up arrow and 40 the down arrow; the codes arrive as text.
    if (code == L"38") {
        InputWidgetSelectPrevious();
    } else if (code == L"40") {
        InputWidgetSelectNext();
    }
}

void MarketQuotationBoardElement::InputWidgetSelectPrevious()
{
    const Query current = HighlightedRow();
    if (!current) {
        // Without a highlight the first press only marks the first row and leaves the input and
        // the selection as they are.
        Highlight(CodeRows().Eq(0));
        return;
    }
    const Query prev = current.Prev(L"." + std::wstring(kRowClass));
    if (prev) {
        Highlight(prev);
        const float y = prev.Position().y - 1;
        // Scrolls only when the row begins above the visible part; a row already in view does not
        // move the list.
        if (m_optionsList.ScrollTop() > y) {
            m_optionsList.ScrollTop(y);
        }
        m_codeInput.Val(prev.Find(kCodeCell).Text());
    }
    SelectRow(prev);
}

void MarketQuotationBoardElement::InputWidgetSelectNext()
{
    Query current = HighlightedRow();
    // Differs from the upward step: the first row is highlighted and the move goes on from it in
    // the same press, so the second row ends up marked.
    if (!current) {
        current = CodeRows().Eq(0);
        Highlight(current);
    }
    const Query next = current.Next(L"." + std::wstring(kRowClass));
    if (next) {
        Highlight(next);
        // A row at y 156 with height 26 has its bottom at 181. In an unscrolled list 130 high this
        // exceeds the view, and the list scrolls to 181 - 130 = 51, just enough to show the row.
        const float bottom = next.Height() + next.Position().y - 1;
        const float height = m_optionsList.ContentHeight();
        if (bottom - m_optionsList.ScrollTop() > height) {
            m_optionsList.ScrollTop(bottom - height);
        }
        m_codeInput.Val(next.Find(kCodeCell).Text());
    }
    SelectRow(next);
}

// A single click only chooses: the code goes into the input and the row into the m_selected
// members. The focus returns to the input so that Enter can confirm.
void MarketQuotationBoardElement::InputWidgetItemClick(const EventHandle& event)
{
    const Query row = Query(event->GetCurrentTarget()).Closest(L"." + std::wstring(kRowClass));
    Highlight(row);
    SelectRow(row);
    m_codeInput.Val(m_selectedCode);
    m_codeInput.Focus();
}

// Confirms the highlighted row without Enter. It reads the row itself and does not use the
// m_selected members.
void MarketQuotationBoardElement::InputWidgetItemDblClick()
{
    const Query row = HighlightedRow();
    const std::wstring code = row.Find(kCodeCell).Text();
    const std::wstring name = row.Find(kNameCell).Text();
    // The row holds the displayed market, while the change needs "SZ" or "SH".
    const std::wstring market = MarketOfText(row.Find(kMarketCell).Text());
    const bool registration = row.Find(kRegistrationCell).Text() == L"true";
    CloseDropList();
    m_codeInput.Val(L"");
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    // At most one hit is asked for, so the size tells whether the code table knows the code. A
    // text such as the placeholder's leads to no change.
    if (backend->SearchCodeTable(Utility::ConvertString(code), 1, "", dataservice::MarketBackend::kOneFrame).size() == 1) {
        InputWidgetChangeCode(code, name, market, registration ? L"true" : L"false");
    }
}

// Takes over the highlighted row when a key is pressed on it, provided some board carries the
// focus mark.
void MarketQuotationBoardElement::InputWidgetItemKeyDown()
{
    const Query row = HighlightedRow();
    const std::wstring code = row.Find(kCodeCell).Text();
    const std::wstring name = row.Find(kNameCell).Text();
    const std::wstring market = MarketOfText(row.Find(kMarketCell).Text());
    bool target = false;
    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        const Query boards(document, L"market-quotation-board");
        for (int index = 0; index < boards.GetLength(); ++index) {
            target = target || boards.Eq(index).Attr(L"focus-symbol") == L"true";
        }
    }
    // The list closes even when there is no marked board to receive the code.
    CloseDropList();
    if (!target) {
        return;
    }
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    const std::vector<dataservice::CodeTableItem> found =
        backend->SearchCodeTable(Utility::ConvertString(code), 1, "", dataservice::MarketBackend::kOneFrame);
    if (found.size() == 1) {
        // The registration flag comes from the table hit here, not from the hidden cell of the
        // row.
        InputWidgetChangeCode(code, name, market, found.front().isReg ? L"true" : L"false");
    }
}

void MarketQuotationBoardElement::InputWidgetEnter(const EventHandle& event)
{
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    // The handler sees each key press in the input; anything but Enter (13) leaves the list and
    // the text unchanged.
    if (backend == nullptr || KeyCode(event) != L"13") {
        return;
    }
    CloseDropList();
    const std::wstring value = m_codeInput.Val();
    // An empty input counts only after a mouse press or typing has set the flag. This stops
    // repeated Enter presses from taking the newest history entry again and again.
    if (!m_historyPending && value.empty()) {
        return;
    }
    m_historyPending = false;
    m_codeInput.Val(L"");

    if (value.empty()) {
        const std::vector<dataservice::CodeTableItem> history = backend->GetSearchHistory();
        if (!history.empty()) {
            // Empty input with a pending history means the last searched code; its market is
            // already in the form the change needs, so no conversion from the displayed text takes
            // place.
            const dataservice::CodeTableItem& newest = history.back();
            InputWidgetChangeCode(Utility::ConvertString(std::string(newest.code)), NameOf(newest),
                                  Utility::ConvertString(std::string(newest.market)), newest.isReg ? L"true" : L"false");
            m_codeInput.Val(L"");
            m_historyPending = false;
        }
        return;
    }
    // All four texts must be present. Typed text without a matching row fails here and is written
    // to the log instead of being sent.
    if (m_selectedCode.empty() || m_selectedName.empty() || m_selectedMarketText.empty() || m_selectedRegistration.empty()) {
        TimestampLog::Instance().WriteLine("选择订阅的证券代码信息不完整" + Utility::ConvertString(value));
        return;
    }
    const std::wstring market = MarketOfText(m_selectedMarketText);
    const bool registration = m_selectedRegistration == L"true";
    // A code that is already on a board is brought into view instead of being subscribed a second
    // time.
    if (IsShownOnABoard(m_selectedCode, market)) {
        FocusBoard(market, m_selectedCode);
        ShowInputHint(L"当前订阅" + market + m_selectedCode + L"已存在，请勿重复订阅！");
        m_codeInput.Val(L"");
        return;
    }
    InputWidgetChangeCode(m_selectedCode, m_selectedName, market, registration ? L"true" : L"false");
    // With the code and market cleared, another Enter cannot send this selection again; it fails
    // the completeness test until a new row is selected.
    m_selectedCode.clear();
    m_selectedMarketText.clear();
    m_codeInput.Val(L"");
    m_historyPending = false;
}

// The common end of all entry routes: checks the request, then empties the quote and sends the
// change as a JSON event. Each refusal returns before the quote is touched, so the board keeps its
// data.
void MarketQuotationBoardElement::InputWidgetChangeCode(const std::wstring& code, const std::wstring& name,
                                                        const std::wstring& market, const std::wstring& registration)
{
    if (code.empty()) {
        return;
    }
    // OnCall keeps this flag up to date with the login status. Without the server the user gets a
    // hint and nothing is sent.
    if (!m_authServerConnected) {
        ShowInputHint(L"鉴权服务器已断开，订阅无效。");
        return;
    }
    const std::shared_ptr<Json> change = Json::Create();
    change->Set(L"/code", code);
    change->Set(L"/name", name);
    change->Set(L"/search-btn", L"head-change-btn");
    change->Set(L"/market", market);
    change->Set(L"/registration", registration);
    change->Set(L"/isclearboard", L"true");
    m_codeInput.Val(L"");

    if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
        const Query boards(document, L"market-quotation-board");
        for (int index = 0; index < boards.GetLength(); ++index) {
            const Query board = boards.Eq(index);
            // Checked here as well, because the double click, row key and history routes come
            // without the test that InputWidgetEnter makes.
            if (boardtext::FirstSix(board.Attr(L"param-key")) == code && board.Attr(L"param-market") == market) {
                FocusBoard(market, code);
                ShowInputHint(L"当前订阅" + market + code + L"已存在，请勿重复订阅！");
                return;
            }
            // The related code is looked up only for boards with this attribute. If there is none,
            // the message goes out without the member "/is-show-converted".
            if (board.Attr(L"is-focus") != L"true") {
                continue;
            }
            const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
            if (backend == nullptr) {
                return;
            }
            // True when the code table lists the related code in the same market, which decides
            // whether the line for the counterpart can be shown.
            const bool converted =
                !backend->SearchCodeTable(Utility::ConvertString(GetRelatedCode(code)), 1, Utility::ConvertString(market),
                                         dataservice::MarketBackend::kOneFrame).empty();
            change->Set(L"/is-show-converted", converted ? L"true" : L"false");
        }
    }
    // Comes after the last possible return, just before the event that announces the new code.
    ClearQuote();
    SendEvent(kCodeChange, change->Stringify(false), true);
}

void MarketQuotationBoardElement::InputWidgetClearHistory()
{
    const std::shared_ptr<dataservice::MarketBackend> backend = INPUT_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    backend->AddSearchHistory(L"", L"", L"", false, true);
    // True keeps the entries out of the rebuilt list whatever the backend returns; the list is
    // then closed, so the user sees no leftover rows.
    InputWidgetShowFuzzySearchResult(true);
    CloseDropList();
}

void MarketQuotationBoardElement::InputWidgetClearStoredHistory()
{
    Part(L"..account-options").Empty();
    dataservice::GetDataService()->SetLocalStorageItem(L"QuickMacroSearchHistory", L"");
}

// Selects a row of the subscription list and moves the focus mark to the board with its market and
// code.
void MarketQuotationBoardElement::InputWidgetSubscriptionRowClick(const EventHandle& event)
{
    Query row = Query(event->GetCurrentTarget());
    // A row that is already selected is ignored, so a repeated click does not scroll the board
    // list again.
    if (row.HasClass(kSubscriptionSelected)) {
        return;
    }
    // The class is taken from all rows before one receives it, which keeps the selection single.
    Part(L".top-right-list-row").RemoveClass(kSubscriptionSelected);
    row.AddClass(kSubscriptionSelected);
    const std::wstring market = row.Children().Eq(0).Text();
    const std::wstring code = row.Children().Eq(1).Text();
    MarkFocusedBoards(market, code, [](Query& list, Query&, int index) {
        // Boards from the fifth on scroll the list to 1200 and the first two scroll it to the
        // start. Indexes 2 and 3 leave the scroll position as it is.
        if (index >= 4) {
            list.ScrollLeft(1200);
        } else if (index <= 1) {
            list.ScrollLeft(0);
        }
    });
}

}  // namespace norvane::tessel::test
