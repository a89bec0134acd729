/*
 * Runs the boards of the main form's quotation list: adding, closing, focusing, re-targeting and
 * scrolling them. A board's state lives in attributes on its element, so handlers look the boards
 * up afresh. User clicks and custom events lead here; changes to a board's stock or to the set of
 * boards are saved with SaveBoards and broadcast through the data service. Scrolling and the
 * filling of a new board are posted as later steps.
 */
#include "varselex/shell/MainFormScript.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/ui/MessageBox.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/shell/MainFormSupport.h"

namespace norvane::tessel::test {

using namespace mainform;

namespace {

constexpr int kMaxBoards = 6;
// How far a notch of the wheel scrolls the list.
constexpr float kWheelNotch = 420;
// Compared letter for letter with the /search-btn value of a code change, so the spelling must
// stay equal to the sender's.
constexpr const wchar_t* kHeadSearch = L"head-serach-btn";

void Broadcast(const std::wstring& uri, const std::wstring& message)
{
    dataservice::GetDataService()->BroadcastMessage(uri, message);
}

// Only the exact text "true" gives 1; an empty or missing value gives 0.
std::wstring Flag(const std::wstring& registration)
{
    return registration == L"true" ? L"1" : L"0";
}

// Keeps the index attribute equal to the position: when board 1 of 0, 1, 2 is closed, the old 2
// becomes 1.
void Renumber(const Query& boards)
{
    for (int index = 0; index < boards.GetLength(); ++index) {
        boards.Eq(index).Attr(L"index", std::to_wstring(index));
    }
}

// Calls every board in turn: Query::Call reaches only the first.
void CallEveryBoard(const Query& boards, const std::wstring& uri, const std::wstring& param)
{
    for (int index = 0; index < boards.GetLength(); ++index) {
        boards.Eq(index).Call(uri, param);
    }
}

}  // namespace

// Two handlers listen for custom events on the same frame; each checks the uri and ignores what
// belongs to the other.
void MainFormScript::BindBoardEvents()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    Query(document).KeyUp([this](EventHandle event) { OnWindowsKeyUp(event); });
    Query(document, L".main-content").Click([this](EventHandle event) { OnBoardFocusClick(event); });
    Query(document, L".main-frame").Custom([this](EventHandle event) { OnCustomEvent(event); });
    Query(document).Click([this](EventHandle event) { OnBoardCloseClick(event); });
    Query(document, L".main-frame").Custom([this](EventHandle event) { OnLastPrice(event); });
}

void MainFormScript::OnWindowsKeyUp(const EventHandle& event)
{
    // Stops every key-up that arrives here, also those without the Windows key.
    event->StopPropagation();
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    if (key == nullptr || !key->GetMetaKey()) {
        return;
    }
    // Codes are decimal virtual keys, as ForwardKey writes them: 37 is the left arrow, 39 the
    // right.
    if (key->GetCode() == L"37") {
        SendHost(L"press-win-left-key");
    } else if (key->GetCode() == L"39") {
        SendHost(L"press-win-right-key");
    }
}

void MainFormScript::OnBoardFocusClick(const EventHandle& event)
{
    const Query target(event->GetTarget());
    // A click on a close mark belongs to OnBoardCloseClick; here it must neither move the focus
    // nor broadcast focus-in.
    if (target.HasClass(L"close") || target.HasClass(L"market-quotation-board-add")) {
        return;
    }
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    // The board's own parts lie in its closed content.
    Query board = target.ClosestEx(kBoardClass);
    if (board) {
        const std::wstring focus = board.Attr(L"focus-symbol");
        if (focus == L"false" || focus.empty()) {
            // Clearing all boards before marking one keeps at most one focused. The add button
            // shows as selected just while no board is, so it gives up its class here.
            Boards(document).Attr(L"focus-symbol", L"false");
            board.Attr(L"focus-symbol", L"true");
            m_addBoardButton.RemoveClass(kAddSelected);
        }
    } else if (!target.ClosestEx(L".market-quotation-board-add")) {
        Boards(document).Attr(L"focus-symbol", L"false");
        m_addBoardButton.AddClass(kAddSelected);
    }
    // Sent while the quick macro shows, even when the clicked board already had the focus.
    if (m_quickMacro.Attr(L"show") == L"true") {
        Broadcast(L"/market-quota-board/focus-in", std::wstring());
    }
}

void MainFormScript::OnBoardCloseClick(const EventHandle& event)
{
    const Query target(event->GetTarget());
    if (!target.HasClass(L"close")) {
        return;
    }
    Query board = target.ClosestEx(kBoardClass);
    // Width and stock are read before Detach, while the board still has its place in the layout.
    const float width = board.Width();
    const std::wstring place = board.Attr(L"param-market") + board.Attr(L"param-key");
    board.Detach();
    // Looked up after Detach, so the numbering, the focus reset and the save cover the remaining
    // boards only. No board has the focus afterwards, whichever one was closed.
    Query boards = Boards(GetDocument());
    boards.Attr(L"focus-symbol", L"false");
    m_addBoardButton.AddClass(kAddSelected);
    Renumber(boards);
    AdjustScroll(false, width);
    SaveBoards();
    // A board that was never given a stock has both attributes empty, and there is nothing to
    // announce.
    if (!place.empty()) {
        Broadcast(L"/send-delete-stock-code", place);
    }
}

// Dispatches on the uri; one that matches no branch is ignored.
void MainFormScript::OnCustomEvent(const EventHandle& event)
{
    const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
    if (custom == nullptr) {
        return;
    }
    const std::wstring uri = custom->GetUri();
    const std::wstring param = custom->GetParam();
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (uri == L"/quick-macro/code-change") {
        const std::shared_ptr<Json> change = Json::Parse(param);
        // A missing member reads as "", which the flags treat as not "true".
        const auto member = [&change](const wchar_t* key) { return change->GetString(key, std::wstring()); };
        QuickMacroChangeCode(member(L"/code"), member(L"/name"), member(L"/market"), member(L"/search-btn"),
                             member(L"/registration"), member(L"/is-show-converted"), member(L"/isclearboard"));
    } else if (uri == L"/subscribe-type-checkbox-order-list/change" || uri == L"/subscribe-type-checkbox-step-trade/change") {
        CallEveryBoard(Boards(document), uri, param);
    } else if (uri == L"/bottom-menu/login-status-change") {
        Broadcast(uri, param);
        CallEveryBoard(Boards(document), uri, param);
    } else if (uri == L"/bottom-menu/route-table-change" && m_serverSettingDialog) {
        m_serverSettingDialog.Show();
        ui::MessageBox(m_serverSettingDialog).Build(document, Query(document, L"body")).SetSize(660, 385).SetModal(true).Open();
    }
}

void MainFormScript::OnLastPrice(const EventHandle& event)
{
    const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
    if (custom == nullptr || custom->GetUri() != L"/main-form/last-price") {
        return;
    }
    const std::shared_ptr<Json> message = Json::Parse(custom->GetParam());
    const std::wstring price = message->GetString(L"/last-price", std::wstring());
    const std::wstring code = message->GetString(L"/code", std::wstring());
    // An incomplete message leaves the prices already shown untouched.
    if (price.empty() || code.empty()) {
        return;
    }
    const Query boards = Boards(GetDocument());
    for (int index = 0; index < boards.GetLength(); ++index) {
        Query board = boards.Eq(index);
        // Both sides go through FirstSix because param-key carries the market after the code. The
        // loop does not stop at a match, so two boards with the same stock both get the price.
        if (FirstSix(board.Attr(L"param-key")) == FirstSix(code)) {
            board.Attr(L"last-price", price);
        }
    }
}

// A change from the head search adds a board; one from elsewhere gives an existing board the new
// stock.
void MainFormScript::QuickMacroChangeCode(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                          const std::wstring& searchButton, const std::wstring& registration,
                                          const std::wstring& isShowConverted, const std::wstring& isClearBoard)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    const int count = Boards(document).GetLength();
    std::shared_ptr<dataservice::MarketBackend> backend = MAIN_FORM_MARKET_BACKEND();
    if (backend == nullptr) {
        return;
    }
    // Recorded before the limit is tested, so a stock refused for lack of room still enters the
    // search history.
    backend->AddSearchHistory(code, name, market, registration == L"true", false);
    if (searchButton == kHeadSearch) {
        // With five boards a sixth is added; with six the request ends here, with a hint when
        // hints are on.
        if (count >= kMaxBoards) {
            if (HintsShown()) {
                RealTimeHint::Show(document, L"提示：", L"当前已达到最大订阅数!", 4);
            }
            return;
        }
        backend = MAIN_FORM_MARKET_BACKEND();
        if (backend == nullptr) {
            return;
        }
        Query(document, kAddFrame).Before(m_boardTemplate.Clone(true, true, true));
        const Query boards = Boards(document);
        Renumber(boards);
        // The clone goes in just before the add frame and so comes last: after three boards there
        // are four, and last is 3.
        const int last = boards.GetLength() - 1;
        // The step copies its texts, since the references may be gone when it runs, and finds the
        // board again by position.
        Post(
            [this, last, code, name, market, registration, isShowConverted, isClearBoard] {
                Query board = Boards(GetDocument()).Eq(last);
                // The key is the code followed by the market: 123456 and SH give 123456SH.
                board.Attr(L"focus-symbol", L"true")
                    .Attr(L"param-name", name)
                    .Attr(L"param-market", market)
                    .Attr(L"param-key", code + market)
                    .Attr(L"param-remarks", registration);
                board.Call(L"/is-show-converted", isShowConverted);
                board.Call(L"/send-clear-board", isClearBoard);
                // Saved inside the step, because only now does the board carry its stock.
                SaveBoards();
            },
            false);
        // The parts follow each other without a separator: SH, 123456 and a registration of "true"
        // give SH1234561, then the name.
        Broadcast(L"/add-my-subscrible-item", market + code + Flag(registration) + name);
        AdjustScroll(true, 0);
        return;
    }
    const Query boards = Boards(document);
    for (int index = 0; index < boards.GetLength(); ++index) {
        Query board = boards.Eq(index);
        if (board.Attr(L"is-focus") != L"true") {
            continue;
        }
        // Must be read before the attributes change, or the broadcast would name the new stock as
        // the old one.
        const std::wstring oldKey = board.Attr(L"param-market") + FirstSix(board.Attr(L"param-key"));
        board.Attr(L"param-name", name)
            .Attr(L"param-market", market)
            .Attr(L"param-key", code + market)
            .Attr(L"param-remarks", registration);
        board.Call(L"/send-clear-board", isClearBoard);
        board.Call(L"/is-show-converted", isShowConverted);
        SaveBoards();
        // The bar parts the old stock from the new one, whose parts stand in the same order as for
        // an added board. The return ends the search at the first match; without a match nothing
        // is saved or sent.
        Broadcast(L"/send-change-stock-code", oldKey + L"|" + market + code + Flag(registration) + name);
        return;
    }
}

void MainFormScript::AdjustScroll(bool adding, float removedWidth)
{
    if (adding) {
        // After the frame that lays the new board out, when the list's width counts every board added
        // meanwhile, a stock's and its bond's alike: the last one shows whole at the list's right end.
        Post(
            [this] {
                Query list(GetDocument(), L".quotation-list");
                list.ScrollLeft(list.ScrollLeftMax());
            },
            false);
        return;
    }
    // Moves the list back by the closed board's width: from 900 with a board of 300 to 600. The
    // position is read now and applied in the posted step.
    const float target = Query(GetDocument(), L".quotation-list").ScrollLeft() - removedWidth;
    Post([this, target] { Query(GetDocument(), L".quotation-list").ScrollLeft(target); }, false);
}

void MainFormScript::OnListWheel(const EventHandle& event)
{
    const auto* wheel = dynamic_cast<const dom::WheelEvent*>(event.Get());
    if (wheel == nullptr) {
        return;
    }
    const float left = Query(GetDocument(), L".quotation-list").ScrollLeft();
    // The vertical wheel moves the list sideways by a fixed step, however large the delta: from
    // 1000, both -50 and -150 lead to 580, and 50 leads to 1420.
    const float target = wheel->GetDeltaY() < 0 ? left - kWheelNotch : left + kWheelNotch;
    Post([this, target] { Query(GetDocument(), L".quotation-list").ScrollLeft(target); }, false);
}

}  // namespace norvane::tessel::test
