/*
 * Turns login and market backend events into changes on the page. A remote-login message opens a
 * modal dialog, a level switch can show a hint and ask the quote boards to clear, and a trade-date
 * change reloads the bond list and then refreshes the boards' names and bond relations. When that
 * list comes back empty, a retry object is kept until its callback runs, and the callback repeats
 * the loading and the refresh. The backend handlers are wrapped in WindowThreadContext, so the
 * event methods touch the page and the members without locks.
 */
#include "varselex/shell/MainFormScript.h"

#include "dataservice/service/DataService.h"
#include "dataservice/service/LoginBackend.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondListRetry.h"
#include "varselex/bonds/BondTable.h"
#include "varselex/shell/MainFormSupport.h"

#include <vector>

namespace norvane::tessel::test {

using namespace mainform;

namespace {

constexpr int kRemoteLogin = 19;
constexpr int kLevelOne = 101;
constexpr int kLevelTwo = 102;
constexpr int kTradeDateChange = 200;

}  // namespace

// InitTemplate calls this last, because a login message may open m_remoteLoginDialog, which must
// be cached by then.
void MainFormScript::RegisterBackendHandlers()
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    if (const std::shared_ptr<dataservice::LoginBackend> login = service->GetLoginBackend(kLoginBackendId, std::wstring())) {
        login->SetLoginMsgEventHandler(
            GetUuid(), WindowThreadContext<MainFormScript>::Wrap<void(int, std::string)>(
                           this, [this](int status, std::string message) { OnLoginMessage(status, message); }));
    } else {
        TESSEL_LOG(Error) << L"ptrDornLoginBackEnd is empty!";
    }
    if (const std::shared_ptr<dataservice::MarketBackend> market = MAIN_FORM_MARKET_BACKEND()) {
        market->SetConnectEventHandler(
            GetUuid(), WindowThreadContext<MainFormScript>::Wrap<void(std::shared_ptr<dataservice::ConnectResponseInfo>&)>(
                           this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& info) { OnConnectEvent(info); }));
    }
}

// Fills in the text and the confirm button on the cached original. OpenRemoteLoginDialog clones
// that original, so this must run after InitTemplate has found the dialog. The account name is
// read once, here.
void MainFormScript::PrepareRemoteLoginDialog()
{
    Query dialog = m_remoteLoginDialog.Find(L".setting-confirm-dialog");
    dialog.Width(460);
    dialog.Find(L".setting-confirm-dialog-hint")
        .Text(L"账号 " + dataservice::GetDataService()->GetSessionStorageItem(L"login-account") +
              L" 发生异地登录，本机切换为Level-1行情展示。");
    dialog.Find(L".setting-confirm-dialog-confirm-button").Click([this](EventHandle) {
        // The attribute is the open flag that OpenRemoteLoginDialog tests; left at "true" it would
        // block the next dialog.
        m_remoteLoginDialog.Attr(L"show", L"false");
        m_remoteLoginBox.Close();
    });
}

void MainFormScript::OnLoginMessage(int status, const std::string&)
{
    if (status != kRemoteLogin) {
        return;
    }
    TESSEL_LOG(Info) << L"Open RemoteLogin Tips!!";
    if (const std::shared_ptr<dataservice::MarketBackend> market = MAIN_FORM_MARKET_BACKEND()) {
        market->NotifyRemoteLogin();
    }
    OpenRemoteLoginDialog();
}

void MainFormScript::OpenRemoteLoginDialog()
{
    // The flag lives on the cached original, not on the copy in the box, so a second message
    // during an open dialog ends here without a second box.
    if (m_remoteLoginDialog.Attr(L"show") == L"true") {
        return;
    }
    m_remoteLoginDialog.Attr(L"show", L"true");
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    Query copy = m_remoteLoginDialog.Clone(true, true, true);
    m_remoteLoginBox.Attach(copy);
    m_remoteLoginBox.Build(document, Query(document, L"body")).SetSize(460, 142).SetModal(true).Open();
}

void MainFormScript::OnConnectEvent(const std::shared_ptr<dataservice::ConnectResponseInfo>& info)
{
    if (info == nullptr) {
        return;
    }
    // The market-data client's own codes (a site lost or back) change nothing on the page; the log
    // keeps them beside the program's other lines.
    if (info->market == 0 && info->status != kLevelOne && info->status != kLevelTwo && info->status != kTradeDateChange) {
        TESSEL_LOG(Info) << Utility::ConvertString(info->MessageText())
                         << L"(nError = " << info->status << L")";
        return;
    }
    // Level and date codes sent for market 0 pass the check above but end here: status 101 with
    // market 0 shows no hint.
    if (info->market != 1 && info->market != 2) {
        return;
    }
    if (info->status == kLevelOne || info->status == kLevelTwo) {
        const std::wstring message = Utility::ConvertString(info->MessageText());
        TESSEL_LOG(Info) << message;
        if (!HintsShown()) {
            return;
        }
        RealTimeHint::Show(GetDocument(), L"重要提示：", message, 1);
        dataservice::GetDataService()->BroadcastMessage(L"/quotation-board/clear-quote", info->market == 1 ? L"SH" : L"SZ");
    } else if (info->status == kTradeDateChange) {
        OnTradeDateChange();
    }
}

void MainFormScript::OnTradeDateChange()
{
    // Cleared before the download, so that the emptiness test below reports on the new list and
    // not on rows loaded earlier.
    BondTable::Clear();
    BondTable::Download();
    if (!BondTable::Empty()) {
        m_bondListRetry.reset();
        BondInformation::GetInstance()->GetBondsInfo();
        const std::shared_ptr<dataservice::MarketBackend> market = MAIN_FORM_MARKET_BACKEND();
        if (market == nullptr) {
            return;
        }
        market->GetBondsInfo();
    } else {
        TESSEL_LOG(Error) << L"债券基本信息BondsInfo获取失败！";
        WatchForBondList();
    }
    // Runs after success and failure alike. The broadcast goes out when the walk reached the end
    // of the boards, which is also the case with no boards at all.
    if (RelateBoardsToBonds()) {
        dataservice::GetDataService()->BroadcastMessage(L"/BottomMenu/trade-date-change", L"true");
    }
}

void MainFormScript::WatchForBondList()
{
    // At most one watch exists: a call while one is running, or with a list already present,
    // changes nothing.
    if (!BondTable::Empty() || m_bondListRetry != nullptr) {
        return;
    }
    m_bondListRetry = std::make_unique<BondListRetry>(
        WindowThreadContext<MainFormScript>::Wrap<void()>(this, [this] { OnBondListArrived(); }));
}

// The list replaces what the session read before it (an old file, or none), for the boards and the
// market backend alike.
void MainFormScript::OnBondListArrived()
{
    // Dropped first, so that a later WatchForBondList is not turned away by a finished watch.
    m_bondListRetry.reset();
    BondInformation::GetInstance()->Clear();
    BondInformation::GetInstance()->GetBondsInfo();
    if (const std::shared_ptr<dataservice::MarketBackend> market = MAIN_FORM_MARKET_BACKEND()) {
        market->GetBondsInfo();
    }
    RelateBoardsToBonds();
}

// Looks up the boards in page order and posts the page changes for later. A false result does not
// undo the updates already posted for boards before the one that stopped it.
bool MainFormScript::RelateBoardsToBonds()
{
    const Query boards = Boards(GetDocument());
    for (int index = 0; index < boards.GetLength(); ++index) {
        const Query board = boards.Eq(index);
        // The param-key holds the code and then the market, so the order is turned round: SH and
        // 600000SH give SH600000, which is split below into SH and 600000.
        const std::wstring key = board.Attr(L"param-market") + FirstSix(board.Attr(L"param-key"));
        // Too short to name a market and a code: the board is left as it is.
        if (key.size() < 2) {
            continue;
        }
        const std::shared_ptr<dataservice::MarketBackend> market = MAIN_FORM_MARKET_BACKEND();
        if (market == nullptr) {
            return false;
        }
        const std::wstring boardMarket = key.substr(0, 2);
        const std::vector<dataservice::CodeTableItem> found =
            market->SearchCodeTable(Utility::ConvertString(key.substr(2)), 1, Utility::ConvertString(boardMarket),
                                    dataservice::MarketBackend::kOneFrame);
        // No match and several matches are treated alike: without exactly one entry the name would
        // be a guess.
        if (found.size() != 1) {
            return false;
        }
        const std::wstring name = Utility::ConvertStringWidthEncoding(std::string(found.front().name), L"GBK");
        const std::wstring converted = RelationResult(*market, FirstSix(board.Attr(L"param-key")), boardMarket);
        Post(
            [this, index, name, converted] {
                Query target = Boards(GetDocument()).Eq(index);
                // The name event is sent for a real change of name; the converted relation is sent
                // either way, since it can change under the same name.
                if (target.Attr(L"param-name") != name) {
                    target.Attr(L"param-name", name);
                    target.Call(L"/change-stock-name", name);
                }
                target.Call(L"/is-show-converted", converted);
            },
            false);
    }
    return true;
}

}  // namespace norvane::tessel::test
