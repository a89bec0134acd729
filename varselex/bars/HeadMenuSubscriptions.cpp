/*
 * Turns a chosen code into a request for a quote board and keeps the list of subscribed codes.
 * SubscribeCode decides between the code alone and the pair of stock and bond, ApplyLimit handles
 * a full set of boards, and RequestCodeChange adds the row and key and sends the event.
 * OnBroadcast works the other way, changing rows, keys and focus after what the page reports.
 * Boards and rows are looked up in the document at each use, while subscribedKeys_ is kept beside
 * them. Keys are code then market ("123456SH"); broadcasts put the market first ("SH123456").
 */
#include "varselex/bars/HeadMenu.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/bonds/BondInformation.h"

#include <algorithm>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kNoBackend = L"ptrDornMarketbackEnd is empty!";
constexpr const wchar_t* kRowSelectClass = L"quick-macro-frame-content-subscrible-history-item-select";
constexpr const wchar_t* kBoardTag = L"market-quotation-board";
constexpr int kMaxBoards = 6;
// A broadcast's market and code.
constexpr std::size_t kPlaceLength = 8;

std::wstring LocalItem(const wchar_t* key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

// A setting that counts as "0" when empty.
bool IsZero(const wchar_t* key)
{
    const std::wstring value = LocalItem(key);
    return value.empty() || value == L"0";
}

std::wstring Cell(const Query& row, int index)
{
    return row.Children().Eq(index).Text();
}

// The board's param-key begins with the six-character code. A shorter or empty attribute gives
// what there is, which then matches no full code.
std::wstring BoardCode(const Query& board)
{
    return board.Attr(L"param-key").substr(0, 6);
}

}  // namespace

std::wstring GetRelationCode(const std::wstring& code)
{
    return BondInformation::GetInstance()->GetRelatedCode(code);
}

std::wstring HeadMenu::GetCodeKind(const std::wstring& code)
{
    const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << kNoBackend;
        return std::wstring();
    }
    const std::vector<dataservice::CodeTableItem> found =
        backend->SearchCodeTable(Utility::ConvertString(code), 1, std::string(), dataservice::MarketBackend::kOneFrame);
    // An entry whose code is empty counts as not found, like a missing one.
    if (found.size() != 1 || found.front().code[0] == '\0') {
        return std::wstring();
    }
    const std::string_view prefix = std::string_view(found.front().code).substr(0, 2);
    // A code starting with "113" has the prefix "11" and is a bond; one starting with "600" falls
    // through to stock.
    return prefix == "11" || prefix == "12" || prefix == "13" ? L"bond" : L"stock";
}

void HeadMenu::SubscribeCode(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                             bool registration)
{
    const std::wstring r = registration ? L"true" : L"false";
    // The boards are counted once, before any request, and the choices below rest on this number.
    const int boards = Boards().GetLength();
    const std::wstring kind = GetCodeKind(code);
    if (!authServerConnected_) {
        Hint(L"鉴权服务器已断开，订阅无效。");
        return;
    }
    const std::wstring relation = GetRelationCode(code);
    // Just the exact text "false" switches the linked mode off; an empty setting leaves it on. A
    // full set of boards also goes this way, since ApplyLimit holds the rules for it.
    if (LocalItem(L"RelationConvertibleBondsAndPositiveShares") == L"false" || relation.empty() || boards >= kMaxBoards) {
        ApplyLimit(code, name, market, r, boards);
        return;
    }
    // With five boards open there is room for one more, so the chosen code goes alone. With four,
    // the pair brings the count to six.
    if (boards == kMaxBoards - 1) {
        RequestCodeChange(code, name, market, r, std::wstring());
        return;
    }
    // Both stay empty when the kind is unknown. First is then empty and differs from the code, so
    // LookUp gives an entry without a name, the chosen code becomes the second entry, and it is
    // still requested.
    std::wstring stock;
    std::wstring bond;
    if (kind == L"stock") {
        stock = code;
        bond = relation.substr(0, 6);
    } else if (kind == L"bond") {
        stock = relation.substr(0, 6);
        bond = code;
    }
    // Example: a bond is chosen and the setting is "0" or empty. The stock comes first and is
    // looked up in the chosen code's market, and the bond follows with the data already at hand.
    const bool stockFirst = IsZero(L"Show_Stock_Bond_Num");
    const std::wstring& first = stockFirst ? stock : bond;
    const std::wstring& second = stockFirst ? bond : stock;
    const Entry chosen{code, name, market, r};
    const Entry firstEntry = first == code ? chosen : LookUp(first, market);
    const Entry secondEntry = first == code ? LookUp(second, market) : chosen;
    for (const Entry& entry : {firstEntry, secondEntry}) {
        // An empty name is how LookUp reports that it found nothing, so that half of the pair is
        // left out.
        if (!entry.name.empty()) {
            RequestCodeChange(entry.code, entry.name, entry.market, entry.registration, std::wstring());
        }
    }
}

// At six boards the setting chooses. Empty or "0" refuses the new code, focusing it if it is
// listed already and showing the hint either way; another value asks for the focused board's code
// to be replaced.
void HeadMenu::ApplyLimit(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                          const std::wstring& registration, int boards)
{
    if (boards < kMaxBoards) {
        RequestCodeChange(code, name, market, registration, std::wstring());
    } else if (IsZero(L"DisplaySet_SubscribleLimit")) {
        if (IsSubscribed(code + market)) {
            FocusBoard(market, code);
        }
        Hint(L"当前已达到最大订阅数!");
    } else {
        RequestCodeChange(code, name, market, registration, L"change-code-type");
    }
}

// Every failure (no backend, an empty code, anything but one match) returns the entry with an
// empty name, the sign its caller tests.
HeadMenu::Entry HeadMenu::LookUp(const std::wstring& code, const std::wstring& market)
{
    Entry entry{code, std::wstring(), std::wstring(), L"false"};
    const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << kNoBackend;
        return entry;
    }
    if (code.empty()) {
        return entry;
    }
    const std::vector<dataservice::CodeTableItem> found =
        backend->SearchCodeTable(Utility::ConvertString(code), 1, Utility::ConvertString(market),
                                 dataservice::MarketBackend::kOneFrame);
    if (found.size() == 1) {
        entry.name = Utility::ConvertStringWidthEncoding(std::string(found.front().name), L"GBK");
        entry.market = Utility::ConvertString(std::string(found.front().market));
        entry.registration = found.front().isReg ? L"true" : L"false";
    }
    return entry;
}

std::wstring HeadMenu::RequestCodeChange(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                         const std::wstring& registration, const std::wstring& source)
{
    // Callers may pass the market as its Chinese sign or as "SZ" or "SH". Rows, keys and the
    // request use the letter form, so that later comparisons match.
    const std::wstring marketKey = market == L"深" ? L"SZ" : market == L"沪" ? L"SH" : market;
    if (code.empty()) {
        return std::wstring();
    }
    // True when the related code is found in the table under the same market. Without a backend it
    // stays false and the request still goes on.
    bool converted = false;
    if (const std::wstring relation = GetRelationCode(code); !relation.empty()) {
        if (const std::shared_ptr<dataservice::MarketBackend> backend =
                dataservice::GetDataService()->GetMarketBackend(L"backend.market.dorn", std::wstring())) {
            converted = !backend->SearchCodeTable(Utility::ConvertString(relation), 1, Utility::ConvertString(marketKey),
                                                  dataservice::MarketBackend::kOneFrame)
                             .empty();
        } else {
            TESSEL_LOG(Error) << kNoBackend;
        }
    }
    const std::shared_ptr<Json> json = Json::Create();
    json->SetObject(L"");
    json->Set(L"/code", code);
    json->Set(L"/name", name);
    json->Set(L"/market", marketKey);
    json->Set(L"/registration", registration);
    json->Set(L"/isclearboard", std::wstring(L"true"));
    json->Set(L"/search-btn", std::wstring(source == L"change-code-type" ? L"change-btn" : L"head-serach-btn"));
    json->Set(L"/is-show-converted", std::wstring(converted ? L"true" : L"false"));

    // A board that already shows the code ends the call here, before a second row or key is added
    // and before the event is sent.
    const Query boards = Boards();
    for (int n = 0; n < boards.GetLength(); ++n) {
        const Query board = boards.Eq(n);
        if (BoardCode(board) == code && board.Attr(L"param-market") == market) {
            FocusBoard(marketKey, code);
            Hint(L"当前订阅" + marketKey + code + L"已存在，请勿重复订阅！");
            return std::wstring();
        }
    }
    // With six boards open no row is added: the request then replaces a board's code, and the list
    // is left to the broadcasts.
    if (boards.GetLength() < kMaxBoards) {
        Query row = MakeListRow(marketKey, code);
        ListRows().RemoveClass(kRowSelectClass);
        row.AddClass(kRowSelectClass);
        subscriptionList_.Append(row);
        subscribedKeys_.push_back(code + marketKey);
    }
    // RestoreSubscriptions uses this source to rebuild rows and keys without asking the page for
    // boards.
    if (source != L"no-emit-sub-signal") {
        SendEvent(L"/quick-macro/code-change", json->Stringify(false), true);
    }
    return std::wstring();
}

void HeadMenu::FocusBoard(const std::wstring& market, const std::wstring& code)
{
    SelectListRow(market, code);
    FocusBoards(market, code);
}

// The highlight is cleared first, so a code that is not in the list leaves no row highlighted.
void HeadMenu::SelectListRow(const std::wstring& market, const std::wstring& code)
{
    Query rows = ListRows();
    rows.RemoveClass(kRowSelectClass);
    for (int n = 0; n < rows.GetLength(); ++n) {
        Query row = rows.Eq(n);
        if (Cell(row, 1) == code && Cell(row, 0) == market) {
            row.AddClass(kRowSelectClass);
        }
    }
}

// Writes the focus mark on every board, so the others lose it in the same pass that sets the
// match. Without a match no board keeps the focus and nothing scrolls.
void HeadMenu::FocusBoards(const std::wstring& market, const std::wstring& code)
{
    const Query boards = Boards();
    for (int n = 0; n < boards.GetLength(); ++n) {
        Query board = boards.Eq(n);
        if (BoardCode(board) != code || board.Attr(L"param-market") != market) {
            board.Attr(L"focus-symbol", L"false");
            continue;
        }
        board.Attr(L"focus-symbol", L"true");
        Query list(GetDocument(), L".quotation-list");
        const int x = static_cast<int>(board.Offset().x);
        const int width = static_cast<int>(board.ContentWidth());
        const int left = static_cast<int>(list.ScrollLeft());
        const int max = static_cast<int>(list.ScrollLeftMax());
        // The current scroll plus the board's x is its place in the list. Scrolled to 300 with x
        // 500, the target is 800, used if the maximum allows it. If the maximum is 700, a board
        // 400 wide in a list 1000 wide gives 300 + 500 + 400 - 1000 = 200, which puts the board's
        // right edge at the list's.
        if (left + x <= max) {
            list.ScrollLeft(static_cast<float>(left + x));
        } else {
            list.ScrollLeft(static_cast<float>(left + x + width - static_cast<int>(list.ContentWidth())));
        }
    }
}

// The clicked row is highlighted directly, so FocusBoards is enough and the search for the row in
// SelectListRow is not needed. A click on the highlighted row changes nothing.
void HeadMenu::OnListRowClick(const EventHandle& event)
{
    Query row(event->GetCurrentTarget());
    if (row.HasClass(kRowSelectClass)) {
        return;
    }
    ListRows().RemoveClass(kRowSelectClass);
    row.AddClass(kRowSelectClass);
    FocusBoards(Cell(row, 0), Cell(row, 1));
}

void HeadMenu::ShowSnapshotGearTitle()
{
    GetShadowRoot().Find(L".title-input-text").Text(IsZero(L"DisplaySnapshotGear") ? L"千档" : L"十档");
}

// Splits the saved list at commas: "SH123456,SZ654321" gives market "SH" with code "123456", then
// "SZ" with "654321". Empty pieces and a trailing comma are harmless. Each restored row gets its
// market and code but no name.
void HeadMenu::RestoreSubscriptions()
{
    const std::wstring saved = LocalItem(L"SUBSCRIBE_QUOTE_LIST");
    TESSEL_LOG(Trace) << L"自动订阅行情数据:" << saved;
    std::size_t start = 0;
    while (start < saved.size()) {
        std::size_t end = saved.find(L',', start);
        if (end == std::wstring::npos) {
            end = saved.size();
        }
        const std::wstring piece = saved.substr(start, end - start);
        start = end + 1;
        // substr(2, 6) throws on a piece shorter than two characters. A piece of exactly two gives
        // an empty code, which RequestCodeChange ignores.
        if (piece.size() < 2) {
            continue;
        }
        RequestCodeChange(piece.substr(2, 6), std::wstring(), piece.substr(0, 2), std::wstring(), L"no-emit-sub-signal");
        searchInput_.Val(std::wstring());
    }
}

void HeadMenu::OnBroadcast(const std::wstring& uri, const std::wstring& parameter)
{
    if (parameter.empty()) {
        return;
    }
    if (uri == L"/subscribe-type-checkbox-thousand/change") {
        GetShadowRoot().Find(L".title-input-text").Text(parameter == L"true" ? L"千档" : L"十档");
        return;
    }
    if (uri == L"/bottom-menu/login-status-change") {
        // SubscribeCode reads this flag and refuses new codes while it is false; "1" clears it and
        // any other non-empty value sets it again.
        authServerConnected_ = parameter != L"1";
        return;
    }
    // The branches that read a code need two characters of market and six of code. Checking the
    // length first keeps the substr calls within the text.
    const bool placed = parameter.size() >= kPlaceLength;
    const std::wstring market = parameter.substr(0, 2);
    const std::wstring code = placed ? parameter.substr(2, 6) : std::wstring();
    if (uri == L"/send-delete-stock-code" && placed) {
        const Query rows = ListRows();
        for (int n = 0; n < rows.GetLength(); ++n) {
            Query row = rows.Eq(n);
            if (Cell(row, 1) == code && Cell(row, 0) == market) {
                // The row and its key go together; a key left behind would make IsSubscribed
                // report a code that is no longer listed.
                row.Detach();
                EraseKey(code + market);
            }
        }
    } else if (uri == L"/board-change-stock-code" && placed) {
        ListRows().RemoveClass(kRowSelectClass);
        if (IsSubscribed(code + market)) {
            return;
        }
        Query row = MakeListRow(market, code);
        // In this broadcast the name follows the code directly, with no flag character between
        // them as in the two forms below.
        row.Children().Eq(2).Text(parameter.substr(kPlaceLength));
        subscriptionList_.Append(row.AddClass(kRowSelectClass));
        Boards().Attr(L"focus-symbol", L"false");
    } else if (uri == L"/send-set-focus" && placed) {
        SelectListRow(market, code);
    } else if (uri == L"/add-my-subscrible-item" && parameter.size() > kPlaceLength) {
        const Query boards = Boards();
        // Stops before the last board, so that one keeps its focus mark while the others lose
        // theirs.
        for (int n = 0; n + 1 < boards.GetLength(); ++n) {
            boards.Eq(n).Attr(L"focus-symbol", L"false");
        }
        // A key already held ends the branch before a second row, history entry or key is added;
        // the focus marks have been changed by then.
        if (IsSubscribed(code + market)) {
            return;
        }
        // Position 8 is the registration flag and the name starts at 9: "SH1234561Name" gives
        // "123456" in "SH", registered, called "Name". With nothing after the flag the name is
        // empty.
        const std::wstring name = parameter.substr(kPlaceLength + 1);
        Query row = MakeListRow(market, code);
        row.Children().Eq(2).Text(name);
        ListRows().RemoveClass(kRowSelectClass);
        subscriptionList_.Append(row.AddClass(kRowSelectClass));
        if (const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock()) {
            backend->AddSearchHistory(code, name, market, parameter[kPlaceLength] == L'1', false);
        } else {
            TESSEL_LOG(Error) << kNoBackend;
        }
        subscribedKeys_.push_back(code + market);
    } else if (uri == L"/send-change-stock-code") {
        // The parameter is the old place, a bar, then the new code's data:
        // "SH123456|SZ6543210Name" has its bar at 8. The part before it must hold a market and
        // code, and the part after it those plus the flag, or the broadcast is ignored.
        const std::size_t bar = parameter.rfind(L'|');
        if (bar == std::wstring::npos || bar < kPlaceLength || parameter.size() - bar - 1 <= kPlaceLength) {
            return;
        }
        const std::wstring oldMarket = parameter.substr(0, 2);
        const std::wstring oldCode = parameter.substr(2, 6);
        const std::wstring changed = parameter.substr(bar + 1);
        const std::wstring newMarket = changed.substr(0, 2);
        const std::wstring newCode = changed.substr(2, 6);
        // The history entry is made before the check for a listed code, so a change to a code
        // already in the list is recorded as well.
        if (const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock()) {
            backend->AddSearchHistory(newCode, changed.substr(kPlaceLength + 1), newMarket,
                                      changed[kPlaceLength] == L'1', false);
        } else {
            TESSEL_LOG(Error) << kNoBackend;
        }
        if (IsSubscribed(newCode + newMarket)) {
            return;
        }
        Query rows = ListRows();
        rows.RemoveClass(kRowSelectClass);
        for (int n = 0; n < rows.GetLength(); ++n) {
            Query row = rows.Eq(n);
            if (Cell(row, 1) == oldCode && Cell(row, 0) == oldMarket) {
                // The row is rewritten in place, so it keeps its position in the list.
                row.Children().Eq(0).Text(newMarket);
                row.Children().Eq(1).Text(newCode);
                EraseKey(oldCode + oldMarket);
                row.AddClass(kRowSelectClass);
            }
        }
    }
}

// Without a document the result is an empty Query of length 0, so callers see no boards and need
// no check of their own.
Query HeadMenu::Boards() const
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    return document ? Query(document, kBoardTag) : Query();
}

Query HeadMenu::ListRows() const
{
    return GetShadowRoot().Find(L".top-right-list-row");
}

// Fills the market and code cells, which the broadcast handlers compare to find a row. The name
// cell is left to the caller, and the row is not in the list until the caller appends it.
Query HeadMenu::MakeListRow(const std::wstring& market, const std::wstring& code) const
{
    Query row = rowTemplate_.Clone(true, true, true);
    row.Show();
    row.Children().Eq(0).Text(market);
    row.Children().Eq(1).Text(code);
    return row;
}

bool HeadMenu::IsSubscribed(const std::wstring& key) const
{
    return std::find(subscribedKeys_.begin(), subscribedKeys_.end(), key) != subscribedKeys_.end();
}

// Removes the first matching key; a key that is not held is ignored.
void HeadMenu::EraseKey(const std::wstring& key)
{
    if (const auto found = std::find(subscribedKeys_.begin(), subscribedKeys_.end(), key); found != subscribedKeys_.end()) {
        subscribedKeys_.erase(found);
    }
}

void HeadMenu::Hint(const std::wstring& text)
{
    // Tips are on unless the setting is exactly "false", so an empty setting shows them.
    if (LocalItem(L"DisplaySet_Is_Show_Tips") != L"false") {
        RealTimeHint::Show(GetDocument(), L"提示：", text, 4);
    }
}

}  // namespace norvane::tessel::test
